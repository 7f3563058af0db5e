// The PGN importer: the file read whole, games found by their result tags,
// each checked on a book position before it is walked into the book.

#include "book/pgn_import.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/add_games.h"
#include "book/book_files.h"
#include "book/index_sorter.h"
#include "book/pgn_move.h"
#include "platform/console.h"
#include "platform/file_options.h"
#include "platform/files.h"
#include "platform/log_files.h"

pgn_move_hook_fn pgn_move_hook = nullptr;

const char* const PGN_NO_GAME = "No game in the file";
const char* const PGN_NOT_REGULAR = "Not a regular file";
const char* const PGN_NO_MOVETEXT = "A result tag without moves after it";
const char* const PGN_NO_FINISHED_GAME = "No finished game in the file";
const char* const PGN_NO_GAME_ADDED = "No game in the file could be added";

namespace {

// Games are found by their result tags.
const char* const RESULT_TAG = "[Result";

// Hands the reason out when the caller asked for it.
void tell_why(const char** why, const char* reason) {
    if (why != nullptr) *why = reason;
}

// The fragment of a skipped game written to the error log: a newline, this
// many characters of the game, a newline.
constexpr size_t FRAGMENT_CHARS = 398;

enum pass_kind { VALIDATION, ADDING };

// Where the importer stands in the text. Every pointer lies in [text, end];
// *end is the text's first zero byte.
struct pgn_cursor {
    const char* end;
    const char* at;      // the cursor
    const char* saved;   // where the search for the current game began
    int game;            // rises in the validation pass only
    pass_kind pass;
    int full_moves;      // counted in the adding pass
    int32_t result;      // 1, -1 or 0
};

enum game_end { GAME_ENDED, GAME_SKIPPED_WHITE, GAME_SKIPPED_BLACK, GAME_FAILED };
enum word_outcome { WORD_MADE, WORD_SKIP, WORD_FAILED };

inline bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Skips blanks (the cursor moves over them) and copies the word that stands
// there, at most PGN_WORD_SIZE - 1 characters; the cursor stays at its
// start. Returns the length copied.
size_t read_word(pgn_cursor& c, char* word) {
    while (c.at < c.end && is_blank(*c.at)) ++c.at;
    size_t n = 0;
    while (n < PGN_WORD_SIZE - 1 && c.at + n < c.end && !is_blank(c.at[n])) {
        word[n] = c.at[n];
        ++n;
    }
    word[n] = '\0';
    return n;
}

// Past a word and the character after it, never past the end.
void advance(pgn_cursor& c, size_t length) {
    const size_t left = static_cast<size_t>(c.end - c.at);
    c.at += length + 1 < left ? length + 1 : left;
}

// "1-0", "0-1", "1/2-1/2", "*"; never a castling.
bool is_result_word(const char* w) {
    return (strchr(w, '-') != nullptr || strchr(w, '*') != nullptr) && strchr(w, 'O') == nullptr;
}

// The text after the first '"' behind the tag; nullptr when there is none.
const char* result_text(const char* tag) {
    const char* quote = strchr(tag, '"');
    return quote != nullptr ? quote + 1 : nullptr;
}

int32_t game_result(const char* text) {
    if (text == nullptr) return 0;
    if (strncmp(text, "1-0", 3) == 0) return 1;
    if (strncmp(text, "0-1", 3) == 0) return -1;
    return 0;
}

// One move word: resolved, walked into the book in the adding pass, made.
word_outcome play_word(pgn_cursor& c, book_position& p, char* word, const char* walk_trace) {
    if (parse_pgn_move(p, word) != 0) return WORD_SKIP;
    if (c.pass == ADDING && walk_next_node(idx_file, dat_file, p, word, c.result) != 0) {
        log_error_keep(walk_trace, 1);
        return WORD_FAILED;
    }
    if (make_move(p, word) != 0) return WORD_SKIP;
    if (c.pass == VALIDATION && pgn_move_hook != nullptr) pgn_move_hook(c.game, word, p);
    return WORD_MADE;
}

// The movetext of one game, full move by full move, from just after its "1.".
game_end play_game(pgn_cursor& c, book_position& p) {
    char word[PGN_WORD_SIZE];
    for (;;) {
        advance(c, read_word(c, word));
        switch (play_word(c, p, word, "parse_pgn_file() 02\n")) {
            case WORD_SKIP: return GAME_SKIPPED_WHITE;
            case WORD_FAILED: return GAME_FAILED;
            case WORD_MADE: break;
        }

        // Black's word may be the result.
        const size_t black = read_word(c, word);
        if (is_result_word(word)) return GAME_ENDED;
        advance(c, black);
        switch (play_word(c, p, word, "parse_pgn_file() 03\n")) {
            case WORD_SKIP: return GAME_SKIPPED_BLACK;
            case WORD_FAILED: return GAME_FAILED;
            case WORD_MADE: break;
        }

        // The result, or the next move number.
        read_word(c, word);
        if (is_result_word(word)) return GAME_ENDED;
        const char* dot = strchr(c.at, '.');
        if (dot == nullptr) return GAME_ENDED;
        c.at = dot + 1;

        if (c.pass == ADDING) {
            write_stdout(".");
            if (++c.full_moves == pgn_depth) return GAME_ENDED;
        }
    }
}

// "Skipping", the warning and the game's fragment in the error log.
void report_skip(const pgn_cursor& c, game_end why) {
    write_stdout("Skipping\n");
    log_error(why == GAME_SKIPPED_WHITE ? "warning : parse_pgn_file() skipping game 01\n"
                                        : "warning : parse_pgn_file() skipping game 02\n",
              1);
    log_error("\n<<<<<<<<<<<<<<<< Game fragment >>>>>>>>>>>>>>>>\n", 0);

    const char* from = strstr(c.saved, "[Event");
    if (from == nullptr) from = c.saved < c.end ? c.saved + 1 : c.end;
    const size_t left = static_cast<size_t>(c.end - from);
    const size_t n = left < FRAGMENT_CHARS ? left : FRAGMENT_CHARS;
    char fragment[FRAGMENT_CHARS + 3];
    fragment[0] = '\n';
    memcpy(fragment + 1, from, n);
    size_t len = n + 1;
    // A shorter rest of text ends the fragment early, without its newline.
    if (n == FRAGMENT_CHARS) fragment[len++] = '\n';
    fragment[len] = '\0';
    log_error(fragment, 0);
    log_error("\n\n\n", 0);
}

}  // namespace

