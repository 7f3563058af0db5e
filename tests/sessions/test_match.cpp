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

// The runner must catch each fault of an engine in a real xboard session:
// an engine that misbehaves on purpose plays one game against Fairy-Max on a
// five-second clock, and the run fails naming the fault as xboard reported
// it. Nothing of the engine runs here, so the sanitized builds skip it.
struct engine_fault {
    const char* mode;
    const char* reported;
};

void PrintTo(const engine_fault& f, std::ostream* os) { *os << f.mode; }

class MatchFaults : public testing::TestWithParam<engine_fault> {};

TEST_P(MatchFaults, TheRunFailsNamingTheFault) {
#if defined(VARNOTH_SANITIZED)
    GTEST_SKIP() << "the faulty engine is not built; the optimised build runs this";
#endif
    const std::filesystem::path source = std::filesystem::path(VARNOTH_SOURCE_DIR);
    const std::string runner = (source / "scripts" / "match.sh").string();
    const std::string faulty = (source / "tests" / "soak" / "faulty_engine.py").string();
    setenv("FAULTY_ENGINE", GetParam().mode, 1);
    // The runner keeps a failed run's folder for whoever reads the fault;
    // here the fault is the expected outcome, so the folder is the test's
    // own and goes once the fault has been seen.
    const std::string run_dir = make_temp_dir("match");
    ASSERT_FALSE(run_dir.empty());
    const run_result r = run_in_group({"/bin/bash", runner, "-b", faulty, "-g", "1", "-t", "0:05+0", "-p", "fairymax",
                                       "-a", "0", "-T", "60", "-d", run_dir},
                                      90);
    if (r.code == 77) {
        std::filesystem::remove_all(run_dir);
        GTEST_SKIP() << r.output;
    }
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find(GetParam().reported), std::string::npos) << r.output;
    if (!HasFailure()) std::filesystem::remove_all(run_dir);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MatchFaults,
    testing::Values(
        engine_fault{"illegal", "FAULT: game 1: an illegal move by White {Xboard: Forfeit due to invalid move: e2e5"},
        engine_fault{"silent", "FAULT: game 1: a loss on time by White {Black wins on time}"},
        engine_fault{"crash", "FAULT: the engine's process died.first."},
        engine_fault{"refuse", "FAULT: game 1: a false illegal-move claim by White {False illegal-move claim}"}),
    [](const testing::TestParamInfo<engine_fault>& info) { return std::string(info.param.mode); });

}  // namespace test_match
