// The pre-parser of the input thread.

#include "game/command_parser.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "board/fen.h"
#include "board/move.h"
#include "board/move_notation.h"
#include "board/release.h"
#include "board/stored_positions.h"
#include "board/tables.h"
#include "game/command_executor.h"
#include "game/command_line.h"
#include "game/command_mailbox.h"
#include "game/edit_position.h"
#include "platform/log_files.h"
#include "platform/output.h"
#include "movegen/root_lists.h"
#include "search/search_control.h"

std::atomic<int> ctl_edit{0};
int edit_colour = 0;
std::atomic<int> ctl_ics{0};

namespace {

// The command words in code order: a line is the first command whose word
// begins it, so "drawclaim" must come before "draw".
const char* const command_words[] = {
    "xboard", "new", "variant", "quit", "random", "force", "white", "black", "level", "st",
    "sd", "time", "otim", "go", "move", "drawclaim", "draw", "result", "edit", "hint",
    "bk", "undo", "remove", "hard", "easy", "post", "nopost", "analyze", "load", "name",
    "rating", "computer", "protover", "ics", "accepted", "rejected", "autotune", "lapuce2", "alive", "?",
};
static_assert(sizeof command_words / sizeof command_words[0] == CMD_QUESTION + 1, "one word per code");

// The code of the command the line begins with, and its word's length; -1
// when no word begins it. Releases without "alive" number the words after it
// one lower.
int find_command_word(const char* line, size_t* word_length) {
    const bool with_alive = release_has_alive();
    int code = 0;
    for (int k = 0; k <= CMD_QUESTION; ++k) {
        if (k == CMD_ALIVE && !with_alive) continue;
        const size_t n = strlen(command_words[k]);
        if (strncmp(line, command_words[k], n) == 0) {
            *word_length = n;
            return code;
        }
        ++code;
    }
    return -1;
}

// A bare move is 4 characters, or 5 with a promotion letter.
constexpr size_t BARE_MOVE_LIMIT = 6;

// ---- numbers ----

// An optional sign, then a digit.
bool is_number(const char* token) {
    if (*token == '+' || *token == '-') ++token;
    return isdigit(static_cast<unsigned char>(*token)) != 0;
}

// Reads up to `max` numbers from the blank- and colon-separated tokens of
// `text` (empty tokens skipped; each read as far as its digits go, with
// saturation). Returns how many, or -1 when a token is no number.
int read_numbers(char* text, int* values, int max) {
    char* cursor = text;
    int n = 0;
    while (n < max && cursor != nullptr) {
        const char* token = split_token(&cursor, " :");
        if (*token == '\0') continue;
        if (!is_number(token)) return -1;
        values[n++] = read_decimal_int(token);
    }
    return n;
}

// ---- the commands the pre-parser reads or answers itself ----

// Moves per period, minutes, increment and the seconds that may follow the
// minutes after a colon: three numbers or four.
int parse_level(char* args) {
    int v[4];
    const int n = read_numbers(args, v, 4);
    if (n == 3) {
        command_args[0] = v[0];
        command_args[1] = v[1];
        command_args[2] = v[2];
        command_args[3] = 0;
        return 1;
    }
    if (n == 4) {
        command_args[0] = v[0];
        command_args[1] = v[1];
        command_args[2] = v[3];
        command_args[3] = v[2];
        return 1;
    }
    return 0;
}

// "st", "sd", "time", "otim": the first number.
int parse_number(char* args) {
    int v[1];
    if (read_numbers(args, v, 1) != 1) return 0;
    command_args[0] = v[0];
    return 1;
}

// The character before the first "-" of the score tells the result; an
// unfinished game ("*") is not reported. `args` lies inside `line` behind the
// word and its separator, so the character before a "-" is in the line.
int parse_result(const char* line, const char* args) {
    if (strchr(args, '*') != nullptr) return 0;
    const char* dash = strchr(args, '-');
    if (dash == nullptr) {
        tell_error("bad parameters in command", line);
        return 0;
    }
    const char before = dash[-1];
    command_args[0] = before == '2' ? 0 : before == '1' ? 1 : -1;
    return 1;
}

// A stored-position number, or (not in 1.42c) "FEN:" and a position, which
// goes into the FEN slot. Numbers outside the table are dropped.
int parse_load(char* args) {
    if (ctl_xboard.load() != 0) return 0;
    const char* token = next_token(args);
    if (token == nullptr || *token == '\0') return 0;
    if (release() != REL_142C && strlen(token) > 3 && strncmp(token, "FEN:", 4) == 0) {
        if (fen2pos(token + 4) < 0) return 0;
        command_args[0] = POS_FEN;
        return 1;
    }
    const int n = read_decimal_int(token);
    if (n <= 0 || n >= NUM_STORED_POS) return 0;
    command_args[0] = n;
    return 1;
}

// Any first word but "ics" marks play on a chess server.
int parse_accepted(char* args) {
    char* cursor = args;
    const char* feature = split_token(&cursor, " ");
    if (strcmp(feature, "ics") != 0) {
        log_flow("ctl_ics=1\n", 1);
        ctl_ics.store(1);
    }
    return 0;
}

int parse_move(const char* line) {
    const uint32_t move = find_move_by_text(line);
    if (move == 0) {
        char reply[COMMAND_TEXT_SIZE + 16];
        snprintf(reply, sizeof reply, "Illegal move:%s\n", line);
        send_line(reply);
        log_stdout(reply, 1);
        return 0;
    }
    command_move = move;
    return 1;
}

void send_feature_line() {
    char line[64];
    snprintf(line, sizeof line, "feature myname=\"Varnoth ver %-6s\" ics=1\n", release_name());
    send_line(line);
}

// ---- edit mode ----

// "P", "N", ... place a piece of edit_colour on the square, "x" empties it
// in every board; a placement leaves other pieces on the square.
int place_piece(const char* line) {
    if (line[0] == '\0') return 0;
    int square = -1;
    for (int s = 0; s < 64 && square < 0; ++s)
        if (strcmp(line + 1, sqname[s]) == 0) square = s;
    if (square < 0) return 0;

    // The letters in the order of the edit board's kinds.
    static const char piece_letters[] = "QRBNPK";
    const char* letter = strchr(piece_letters, line[0]);
    const uint64_t bit = 1ull << square;
    if (letter != nullptr) {
        edit_board[letter - piece_letters][edit_colour] |= bit;
    } else if (line[0] == 'x') {
        for (auto& kind : edit_board) {
            kind[0] &= ~bit;
            kind[1] &= ~bit;
        }
    } else {
        log_stdout(" - error\n", 0);
        tell_error("unknown command", line);
        return 0;
    }
    log_stdout(" - put piece\n", 0);
    return 0;
}

// Every line is logged, its reaction appended; only "." posts (edit_done).
int parse_edit_line(const char* line, bool cut) {
    log_stdout("Xboard (edit mode): ", 1);
    log_stdout(line, 0);
    switch (line[0]) {
    case 'c':
        edit_colour = 1 - edit_colour;
        log_stdout(" - change color\n", 0);
        return 0;
    case '#':
        std::memset(edit_board, 0, sizeof edit_board);
        log_stdout(" - clear board\n", 0);
        return 0;
    case '.':
        log_stdout("\n", 0);
        command_code = CMD_EDIT_DONE;
        ctl_edit.store(0);
        return 1;
    default:
        break;
    }
    // xboard's way of saying that White's pieces follow.
    if (strcmp(line, "a2a3") == 0) {
        edit_colour = 0;
        return 0;
    }
    if (cut || strlen(line) > 3) {
        tell_error("unknown command", line);
        return 0;
    }
    return place_piece(line);
}

// The commands whose arguments may run to the end of the line: a cut line
// could give them a number or a position cut short.
bool reads_whole_line(int code) {
    switch (code) {
    case CMD_LEVEL:
    case CMD_ST:
    case CMD_SD:
    case CMD_TIME:
    case CMD_OTIM:
    case CMD_LOAD:
        return true;
    default:
        return false;
    }
}

// command_text holds the line, or its front when `cut`.
int parse_text(bool cut) {
    const char* line = command_text;
    if (ctl_edit.load() != 0) return parse_edit_line(line, cut);

    size_t word_length = 0;
    int code = find_command_word(line, &word_length);
    if (code < 0) {
        if (cut || ctl_accept_moves.load() == 0 || strlen(line) >= BARE_MOVE_LIMIT) {
            tell_error("unknown command", line);
            return 0;
        }
        code = CMD_MOVE;
    }
    if (cut && reads_whole_line(code)) {
        tell_error("bad parameters in command", line);
        return 0;
    }
    command_code = code;

    // The arguments begin one character after the word. The tokenizers cut
    // their text, so they work on a copy and the line stays whole for the log.
    const char* args = strlen(line) > word_length + 1 ? line + word_length + 1 : "";
    char work[COMMAND_TEXT_SIZE];
    snprintf(work, sizeof work, "%s", args);

    switch (code) {
    case CMD_LEVEL:
        return parse_level(work);
    case CMD_ST:
    case CMD_SD:
    case CMD_TIME:
    case CMD_OTIM:
        return parse_number(work);
    case CMD_MOVE:
        return parse_move(line);
    case CMD_RESULT:
        return parse_result(line, args);
    case CMD_EDIT:
        ctl_edit.store(1);
        edit_colour = 0;
        return 1;
    case CMD_LOAD:
        return parse_load(work);
    case CMD_PROTOVER:
        send_feature_line();
        return 0;
    case CMD_ACCEPTED:
        return *args == '\0' ? 0 : parse_accepted(work);
    case CMD_ICS:
    case CMD_REJECTED:
        return 0;
    default:
        return 1;
    }
}

}  // namespace

