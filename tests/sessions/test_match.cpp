// Whole games under the real xboard: scripts/match.sh plays this build's
// engine against Fairy-Max, White and then Black, and checks the games (how
// each ended, the engine's lines in xboard's debug file, sanitizer reports).
// The runner skips with code 77 when xboard, xvfb-run, xauth or fairymax is
// missing; with the CI variable set it fails instead.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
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
// it runs longer than the limit.
run_result run_in_group(const std::vector<std::string>& args, int limit_s) {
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

// The engine that misbehaves on purpose (tests/soak/faulty_engine.py, its
// mode in FAULTY_ENGINE) plays GAMES games on a five-second clock, against
// Fairy-Max or, with -s, against itself. The run's folder is the test's own:
// the runner keeps a failed run's folder for whoever reads the fault, and
// here a fault is the expected outcome.
struct faulty_run {
    run_result r;
    std::string dir;
};

faulty_run run_faulty(const char* mode, bool self, const char* games) {
    const std::filesystem::path source = std::filesystem::path(VARNOTH_SOURCE_DIR);
    const std::string runner = (source / "scripts" / "match.sh").string();
    const std::string faulty = (source / "tests" / "soak" / "faulty_engine.py").string();
    setenv("FAULTY_ENGINE", mode, 1);
    faulty_run run;
    run.dir = make_temp_dir("match");
    if (run.dir.empty()) return run;
    std::vector<std::string> args = {"/bin/bash", runner, "-b", faulty, "-g", games, "-t", "0:05+0", "-a", "0",
                                     "-T", "60", "-d", run.dir, "-k"};
    if (self) {
        args.push_back("-s");
    } else {
        args.insert(args.end(), {"-p", "fairymax"});
    }
    run.r = run_in_group(args, 90);
    return run;
}

// The runner must catch each fault of an engine in a real xboard session:
// the faulty engine plays one game, and the run fails naming the fault as
// xboard reported it, or as the runner's replay of the game found it.
// Nothing of the engine runs here, so the sanitized builds skip it.
struct engine_fault {
    const char* mode;
    bool self;  // against itself, where a repetition comes for certain
    const char* reported;
};

void PrintTo(const engine_fault& f, std::ostream* os) { *os << f.mode; }

class MatchFaults : public testing::TestWithParam<engine_fault> {};

TEST_P(MatchFaults, TheRunFailsNamingTheFault) {
#if defined(VARNOTH_SANITIZED)
    GTEST_SKIP() << "the faulty engine is not built; the optimised build runs this";
#endif
    const faulty_run run = run_faulty(GetParam().mode, GetParam().self, "1");
    ASSERT_FALSE(run.dir.empty());
    if (run.r.code == 77) {
        std::filesystem::remove_all(run.dir);
        GTEST_SKIP() << run.r.output;
    }
    EXPECT_EQ(run.r.code, 1) << run.r.output;
    EXPECT_NE(run.r.output.find(GetParam().reported), std::string::npos) << run.r.output;
    if (!HasFailure()) std::filesystem::remove_all(run.dir);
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
                     "FAULT: game 1: an illegal move by White {Xboard: Forfeit due to invalid move: e2e5"},
        engine_fault{"silent", false, "FAULT: game 1: a loss on time by White {Black wins on time}"},
        engine_fault{"crash", false, "FAULT: the engine's process died.first."},
        engine_fault{"refuse", false, "FAULT: game 1: a false illegal-move claim by White {False illegal-move claim}"},
        engine_fault{"falseclaim", false, "FAULT: game 1: a false draw claim by White {False draw claim: 'Draw'}"},
        engine_fault{"wrongrule", true,
                     "FAULT: game 1: a draw claim the replay does not bear out "
                     "(\"result 1/2-1/2 {Draw 50 move rule}\""}),
    [](const testing::TestParamInfo<engine_fault>& info) { return std::string(info.param.mode); });

// The 1.47 release claims a threefold repetition with "result 1/2-1/2 {Draw
// by repetition}", and xboard ends the game as "{Draw}": a true claim of the
// engine's passes. The faulty engine plays itself, so the claim comes for
// certain; the second game is found in games.pgn by its number in the
// match. xboard's sounds are off, so its error file holds no failed "aplay"
// of the system's sound settings.
TEST(Match, ATrueRepetitionClaimPasses) {
#if defined(VARNOTH_SANITIZED)
    GTEST_SKIP() << "the faulty engine is not built; the optimised build runs this";
#endif
    const faulty_run run = run_faulty("repeat", true, "2");
    ASSERT_FALSE(run.dir.empty());
    if (run.r.code == 77) {
        std::filesystem::remove_all(run.dir);
        GTEST_SKIP() << run.r.output;
    }
    EXPECT_EQ(run.r.code, 0) << run.r.output;
    for (const char* game : {"game 1", "game 2"})
        EXPECT_NE(run.r.output.find(std::string("match: ") + game +
                                    ": the replay bears out the claim \"result 1/2-1/2 {Draw by repetition}\""),
                  std::string::npos)
            << run.r.output;
    const std::string errors = read_file(run.dir + "/xboard.err");
    EXPECT_EQ(errors.find("aplay"), std::string::npos) << errors;
    if (!HasFailure()) std::filesystem::remove_all(run.dir);
}

}  // namespace test_match
