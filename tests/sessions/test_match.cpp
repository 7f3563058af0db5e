// Whole games under the real xboard: scripts/match.sh plays this build's
// engine against Fairy-Max, White and then Black, and checks the games (how
// each ended, the engine's lines in xboard's debug file, sanitizer reports).
// The runner skips with code 77 when xboard, xvfb-run, xauth or fairymax is
// missing; with the CI variable set it fails instead. Then the runners' own
// checks: an engine that misbehaves on purpose, true and false draw claims
// in other engines' words, the replay that judges them, and the usage
// errors of match.sh and soak.sh, found before anything is made.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "tests/temp_files.h"

namespace test_match {

namespace {

struct run_result {
    int code = -1;  // the exit code, or -1 when the run was ended
    std::string output;
};

// Runs the command in a process group of its own and ends that group when
// it runs longer than the limit; with `tmpdir`, with that for TMPDIR.
run_result run_in_group(const std::vector<std::string>& args, int limit_s, const char* tmpdir = nullptr) {
    run_result r;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return r;
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        const int null_in = open("/dev/null", O_RDONLY);
        if (null_in >= 0) dup2(null_in, 0);
        if (tmpdir != nullptr) setenv("TMPDIR", tmpdir, 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return r;
    }
    setpgid(pid, pid);
    const int64_t deadline = time_ms() + int64_t{limit_s} * 1000;
    bool ended = false;
    char buf[4096];
    for (;;) {
        const int64_t left = deadline - time_ms();
        if (left <= 0) {
            killpg(pid, SIGKILL);
            ended = true;
            break;
        }
        pollfd p = {out[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left < 1000 ? left : 1000)) <= 0) continue;
        const ssize_t got = read(out[0], buf, sizeof buf);
        if (got <= 0) break;
        r.output.append(buf, static_cast<size_t>(got));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!ended && WIFEXITED(status)) r.code = WEXITSTATUS(status);
    return r;
}

}  // namespace

// Two games at 1000 moves in 5 minutes: the engine ponders after its
// moves, xboard interrupts it before each of its own, and a game's end comes
// while it may still ponder. xboard adjudicates a draw at move 40; the
// sanitized builds search some 5 to 30 times slower and cannot shorten a
// move below its depth 5, so their games end earlier to keep the test short.
TEST(Match, TwoGamesAgainstFairyMaxUnderXboard) {
#if defined(__SANITIZE_THREAD__)
    const char* draw_moves = "8";
#elif defined(VARNOTH_SANITIZED)
    const char* draw_moves = "20";
#else
    const char* draw_moves = "40";
#endif
    const std::string runner =
        (std::filesystem::path(VARNOTH_SOURCE_DIR) / "scripts" / "match.sh").string();
    // The runner ends xboard and everything it started after 360 s, some
    // three times what the games take on two busy cores; the test's own
    // limit only catches a runner that hangs itself.
    const run_result r = run_in_group({"/bin/bash", runner, "-b", VARNOTH_BIN, "-g", "2", "-t", "1000/5", "-p",
                                       "fairymax", "-a", draw_moves, "-T", "360"},
                                      400);
    if (r.code == 77) GTEST_SKIP() << r.output;
    std::cout << r.output;
    EXPECT_EQ(r.code, 0) << r.output;
}

// A folder the test makes, removed when the test passes: the runner keeps a
// failed run's folder for whoever reads the fault, and here a fault may be
// the expected outcome.
struct test_dir {
    std::string path = make_temp_dir("match");
    ~test_dir() {
        if (!path.empty() && !::testing::Test::HasFailure()) std::filesystem::remove_all(path);
    }
};

