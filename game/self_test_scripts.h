#pragma once
// The self-test scripts: "autotune" and "lapuce2" make the engine load its
// stored test positions one after another, think on each for a set time,
// and quit, with no interface attached.
//
// A script is a table of mailbox entries, each posted a fixed delay after the
// previous posting. The delays count from last_input_ms, which the input
// thread also refreshes whenever it comes round to read a line, so typing at
// the console holds the script back.
//
// Who calls: the executor starts a script (main thread); from then on the
// script thread ticks once a second and posts the entry that has fallen due
// through the mailbox's posting routine. When the slot is taken (a line just
// read, a command the executor still keeps) it posts nothing and the entry
// stays due for the next tick: a pending command is never overwritten. A
// scripted entry leaves command_text as it is, so the executor's log line
// shows the last line read.
//
// script_cursor and script_thread_id are shared between the main thread and
// the script thread: atomics. The thread is detached and clears
// script_thread_id when its script has ended.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

struct script_entry {
    uint64_t delay_ms;      // after the previous posting; 0 ends the script
    int32_t command_code;   // the mailbox's command code
    int32_t args[4];        // become command_args
};

constexpr size_t AUTOTUNE_ENTRIES = 20;
constexpr size_t LAPUCE2_ENTRIES = 74;

extern const std::array<script_entry, AUTOTUNE_ENTRIES> autotune_script;
extern const std::array<script_entry, LAPUCE2_ENTRIES> lapuce2_script;

// The next entry to post; nullptr when no script runs.
extern std::atomic<const script_entry*> script_cursor;
// The running script thread's id; 0 when none runs.
extern std::atomic<uint64_t> script_thread_id;

// The clock the script reads, in milliseconds (time_ms); tests fix it
// before any script thread runs.
extern int64_t (*script_clock_ms)();

// Starts the script of CMD_AUTOTUNE or CMD_LAPUCE2 and says so, unless a
// script thread already runs (then nothing, no message). Main thread.
void start_script(int code);

// The script thread's body: a tick a second while a script runs.
void script_thread();

// One tick: posts the current entry when it is due and the slot is free,
// moves the cursor and restarts the delay; posting the entry before the end
// entry ends the script. 1 when it posted, else 0.
int script_step();

// A match challenge for a chess server, "tellics match <name> <minutes> 10 r":
// an opponent drawn with the run-time generator from eleven programs, and 8,
// 15, 20 or 25 minutes by the low two bits of the key generator's next value.
// Writes at most `size` bytes, the text cut to fit and terminated.
void format_ics_challenge(char* buf, size_t size);
