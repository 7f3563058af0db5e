/*
 * Turns the program's arguments into the option globals. Arguments are matched in order against
 * option_words, and the first that is no option ends the loop. An option with a value takes the
 * next argument. A missing or bad value calls option_error and stops the loop, so the directories
 * are not trimmed. Directory and file values are stored as fresh copies by store_copy, and
 * reset_command_line_options puts the globals back to their initial values.
 */
#include "game/command_line.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/env.h"
#include "platform/exit_codes.h"
#include "platform/log_files.h"
#include "search/hash_tables.h"

// Set only after "-ht" has passed a size of at least 1 to size_hashtables.
int ht_given = 0;
int show_usage = 0;
int exit_after_usage = 0;
int option_failed = 0;
int add_pgn_mode = 0;
int sort_mode = 0;
int kibitz_on_ics = 0;
int clear_after_move = 1;
int egtb_cache_mb = 0;
int resign_allowed = 1;

namespace {

// Each enumerator is the index of its word in option_words, so the two lists must keep the same
// order.
enum option_id {
    OPT_A, OPT_D, OPT_FI, OPT_FD, OPT_FE, OPT_H, OPT_S, OPT_HT, OPT_K, OPT_NCL, OPT_NTS, OPT_EGTB,
    OPTION_COUNT
};

const char* const option_words[OPTION_COUNT] = {
    "-a", "-d", "-fi", "-fd", "-fe", "-h", "-s", "-ht", "-k", "-ncl", "-nts", "-egtb",
};

// Compares whole words with strcmp, so a prefix such as "-f" or a case change like "-H" matches
// nothing.
int find_option(const char* arg) {
    for (int k = 0; k < OPTION_COUNT; ++k)
        if (strcmp(arg, option_words[k]) == 0) return k;
    return -1;
}

// Standard error gets the text, the error log the text without its first
// line end; the usage box and the end follow in main.
void option_error(const char* text) {
    write_stderr(text);
    // Every caller's text begins with "\n", and the +1 drops that first line end for the log.
    log_error(text + 1, 1);
    show_usage = 1;
    exit_after_usage = 1;
    option_failed = 1;
}

// Replaces *slot by a fresh copy of value. An allocation failure ends the
// process; it must not look like success.
void store_copy(char** slot, const char* value, const char* err_text, const char* log_text) {
    const size_t len = strlen(value);
    // calloc zeroes the buffer, so copying len bytes leaves the terminating zero in place.
    char* copy = static_cast<char*>(calloc(len + 1, 1));
    if (copy == nullptr) {
        write_stderr(err_text);
        log_error(log_text, 1);
        end_process(EXIT_FAILED);
    }
    memcpy(copy, value, len);
    // The old value is freed unless is_default_dir reports it as a default directory, so a default
    // is never passed to free.
    if (*slot != nullptr && !is_default_dir(*slot)) free(*slot);
    *slot = copy;
}

// Saturates instead of wrapping. For example, 3000000000 becomes INT_MAX.
int clamp_to_int(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Drops at most one trailing backslash, so "dir\\\\" keeps one. An empty string is left alone.
void trim_one_backslash(char* dir) {
    const size_t len = strlen(dir);
    if (len > 0 && dir[len - 1] == '\\') dir[len - 1] = '\0';
}

}  // namespace

long long read_decimal(const char* text) {
    // errno is restored so that an overflow does not leave ERANGE for callers; strtoll has already
    // saturated the value to LLONG_MAX or LLONG_MIN.
    const int saved = errno;
    const long long v = strtoll(text, nullptr, 10);
    errno = saved;
    return v;
}

int read_decimal_int(const char* text) {
    return clamp_to_int(read_decimal(text));
}

void parse_command_line(int argc, char** argv) {
    // With no arguments at all, the VARNOTH_WONT_RESIGN check is skipped too.
    if (argc <= 1) return;
    if (env_exists("VARNOTH_WONT_RESIGN")) resign_allowed = 0;

    bool failed = false;
    for (int i = 1; i < argc && !failed; ++i) {
        const int opt = find_option(argv[i]);
        // Any later arguments, options included, are ignored.
        if (opt < 0) break;
        // Worked out before i is advanced past the value.
        const bool has_value = i + 1 < argc;
        switch (opt) {
        case OPT_A:
            // Set before the filename check, so "-a" with no filename still leaves add_pgn_mode at
            // 1.
            add_pgn_mode = 1;
            if (!has_value) {
                option_error("\n====>missing_shelter_pawns filename in \"-a\" switch\n");
                failed = true;
                break;
            }
            store_copy(&pgn_file, argv[++i], "\n====>calloc failed\n", "====>calloc failed\n");
            break;
        case OPT_D: {
            if (!has_value) {
                option_error("\n====>mising value in \"-d\" switch\n");
                failed = true;
                break;
            }
            // A text without digits reads as 0 and so fails the check. For example, "-d x" gives n
            // = 0, which is an error.
            const long long n = read_decimal(argv[++i]);
            if (n <= 0) {
                option_error("\n====>value in \"-d\" switch must be >0\n");
                failed = true;
                break;
            }
            pgn_depth = clamp_to_int(n);
            break;
        }
        case OPT_FI:
            if (!has_value) {
                option_error("\n====>missing_shelter_pawns path in \"-fi\" switch\n");
                failed = true;
                break;
            }
            store_copy(&idx_dir, argv[++i], "\n====>calloc failed\n", "====>calloc failed\n");
            break;
        case OPT_FD:
            if (!has_value) {
                option_error("\n====>missing_shelter_pawns path in \"-fd\" switch\n");
                failed = true;
                break;
            }
            store_copy(&dat_dir, argv[++i], "\n====>calloc failed\n", "====>calloc failed\n");
            break;
        case OPT_FE:
            if (!has_value) {
                option_error("\n====>missing_shelter_pawns path in \"-fe\" switch\n");
                failed = true;
                break;
            }
            store_copy(&log_dir, argv[++i], "calloc failed\n", "calloc failed\n");
            break;
        case OPT_H:
            show_usage = 1;
            exit_after_usage = 1;
            break;
        case OPT_S:
            sort_mode = 1;
            break;
        case OPT_HT: {
            if (!has_value) {
                option_error("\n====>missing_shelter_pawns value in \"-ht\" switch\n");
                failed = true;
                break;
            }
            // The unclamped long long goes to size_hashtables; only "-egtb" is clamped to an int.
            const long long mb = read_decimal(argv[++i]);
            if (mb < 1) {
                option_error("\n====>value in \"-ht\" must be >=1\n");
                failed = true;
                break;
            }
            size_hashtables(mb);
            ht_given = 1;
            break;
        }
        case OPT_K:
            kibitz_on_ics = 1;
            break;
        case OPT_NCL:
            clear_after_move = 0;
            break;
        case OPT_NTS:
            time_move_choice = 0;
            break;
        case OPT_EGTB: {
            if (!has_value) {
                option_error("\n====>missing EGTB cache size value in \"-egtb\" switch\n");
                failed = true;
                break;
            }
            const long long mb = read_decimal(argv[++i]);
            if (mb < 1) {
                option_error("\n====>value in \"-egtb\" switch must be >=1\n");
                failed = true;
                break;
            }
            egtb_cache_mb = clamp_to_int(mb);
            break;
        }
        default:
            break;
        }
    }
    // After an error the directories keep whatever was stored, untrimmed.
    if (failed) return;
    trim_one_backslash(idx_dir);
    trim_one_backslash(dat_dir);
    trim_one_backslash(log_dir);
}

// time_move_choice, which "-nts" clears, is restored here as well.
void reset_command_line_options() {
    reset_file_options();
    ht_given = 0;
    show_usage = 0;
    exit_after_usage = 0;
    option_failed = 0;
    add_pgn_mode = 0;
    sort_mode = 0;
    kibitz_on_ics = 0;
    clear_after_move = 1;
    time_move_choice = 1;
    egtb_cache_mb = 0;
    resign_allowed = 1;
}
