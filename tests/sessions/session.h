#pragma once
// Protocol sessions with the real program: it runs in a fresh temporary
// directory with "-ht 1" and its book and logs there (-fi, -fd, -fe), its
// standard input and output on pipes. A test writes lines, waits for
// answers by pattern, checks that nothing comes, reads the logs with their
// time stamps stripped, and ends the session by closing the input or
// sending "quit".
//
// Usage:
//   engine_session s(VARNOTH_BIN);
//   ASSERT_TRUE(s.started());
//   s.send("xboard");
//   s.send("protover 2");
//   EXPECT_TRUE(s.expect_line("feature myname=.*"));
//   s.close_input();
//   EXPECT_EQ(s.wait_exit(2000), 0);
//
// Lines are compared without their "\n". The destructor kills a program
// still running and removes the directory.

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// Wait limits: long enough for the slowest (sanitized) build; a passing
// session never waits them out except where it checks for silence.
constexpr int SESSION_LINE_MS = 20000;
// A line sent while a search runs is read at the search's next clock poll,
// which the machine's speed index paces: a second or more on a fast machine.
constexpr int SEARCH_POLL_MS = 10000;
// wait_exit's answer when the program did not end in time (it is killed).
constexpr int SESSION_TIMED_OUT = -1000;

// Where the program may run. ONE_CORE pins it, and the test's own thread for
// the session's life, to the core the test runs on: the program's two
// threads then take turns with each other and with other work, as on a
// one-core or busy machine, where a race between them shows every time.
enum session_cores { ANY_CORE, ONE_CORE };

class engine_session {
public:
    // Starts `bin` with -ht 1, -fi, -fd, -fe (the session's directory, also
    // its working directory), then `extra`.
    explicit engine_session(const char* bin, const std::vector<std::string>& extra = {},
                            session_cores cores = ANY_CORE);
    ~engine_session();
    engine_session(const engine_session&) = delete;
    engine_session& operator=(const engine_session&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    const std::string& dir() const { return dir_; }

    // Writes the text and "\n" (or the text as it is).
    void send(const std::string& line);
    void send_raw(const std::string& text);
    // Signals the program.
    void signal(int sig);
    // The bytes written to the program's standard input that it has not
    // read yet.
    size_t unread_input() const;

    // The next output line within the time, or false at the end of the
    // output or when the time runs out.
    bool next_line(std::string* line, int timeout_ms = SESSION_LINE_MS);
    // Reads lines until one matches the regular expression as a whole; the
    // lines passed over are kept for the failure message. *matched gets it.
    ::testing::AssertionResult expect_line(const std::string& pattern, int timeout_ms = SESSION_LINE_MS,
                                           std::string* matched = nullptr);
    // The next line is exactly `line`.
    ::testing::AssertionResult expect_exact(const std::string& line, int timeout_ms = SESSION_LINE_MS);
    // No output line arrives for the time.
    ::testing::AssertionResult expect_no_line(int ms);
    // Everything sent so far was dealt with and answered nothing: sends
    // "hint" and expects its reply as the next line (the input thread posts
    // a line only once the previous entry is done; not for edit mode).
    ::testing::AssertionResult expect_quiet();
    // The move is taken without a reply and changed the board: the same
    // text again gets "Illegal move:".
    ::testing::AssertionResult expect_played(const std::string& move);

    // Ends standard input.
    void close_input();
    // Waits for the end: the exit code, minus the signal that ended it, or
    // SESSION_TIMED_OUT (then the program is killed).
    int wait_exit(int timeout_ms);
    // Everything the program wrote to standard error so far (all of it once
    // wait_exit returned).
    const std::string& error_output() const { return err_; }

    // A log file of the session's directory with every time-stamp line
    // replaced by `stamp` ("" drops them).
    std::string log(const char* name, const char* stamp = "") const;
    // Waits until the log holds `text` (stamps dropped), reading the
    // program's output meanwhile so that it never blocks on a full pipe.
    ::testing::AssertionResult expect_in_log(const char* name, const std::string& text,
                                             int timeout_ms = SESSION_LINE_MS);
    // Waits until `done` holds for the log (stamps dropped), reading the
    // program's output meanwhile.
    ::testing::AssertionResult wait_for_log(const char* name, const std::function<bool(const std::string&)>& done,
                                            int timeout_ms = SESSION_LINE_MS);

private:
    // Reads what is there within the time; false at the end of the output.
    bool pump(int timeout_ms);
    void kill_now();

    std::string dir_;
    pid_t pid_ = -1;
    int in_fd_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    std::string out_;  // received, not yet handed out as lines
    std::string err_;
    bool exited_ = false;
    int code_ = SESSION_TIMED_OUT;
    // The test thread's cores before a ONE_CORE session pinned it.
    bool pinned_ = false;
    cpu_set_t cores_before_{};
};

// How often `part` occurs in `text`.
int count_in(const std::string& text, const std::string& part);

// Sets a position up the way xboard does, in force mode: for Black to move
// it plays a2a3 first, then "edit", clears the board, places White's pieces
// ("Ke1", ...), "c", Black's, and ".". "nopost" leaves the thinking lines
// out: the sessions that set positions up look at moves and results.
void set_up_position(engine_session& s, bool black_to_move, std::initializer_list<const char*> white,
                     std::initializer_list<const char*> black);
