// One log directory written at once, as fast as they can, by two engines
// (main and input threads) and two book imports: every entry of the four
// logs must come out whole, and none may be lost. Each entry is one
// appending write, so the writers of different processes can only take
// turns between entries.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/sessions/session.h"
#include "tests/temp_files.h"

namespace test_shared_logs {

namespace {

// The lines of one engine: the input thread answers most of them itself
// (stdin.1 for every line, flow.1 for "accepted", stdout.1 for an illegal
// move and for every edit-mode line); the posted ones make the main thread
// write stdout.1 ("Xboard : ") and flow.1 ("drawclaim").
constexpr int ACCEPTED = 1200;  // "accepted f" and "e2e5" each
constexpr int EDITS = 300;      // "Pa3", "xa3", "c", "#" each
constexpr int HINTS = 6;
const char* const edit_lines[] = {"Pa3", "xa3", "c", "#"};

std::vector<std::string> engine_script() {
    std::vector<std::string> lines = {"xboard", "new"};
    for (int i = 0; i < ACCEPTED; ++i) {
        lines.push_back("accepted f");
        lines.push_back("e2e5");
        if (i % (ACCEPTED / HINTS) == 0) lines.push_back("hint");
    }
    lines.push_back("edit");
    for (int i = 0; i < EDITS; ++i)
        for (const char* l : edit_lines) lines.push_back(l);
    lines.push_back(".");
    lines.push_back("drawclaim");
    lines.push_back("quit");
    return lines;
}

// A game the importer skips at White's first move; the tail gives every
// game's fragment its full 398 characters.
constexpr int SKIPPED_GAMES = 2500;
std::string skipped_games() {
    std::string text;
    for (int i = 0; i < SKIPPED_GAMES; ++i) text += "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e5 e4 1-0\n\n";
    return text + std::string(500, ' ') + "\n";
}

// Starts the program with stdin and stdout on /dev/null in `cwd`.
pid_t spawn_quiet(const std::string& cwd, std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

int wait_code(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Cuts a log into its entries: an optional stamp line, then one of `texts`;
// in err.1 each text sits in "-- perror(): <system text> -- " and " ", and
// a skipped game's fragment (a newline, 398 characters from its "[Event", a
// newline) stands for any text of its shape. Counts each text; fails at the
// first place that is no whole entry.
::testing::AssertionResult cut_entries(const std::string& log, const std::vector<std::string>& texts, bool wrapped,
                                       std::map<std::string, int>* counts, int* stamps) {
    static const std::regex stamp("^===> [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{1,3} <===\n");
    static const std::regex wrapper("^-- perror\\(\\): [^\n]*? -- ");
    size_t at = 0;
    std::smatch m;
    const auto fail = [&](const char* what) {
        return ::testing::AssertionFailure() << what << " at byte " << at << ": ["
                                             << log.substr(at > 40 ? at - 40 : 0, 120) << "]";
    };
    while (at < log.size()) {
        // Every match below is anchored at `at` and short, so searching a
        // window is enough.
        std::string window = log.substr(at, 64);
        if (std::regex_search(window, m, stamp)) {
            ++*stamps;
            at += static_cast<size_t>(m.length(0));
            window = log.substr(at, 64);
        }
        if (wrapped) {
            if (!std::regex_search(window, m, wrapper)) return fail("no perror wrapper");
            at += static_cast<size_t>(m.length(0));
        }
        // The longest text that stands here.
        const std::string* found = nullptr;
        for (const std::string& t : texts)
            if (log.compare(at, t.size(), t) == 0 && (found == nullptr || t.size() > found->size())) found = &t;
        size_t length = found != nullptr ? found->size() : 0;
        if (found != nullptr) {
            ++(*counts)[*found];
        } else if (wrapped && log.compare(at, 7, "\n[Event") == 0 && at + 400 <= log.size() && log[at + 399] == '\n') {
            ++(*counts)["fragment"];
            length = 400;
        } else {
            return fail("no known entry");
        }
        at += length;
        if (wrapped) {
            if (at >= log.size() || log[at] != ' ') return fail("an entry without its closing blank");
            ++at;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(SharedLogs, TwoEnginesAndTwoImportsKeepEveryEntryWhole) {
    const std::string logs = make_temp_dir("shared_logs");
    ASSERT_FALSE(logs.empty());
    const std::string games = logs + "/games.pgn";
    {
        FILE* f = fopen(games.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string text = skipped_games();
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    std::vector<std::string> book_dirs;
    std::vector<pid_t> imports;
    for (int i = 0; i < 2; ++i) {
        book_dirs.push_back(make_temp_dir("shared_logs_book"));
        const std::string& d = book_dirs.back();
        imports.push_back(spawn_quiet(d, {VARNOTH_BIN, "-ht", "1", "-a", games, "-fi", d, "-fd", d, "-fe", logs}));
    }
    const std::vector<std::string> script = engine_script();
    std::string input;
    for (const std::string& l : script) input += l + "\n";
    engine_session a(VARNOTH_BIN, {"-fe", logs});
    engine_session b(VARNOTH_BIN, {"-fe", logs});
    ASSERT_TRUE(a.started());
    ASSERT_TRUE(b.started());
    a.send_raw(input);
    b.send_raw(input);
    // Drain both programs' output until "quit" ends them.
    std::string line;
    while (a.next_line(&line, 60000)) {
    }
    while (b.next_line(&line, 60000)) {
    }
    EXPECT_EQ(a.wait_exit(10000), 0);
    EXPECT_EQ(b.wait_exit(10000), 0);
    // Every game is skipped: an import that adds none says so (code 3).
    for (const pid_t pid : imports) EXPECT_EQ(wait_code(pid), 3);

    int posted = 0;
    for (const std::string& l : script)
        if (l == "xboard" || l == "new" || l == "hint" || l == "edit" || l == "." || l == "drawclaim" || l == "quit")
            ++posted;
    const int edit_mode_lines = 4 * EDITS + 1;

    {
        std::vector<std::string> texts = {"\n\n"};
        for (const std::string& l : script)
            if (std::find(texts.begin(), texts.end(), l + "\n") == texts.end()) texts.push_back(l + "\n");
        std::map<std::string, int> n;
        int stamps = 0;
        EXPECT_TRUE(cut_entries(read_file(logs + "/stdin.1"), texts, false, &n, &stamps)) << "stdin.1";
        EXPECT_EQ(stamps, 2 * static_cast<int>(script.size()));
        EXPECT_EQ(n["\n\n"], 2 * static_cast<int>(script.size()));
        EXPECT_EQ(n["accepted f\n"], 2 * ACCEPTED);
        EXPECT_EQ(n["Pa3\n"], 2 * EDITS);
    }
    {
        std::map<std::string, int> n;
        int stamps = 0;
        EXPECT_TRUE(cut_entries(read_file(logs + "/flow.1"), {"ctl_ics=1\n", "        drawclaim\n"}, false, &n, &stamps))
            << "flow.1";
        EXPECT_EQ(n["ctl_ics=1\n"], 2 * ACCEPTED);
        EXPECT_EQ(n["        drawclaim\n"], 2);
        EXPECT_EQ(stamps, 2 * (ACCEPTED + 1));
    }
    {
        const std::vector<std::string> texts = {
            "Xboard : ", "xboard\n", "new\n", "hint\n", "edit\n", ".\n", "drawclaim\n", "quit\n",
            "Illegal move:e2e5\n", "Xboard (edit mode): ", "Pa3", "xa3", "c", "#", ".",
            " - put piece\n", " - change color\n", " - clear board\n", "\n"};
        std::map<std::string, int> n;
        int stamps = 0;
        EXPECT_TRUE(cut_entries(read_file(logs + "/stdout.1"), texts, false, &n, &stamps)) << "stdout.1";
        EXPECT_EQ(n["Xboard : "], 2 * posted);
        EXPECT_EQ(n["Illegal move:e2e5\n"], 2 * ACCEPTED);
        EXPECT_EQ(n["Xboard (edit mode): "], 2 * edit_mode_lines);
        EXPECT_EQ(n[" - put piece\n"], 2 * 2 * EDITS);
        EXPECT_EQ(n[" - change color\n"], 2 * EDITS);
        EXPECT_EQ(n[" - clear board\n"], 2 * EDITS);
        EXPECT_EQ(stamps, 2 * (posted + ACCEPTED + edit_mode_lines));
    }
    {
        // Each game: White's move cannot be made (make_move's trace), then
        // the skip with its fragment.
        const std::vector<std::string> texts = {"make_move() 05\n", "warning : parse_pgn_file() skipping game 01\n",
                                                "\n<<<<<<<<<<<<<<<< Game fragment >>>>>>>>>>>>>>>>\n", "\n\n\n"};
        std::map<std::string, int> n;
        int stamps = 0;
        EXPECT_TRUE(cut_entries(read_file(logs + "/err.1"), texts, true, &n, &stamps)) << "err.1";
        for (const std::string& t : texts) EXPECT_EQ(n[t], 2 * SKIPPED_GAMES) << t;
        EXPECT_EQ(n["fragment"], 2 * SKIPPED_GAMES);
        EXPECT_EQ(stamps, 2 * 2 * SKIPPED_GAMES);
    }

    std::filesystem::remove_all(logs);
    for (const std::string& d : book_dirs) std::filesystem::remove_all(d);
}

}  // namespace test_shared_logs