// The entries of a folder, by name.
std::vector<std::string> entries_of(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

const std::filesystem::path SOURCE = std::filesystem::path(VARNOTH_SOURCE_DIR);
const std::string RUNNER = (SOURCE / "scripts" / "match.sh").string();
const std::string FAULTY = (SOURCE / "tests" / "soak" / "faulty_engine.py").string();

// The engine that misbehaves on purpose (tests/soak/faulty_engine.py, its
// mode in FAULTY_ENGINE) plays GAMES games on a five-second clock, against
// Fairy-Max, against itself in another mode (OPPONENT, its "mode=NAME"
// word), or with `self` against itself, in `folder` (the run's, which the
// test keeps apart), with TMPDIR another folder of the test's, which the
// run must leave empty. EXTRA goes to the runner.
run_result run_faulty(const char* mode, const char* opponent, bool self, const char* games,
                      const std::string& folder, const std::string& tmp, std::vector<std::string> extra = {}) {
    setenv("FAULTY_ENGINE", mode, 1);
    std::vector<std::string> args = {"/bin/bash", RUNNER, "-b", FAULTY, "-g", games, "-t", "0:05+0", "-a", "0",
                                     "-T", "60", "-d", folder};
    if (self) {
        args.push_back("-s");
    } else {
        args.insert(args.end(), {"-p", opponent != nullptr ? FAULTY + " " + opponent : std::string("fairymax")});
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return run_in_group(args, 90, tmp.c_str());
}

// The runner must catch each fault of an engine in a real xboard session:
// the faulty engine plays one game, and the run fails naming the fault as
// xboard reported it, or as the runner's replay of the game found it. An
// engine xboard cannot start ends the run at once, not at its limit, with
// xboard's line, the engine's last words and its exit code. No run leaves
// anything in TMPDIR (xvfb-run's folder, when it is ended, least of all).
// Nothing of the engine runs here, so the sanitized builds skip it.
struct engine_fault {
    const char* mode;
    bool self;  // against itself, where a repetition comes for certain
    const char* reported;
    const char* also;  // a second line of the report, or nullptr
};

void PrintTo(const engine_fault& f, std::ostream* os) { *os << f.mode; }

class MatchFaults : public testing::TestWithParam<engine_fault> {};

TEST_P(MatchFaults, TheRunFailsNamingTheFault) {
#if defined(VARNOTH_SANITIZED)
    GTEST_SKIP() << "the faulty engine is not built; the optimised build runs this";
#endif
    const test_dir run, tmp;
    ASSERT_FALSE(run.path.empty() || tmp.path.empty());
    const run_result r = run_faulty(GetParam().mode, nullptr, GetParam().self, "1", run.path + "/run", tmp.path);
    if (r.code == 77) GTEST_SKIP() << r.output;
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find(GetParam().reported), std::string::npos) << r.output;
    if (GetParam().also != nullptr) {
        EXPECT_NE(r.output.find(GetParam().also), std::string::npos) << r.output;
    }
    EXPECT_EQ(r.output.find("did not end within"), std::string::npos) << r.output;
    EXPECT_TRUE(entries_of(tmp.path).empty()) << r.output;
}

// The draw claims are the 1.47 release's "result 1/2-1/2 {...}" lines, which
// xboard ends as just "{Draw}" when the position allows a draw: a claim
// xboard refuses (a repetition claimed after the first move), and one it
// lets stand that names the wrong rule (the fifty-move rule claimed at a
// threefold repetition), which only the runner's replay finds.
INSTANTIATE_TEST_SUITE_P(
    Faults, MatchFaults,
    testing::Values(
        engine_fault{"illegal", false,
                     "FAULT: game 1: an illegal move by White {Xboard: Forfeit due to invalid move: e2e5", nullptr},
        engine_fault{"silent", false, "FAULT: game 1: a loss on time by White {Black wins on time}", nullptr},
        engine_fault{"crash", false, "FAULT: the engine's process died.first.", nullptr},
        engine_fault{"refuse", false, "FAULT: game 1: a false illegal-move claim by White {False illegal-move claim}",
                     nullptr},
        engine_fault{"falseclaim", false, "FAULT: game 1: a false draw claim by White {False draw claim: 'Draw'}",
                     nullptr},
        engine_fault{"wrongrule", true,
                     "FAULT: game 1: a draw claim the replay does not bear out "
                     "(\"result 1/2-1/2 {Draw 50 move rule}\"",
                     "the final position allows repetition, not fifty"},
        engine_fault{"nostart", false, "FAULT: xboard could not start the engine (first) and ended after ",
                     "FAULT: the engine's last words: \"Cannot open the book folder /no/such/folder: No such file or "
                     "directory\"; "
                     "its process ended with code 2"}),
    [](const testing::TestParamInfo<engine_fault>& info) { return std::string(info.param.mode); });

// Draws that stand: the engine's own true claim, and an opponent's true
// claim in its own words (Sjeng's "3 fold repetition", HoiChess's "50 move
// rule" with the move that makes the hundredth half-move), each borne out
// by the replay; an opponent's false claim is reported, not counted. Each
// run is given a folder holding the user's book and no -k: the passing run
// leaves the book as it was and nothing of its own. xboard's sounds are off,
// so its error file holds no failed "aplay" of the system's sound settings;
// a failed command of xboard's (a sound program that is not there, given
// with -x) is a note, not a fault.
struct passing_draw {
    const char* name;
    const char* mode;      // the engine's
    const char* opponent;  // its mode word; nullptr: the engine plays itself
    const char* games;
    const char* said[2];  // lines of the report, or nullptr
    std::vector<std::string> extra;
};

void PrintTo(const passing_draw& d, std::ostream* os) { *os << d.name; }

class MatchDraws : public testing::TestWithParam<passing_draw> {};

TEST_P(MatchDraws, TheDrawStandsAndTheUsersBookIsKept) {
#if defined(VARNOTH_SANITIZED)
    GTEST_SKIP() << "the faulty engine is not built; the optimised build runs this";
#endif
    const passing_draw& d = GetParam();
    const test_dir run, tmp;
    ASSERT_FALSE(run.path.empty() || tmp.path.empty());
    for (const char* name : {"idx", "dat"}) std::ofstream(run.path + "/" + name) << "the user's " << name;
    const run_result r = run_faulty(d.mode, d.opponent, d.opponent == nullptr, d.games, run.path, tmp.path, d.extra);
    if (r.code == 77) GTEST_SKIP() << r.output;
    EXPECT_EQ(r.code, 0) << r.output;
    for (const char* line : d.said) {
        if (line != nullptr) {
            EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
        }
    }
    EXPECT_EQ(r.output.find("aplay"), std::string::npos) << r.output;
    EXPECT_EQ(entries_of(run.path), (std::vector<std::string>{"dat", "idx"})) << r.output;
    EXPECT_EQ(read_file(run.path + "/idx"), "the user's idx");
    EXPECT_EQ(read_file(run.path + "/dat"), "the user's dat");
    EXPECT_TRUE(entries_of(tmp.path).empty()) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Draws, MatchDraws,
    testing::Values(
        passing_draw{"OwnRepetition",
                     "repeat",
                     nullptr,
                     "2",
                     {"match: game 1: the replay bears out the claim \"result 1/2-1/2 {Draw by repetition}\"",
                      "match: game 2: the replay bears out the claim \"result 1/2-1/2 {Draw by repetition}\""},
                     {}},
        passing_draw{"SjengsWords",
                     "shuffle",
                     "mode=otherwords",
                     "1",
                     {"match: game 1: the replay bears out the claim \"1/2-1/2 {3 fold repetition}\" (second): "
                      "repetition",
                      "match: note: xboard.err holds "},
                     {"-x", "-soundProgram no-such-sound-program -soundMove move"}},
        passing_draw{"HoiChesssWords",
                     "wander",
                     "mode=fifty",
                     "1",
                     {"match: game 1: the replay bears out the claim \"1/2-1/2 {50 move rule}\" (second): fifty",
                      nullptr},
                     {}},
        passing_draw{"OpponentsFalseClaim",
                     "shuffle",
                     "mode=otherfalse",
                     "1",
                     {"match: note: game 1: a false draw claim by the opponent (Black) "
                      "{False draw claim: '3 fold repetition'}, not counted",
                      nullptr},
                     {}}),
    [](const testing::TestParamInfo<passing_draw>& info) { return std::string(info.param.name); });

// The replay that judges a draw claim (scripts/draw_rules.sh): which rules
// let a game's final position end it drawn. Each rule's count and test has a
// case on either side of it.
struct replayed_game {
    const char* name;
    const char* fen;  // where the game starts; nullptr: the usual position
    const char* moves;
    const char* rules;
};

void PrintTo(const replayed_game& g, std::ostream* os) { *os << g.name; }

class DrawRules : public testing::TestWithParam<replayed_game> {};

TEST_P(DrawRules, TheReplayNamesEveryRuleThatHolds) {
#if defined(VARNOTH_SANITIZED)
    GTEST_SKIP() << "nothing of the engine runs here; the optimised build runs this";
#endif
    const replayed_game& g = GetParam();
    const test_dir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string game = dir.path + "/game.pgn";
    {
        std::ofstream out(game);
        out << "[Event \"replay\"]\n[Result \"1/2-1/2\"]\n";
        if (g.fen != nullptr) out << "[SetUp \"1\"]\n[FEN \"" << g.fen << "\"]\n";
        out << "\n" << g.moves << " 1/2-1/2\n\n";
    }
    const run_result r = run_in_group({"/bin/bash", (SOURCE / "scripts" / "draw_rules.sh").string(), game}, 60);
    if (r.code == 77 && std::getenv("CI") == nullptr) GTEST_SKIP() << r.output;
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output, g.rules);
}