int parse_command() {
    return parse_text(false);
}

int parse_input_line(const char* line, bool cut) {
    const size_t n = strnlen(line, COMMAND_LINE_ROOM + 1);
    const size_t kept = n < COMMAND_LINE_ROOM ? n : COMMAND_LINE_ROOM;
    std::memset(command_text, 0, sizeof command_text);
    std::memcpy(command_text, line, kept);
    return parse_text(cut || n > COMMAND_LINE_ROOM);
}

char* next_token(char* text) {
    // Points into the caller's text; only dereferenced when the caller goes
    // on with the same text.
    static char* cursor = nullptr;
    if (text != nullptr) cursor = text;
    if (cursor == nullptr) return nullptr;
    while (*cursor == '"') ++cursor;
    if (*cursor == '\0') {
        cursor = nullptr;
        return nullptr;
    }
    char* token = cursor;
    char* end = strchr(token, '"');
    if (end != nullptr) {
        *end = '\0';
        cursor = end + 1;
    } else {
        cursor = token + strlen(token);
    }
    return token;
}

char* split_token(char** cursor, const char* delimiters) {
    char* token = *cursor;
    if (token == nullptr) return nullptr;
    char* end = strpbrk(token, delimiters);
    if (end != nullptr) {
        *end = '\0';
        *cursor = end + 1;
    } else {
        *cursor = nullptr;
    }
    return token;
}
