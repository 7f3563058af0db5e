#pragma once
// The PGN importer of the `-a` mode: a whole file of games read into memory,
// each game found by its result tag, checked move by move on a book position
// (the validation pass) and then walked into the book up to pgn_depth full
// moves (the adding pass, book/add_games.h).
//
// Who calls: add_pgn_file, with the book open. Main thread only, before the
// input thread exists. Progress goes to standard output ("\nParsing game
// %d:" in each pass, "." per full move added), traces to the error log.
//
// What it reads of a game: the result tag, the movetext from the first "1."
// after it, and the words of the movetext. Other tags, comments, annotation
// glyphs and variations are not interpreted: a game holding them is skipped
// at the first word that is no move, and a tag after the result tag holding
// "1." (a date such as 2001.01.01) makes the game read from there. Files are
// best stripped of them first (pgn-extract -C -N -V).
//
// What holds, as mended here:
//   - the text ends at its first zero byte, and no cursor ever passes it;
//   - a game without a result ('*') moves the cursor past its "1.", so the
//     search goes on with the next game;
//   - a result tag without a '"' after it gives a drawn game;
//   - word and fragment copies are bounded.
#include <cstdint>

#include "book/book_position.h"

// Entries the index tail may hold before the importer sorts the index.
constexpr int32_t PGN_SORT_THRESHOLD = 25000;

// Why an import failed or found nothing to do, when no system call failed
// (errno is 0 then), in the style of the system's own texts: for the line
// on standard error.
extern const char* const PGN_NO_GAME;       // empty, or no result tag
extern const char* const PGN_NOT_REGULAR;   // a FIFO, device or socket
extern const char* const PGN_NO_MOVETEXT;   // a result tag without "1." after it
extern const char* const PGN_NO_FINISHED_GAME;  // every game unfinished ('*')
extern const char* const PGN_NO_GAME_ADDED;     // every game skipped or unfinished

// Reads the whole file into a new zero-terminated text (the file's size
// plus 10 zero bytes), which the caller frees with free(). 0, or -1 with
// "load_pgn_file() 01" (cannot be opened) or "02" (not a regular file, or
// its size, positioning, allocation or exact-length read failed; also an
// empty file), errno at the failed call's cause. *why, when given, gets
// PGN_NOT_REGULAR or PGN_NO_GAME for the refusals no system call caused.
int load_pgn_file(const char* name, char** text, const char** why = nullptr);

// The text holds a game: a result tag, where the import looks for games.
bool pgn_holds_game(const char* text);

// Imports the games of the text into the open book, working on p. 0 when the
// text holds no further result tag; -1 when a result tag has no "1." after
// it (trace 01, no cause; *why, when given, gets PGN_NO_MOVETEXT), a walk
// failed (02 White's move, 03 Black's) or the sort or the reload of the root
// failed (04, 05). A game whose move cannot be resolved or made is skipped,
// never the import.
// *tally, when given, counts the games by what became of them.
// Unfinished games ('*') are neither.
struct pgn_tally {
    int added;
    int skipped;  // a move that cannot be resolved or made
};
int parse_pgn_file(book_position& p, const char* text, const char** why = nullptr, pgn_tally* tally = nullptr);

// Test hook: when set, called in the validation pass after each move made on
// the book position, with the game number, the move's coordinate text and
// the position after it.
typedef void (*pgn_move_hook_fn)(int game, const char* move, const book_position& after);
extern pgn_move_hook_fn pgn_move_hook;