INSTANTIATE_TEST_SUITE_P(
    Games, DrawRules,
    testing::Values(
        replayed_game{"ThirdOccurrence", nullptr, "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8", "repetition\n"},
        replayed_game{"SecondOccurrence", nullptr, "1. Nf3 Nf6 2. Ng1 Ng8", ""},
        replayed_game{"ThirdOccurrenceBeforeTheEnd", nullptr, "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nc3",
                      ""},
        // The same squares without the castling rights of the first time.
        replayed_game{"OtherCastlingRights", nullptr, "1. Nf3 Nf6 2. Rg1 Rg8 3. Rh1 Rh8 4. Rg1 Rg8 5. Rh1 Rh8", ""},
        replayed_game{"HundredHalfMoves", "4k3/8/8/8/8/8/8/R3K3 w - - 98 80", "80. Ra2 Kd7", "fifty\n"},
        replayed_game{"NinetyNineHalfMoves", "4k3/8/8/8/8/8/8/R3K3 w - - 97 80", "80. Ra2 Kd7", ""},
        replayed_game{"Stalemate", "k7/8/8/1Q6/8/8/8/K7 w - - 0 1", "1. Qb6", "stalemate\n"},
        replayed_game{"NoStalemate", "k7/8/8/1Q6/8/8/8/K7 w - - 0 1", "1. Qb4", ""},
        replayed_game{"LoneBishop", "4k3/8/8/8/8/8/3r4/4KB2 w - - 0 1", "1. Kxd2", "insufficient\n"},
        replayed_game{"BishopsOfOneColour", "4k3/8/8/8/8/7b/3r4/4KB2 w - - 0 1", "1. Kxd2", "insufficient\n"},
        replayed_game{"BishopsOfBothColours", "4k3/8/8/8/8/8/3r4/b3KB2 w - - 0 1", "1. Kxd2", ""},
        replayed_game{"TwoKnights", "4k3/8/8/8/8/8/3r4/4KNN1 w - - 0 1", "1. Kxd2", ""}),
    [](const testing::TestParamInfo<replayed_game>& info) { return std::string(info.param.name); });