int load_pgn_file(const char* name, char** text, const char** why) {
    *text = nullptr;
    tell_why(why, nullptr);
    bool not_regular = false;
    FILE* f = open_regular_file(name, &not_regular);
    if (f == nullptr) {
        if (not_regular && errno == 0) tell_why(why, PGN_NOT_REGULAR);
        log_error_keep(not_regular ? "load_pgn_file() 02\n" : "load_pgn_file() 01\n", 1);
        return -1;
    }
    int64_t size = 0;
    char* buf = nullptr;
    bool ok = book_file_size(f, &size);
    if (ok && size == 0) {
        ok = false;
        errno = 0;
        tell_why(why, PGN_NO_GAME);
    }
    ok = ok && static_cast<uint64_t>(size) < SIZE_MAX - 10 && book_seek(f, 0);
    if (ok) {
        buf = static_cast<char*>(calloc(static_cast<size_t>(size) + 10, 1));
        ok = buf != nullptr;
    }
    if (ok) ok = fread(buf, 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
    const int cause = errno;
    fclose(f);
    if (!ok) {
        free(buf);
        errno = cause;
        log_error_keep("load_pgn_file() 02\n", 1);
        return -1;
    }
    *text = buf;
    return 0;
}

bool pgn_holds_game(const char* text) {
    return strstr(text, RESULT_TAG) != nullptr;
}

int parse_pgn_file(book_position& p, const char* text, const char** why, pgn_tally* tally) {
    tell_why(why, nullptr);
    pgn_tally counted{0, 0};
    if (tally == nullptr) tally = &counted;
    *tally = counted;
    pgn_cursor c = {text + strlen(text), text, text, 0, VALIDATION, 0, 0};
    for (;;) {
        const char* tag = strstr(c.at, RESULT_TAG);
        if (tag == nullptr) return 0;
        if (c.pass == VALIDATION) ++c.game;
        char line[40];
        snprintf(line, sizeof line, "\nParsing game %d:", c.game);
        write_stdout(line);
        set_start_position(p);

        const char* result = result_text(tag);
        c.result = game_result(result);
        const char* first = strstr(tag + strlen(RESULT_TAG), "1.");
        if (first == nullptr) {
            errno = 0;
            tell_why(why, PGN_NO_MOVETEXT);
            log_error_keep("parse_pgn_file() 01\n", 1);
            return -1;
        }

        if (result != nullptr && *result == '*') {
            write_stdout("Skipping - no game result");
            c.saved = c.at = first;
        } else {
            c.at = first + 2;
            c.full_moves = 0;
            const game_end e = play_game(c, p);
            if (e == GAME_FAILED) return -1;
            if (e != GAME_ENDED) {
                report_skip(c, e);
                ++tally->skipped;
                c.saved = c.at;
                c.pass = VALIDATION;
            } else if (c.pass == VALIDATION) {
                // The adding pass finds the same result tag again.
                c.at = c.saved;
                c.pass = ADDING;
            } else {
                ++tally->added;
                c.saved = c.at;
                c.pass = VALIDATION;
            }
        }

        if (int64_t{idx_hdr.count} - idx_hdr.sorted_count > PGN_SORT_THRESHOLD && merge_do(idx_file) != 0) {
            log_error_keep("parse_pgn_file() 04\n", 1);
            return -1;
        }
        if (load_root(dat_file) != 0) {
            log_error_keep("parse_pgn_file() 05\n", 1);
            return -1;
        }
    }
}
