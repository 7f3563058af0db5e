#pragma once
// The pre-parser: turns the line in command_text into a mailbox entry. It
// finds the command word, converts the arguments, looks a move up among the
// legal root moves, and answers a few lines itself (the feature line, an
// illegal move, a malformed line, the edit-mode sub-protocol). Whatever
// changes the game is left to the executor on the main thread.
//
// Input thread only, called by post_command with the mailbox lock held and
// the slot free; it never touches pos. It looks moves up with
// find_move_by_text (movegen/root_lists.h).
#include <atomic>
#include <cstdint>

// 1 while edit mode lasts ("edit" to "."); the executor's "new" clears it.
extern std::atomic<int> ctl_edit;
// The colour of the pieces edit mode places: 0 White, 1 Black.
extern int edit_colour;
// Set by an "accepted" whose first word is not "ics"; never cleared. Read by
// the per-move driver for the kibitz line.
extern std::atomic<int> ctl_ics;

// Pre-parses command_text, a whole line, into command_code, command_args and
// command_move. Returns 1 when the main thread must run the entry, 0 when the
// line has been dealt with here.
int parse_command();

// The input thread's way in: the line becomes command_text and is
// pre-parsed. `cut` says the line was longer than command_text keeps (so is a
// line longer than COMMAND_LINE_ROOM characters); its first
// COMMAND_LINE_ROOM characters are kept. A cut line still serves a command
// that reads only the front of its line (the word alone, or "result" and its
// score before a long comment); a command whose numbers or position could
// lie in the part dropped gets the error line "bad parameters in command",
// a line without a command word "unknown command".
int parse_input_line(const char* line, bool cut);

// A tokenizer whose only delimiter is the double quote: with a text it starts
// on that text, with nullptr it goes on with the previous one. Leading quotes
// are skipped; the quote after the token becomes a zero. Returns the token,
// or nullptr when nothing is left. Input thread only (the cursor is static).
char* next_token(char* text);

// Returns the text at *cursor cut at the first of `delimiters` (which becomes
// a zero) and moves the cursor behind it, or sets it to nullptr at the end of
// the text. Empty tokens come back as empty texts; nullptr when the cursor is
// already nullptr.
char* split_token(char** cursor, const char* delimiters);