// Usage errors of match.sh and soak.sh, found before anything is made: each
// ends with code 2 and names what was wrong, and leaves the run's folder,
// the user's folder and TMPDIR as they were. The clock forms go through
// match.sh -n, which soak.sh asks too; no xboard runs here. In the words,
// {user} is a folder holding the user's file, {tmp} the run's TMPDIR and
// {bin} the build folder.
struct usage_case {
    const char* name;
    std::vector<std::string> words;  // the script (match or soak), then its options
    int code;
    const char* says;  // in its standard error; "" for none
    const char* tmpdir = "{tmp}";
};

void PrintTo(const usage_case& u, std::ostream* os) { *os << u.name; }

class RunnerUsage : public testing::TestWithParam<usage_case> {};

TEST_P(RunnerUsage, RefusedBeforeAnythingIsMade) {
    const usage_case& u = GetParam();
    const test_dir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string user = dir.path + "/user", tmp = dir.path + "/tmp", blank_tmp = dir.path + "/a tmp";
    for (const std::string& d : {user, tmp, blank_tmp}) std::filesystem::create_directory(d);
    std::ofstream(user + "/precious.txt") << "mine";
    const auto fill = [&](std::string w) {
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"{user}", user},
                                         {"{tmp}", tmp},
                                         {"{blanktmp}", blank_tmp},
                                         {"{bin}", std::filesystem::path(VARNOTH_BIN).parent_path().string()}}) {
            const size_t at = w.find(key);
            if (at != std::string::npos) w.replace(at, key.size(), value);
        }
        return w;
    };
    std::vector<std::string> args = {"/bin/bash", (SOURCE / "scripts" / (u.words[0] + ".sh")).string()};
    for (size_t i = 1; i < u.words.size(); ++i) args.push_back(fill(u.words[i]));
    const run_result r = run_in_group(args, 60, fill(u.tmpdir).c_str());
    EXPECT_EQ(r.code, u.code) << r.output;
    if (*u.says != '\0') {
        EXPECT_NE(r.output.find(u.says), std::string::npos) << r.output;
    }
    EXPECT_EQ(entries_of(dir.path), (std::vector<std::string>{"a tmp", "tmp", "user"})) << r.output;
    EXPECT_EQ(entries_of(user), (std::vector<std::string>{"precious.txt"}));
    EXPECT_TRUE(entries_of(tmp).empty()) << r.output;
    EXPECT_TRUE(entries_of(blank_tmp).empty()) << r.output;
}

const char* const BAD_CLOCK = "-t needs MOVES/MINUTES or MINUTES+SECONDS";
const char* const NO_FIRST_MOVE = "-t needs time on the clock before the first move";

INSTANTIATE_TEST_SUITE_P(
    Runners, RunnerUsage,
    testing::Values(
        usage_case{"MovesInMinutes", {"match", "-n", "-t", "40/5"}, 0, ""},
        usage_case{"MovesInMinutesAndSeconds", {"match", "-n", "-t", "40/0:30"}, 0, ""},
        usage_case{"Increment", {"match", "-n", "-t", "5+2"}, 0, ""},
        usage_case{"SecondsAndNoIncrement", {"match", "-n", "-t", "0:05+0"}, 0, ""},
        usage_case{"OneDigitOfSeconds", {"match", "-n", "-t", "40/0:5"}, 2, BAD_CLOCK},
        usage_case{"SixtySeconds", {"match", "-n", "-t", "40/5:60"}, 2, BAD_CLOCK},
        usage_case{"NoIncrementGiven", {"match", "-n", "-t", "5+"}, 2, BAD_CLOCK},
        usage_case{"NoMinutes", {"match", "-n", "-t", "40/0"}, 2, NO_FIRST_MOVE},
        usage_case{"OnlyAnIncrement", {"match", "-n", "-t", "0+5"}, 2, NO_FIRST_MOVE},
        usage_case{"NoSecondsAndAnIncrement", {"match", "-n", "-t", "0:00+5"}, 2, NO_FIRST_MOVE},
        usage_case{"SoakWithOnlyAnIncrement", {"soak", "-b", "{bin}", "-t", "0:00+5"}, 2, NO_FIRST_MOVE},
        usage_case{"AUsersFolder", {"match", "-b", "{bin}", "-d", "{user}"}, 2,
                   "holds files that are not a run's (precious.txt)"},
        usage_case{"ABlankInTheFolder", {"match", "-b", "{bin}", "-d", "{tmp}/a dir/run"}, 2,
                   "must not hold blanks or quotes"},
        usage_case{"ABlankInTMPDIR", {"match", "-b", "{bin}"}, 2, "made in TMPDIR, must not hold blanks",
                   "{blanktmp}"},
        usage_case{"NoEngine", {"match", "-b", "/no/such/build"}, 2, "no engine program at /no/such/build"},
        usage_case{"SoakInAUsersFolder", {"soak", "-b", "{bin}", "-d", "{user}"}, 2,
                   "holds files that are not a run's (precious.txt)"},
        usage_case{"SoakWithABlankInTheFolder", {"soak", "-b", "{bin}", "-d", "{tmp}/a dir"}, 2,
                   "must not hold blanks or quotes"},
        usage_case{"SoakWithNoBuild", {"soak", "-b", "/no/such/build"}, 2, "no build folder /no/such/build"},
        usage_case{"SoakWithNoSanitizedBuild", {"soak", "-b", "{bin}", "-S", "/no/such/build:20"}, 2,
                   "no build folder /no/such/build"}),
    [](const testing::TestParamInfo<usage_case>& info) { return std::string(info.param.name); });

}  // namespace test_match
