/*
 * Runs the program as a child process behind three pipes and turns its output into lines that
 * tests wait for against deadlines. The constructor forks and execs the program in a temporary
 * directory, optionally pinned to one core. pump moves whatever the pipes hold into the out_ and
 * err_ buffers, and every waiting method calls it, directly or through next_line, so the program
 * never stalls on a full pipe. Lines are handed out from out_ in order and removed as they are
 * read, so each expectation consumes what it passes over. wait_exit reaps the child and drains the
 * remaining output, and the destructor kills, unpins and removes the directory.
 */
#include "tests/sessions/session.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <regex>

#include "platform/clock.h"
#include "tests/temp_files.h"

namespace {

// The fd is set to -1 even if it was already closed, so repeated calls are harmless. pump treats
// -1 as that stream's end.
void close_fd(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

// Matches whole lines of the form "===> hh:mm:ss.f <===" followed by a newline, with one to three
// fraction digits.
const std::regex stamp_line("===> [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{1,3} <===\n");

}  // namespace

engine_session::engine_session(const char* bin, const std::vector<std::string>& extra, session_cores cores) {
    // A write to a program that has ended must fail, not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    dir_ = make_temp_dir("session");
    // On any early return pid_ stays -1, so started() reports false.
    if (dir_.empty()) return;
    if (cores == ONE_CORE) {
        // The program inherits the mask at its start.
        const int cpu = sched_getcpu();
        // The current mask is saved before pinning, so the destructor can restore it.
        if (cpu < 0 || sched_getaffinity(0, sizeof cores_before_, &cores_before_) != 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) return;
        // Set only after pinning succeeded, so the destructor restores only a mask it changed.
        pinned_ = true;
    }
    std::vector<std::string> args = {bin, "-ht", "1", "-fi", dir_, "-fd", dir_, "-fe", dir_};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // These pointers point into args, which stays alive in the child until execv copies them.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Close-on-exec: a program started later must not hold this one's input
    // open (its end would never come).
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0) return;
    // Room for much input written at once (a burst of lines, a line of a
    // megabyte): all of it is then on its way while the program reads.
    // Without it the test's writes pace the input, which still works.
    fcntl(in_pipe[1], F_SETPIPE_SZ, 1 << 20);
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) return;
    // In the child, the pipe ends become fds 0, 1 and 2, and every original pipe fd is closed.
    // Otherwise the child would hold its own input's write end, and that input would never end.
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
        // _exit with 126 or 127 is what wait_exit reports when chdir or exec fails.
        if (chdir(dir_.c_str()) != 0) _exit(126);
        execv(bin, argv.data());
        _exit(127);
    }
    // The parent closes the child's ends, so reading out and err sees end of file once the child
    // and its descendants close them.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    in_fd_ = in_pipe[1];
    out_fd_ = out_pipe[0];
    err_fd_ = err_pipe[0];
    // A failed fork still closes the parent's ends, and pid_ stays -1.
    if (pid < 0) {
        close_fd(&in_fd_);
        close_fd(&out_fd_);
        close_fd(&err_fd_);
        return;
    }
    pid_ = pid;
}

engine_session::~engine_session() {
    kill_now();
    if (pinned_) sched_setaffinity(0, sizeof cores_before_, &cores_before_);
    close_fd(&in_fd_);
    close_fd(&out_fd_);
    close_fd(&err_fd_);
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

// SIGKILL followed by a blocking waitpid reaps the child. code_ is left as it was, so wait_exit
// sets SESSION_TIMED_OUT itself.
void engine_session::kill_now() {
    if (pid_ <= 0 || exited_) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
}

void engine_session::send(const std::string& line) {
    send_raw(line + "\n");
}

void engine_session::send_raw(const std::string& text) {
    // A long text fills the input pipe while the program may be filling the
    // output pipe: the output is read meanwhile, so neither side blocks for
    // good. A pipe that polls writable takes PIPE_BUF bytes without blocking.
    const int64_t deadline = time_ms() + 4 * SESSION_LINE_MS;
    size_t done = 0;
    while (in_fd_ >= 0 && done < text.size() && time_ms() < deadline) {
        pollfd fd = {in_fd_, POLLOUT, 0};
        // A zero timeout only tests writability. When the pipe is full, up to 10 ms are spent
        // reading output instead.
        if (poll(&fd, 1, 0) <= 0) {
            pump(10);
            continue;
        }
        // With PIPE_BUF 4096, a 10000-byte text goes out as 4096, 4096 and 1808 bytes.
        const size_t chunk = std::min<size_t>(text.size() - done, PIPE_BUF);
        const ssize_t n = write(in_fd_, text.data() + done, chunk);
        // Because SIGPIPE is ignored, a write to an ended program fails here instead of ending the
        // test.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

void engine_session::signal(int sig) {
    if (pid_ > 0 && !exited_) kill(pid_, sig);
}

size_t engine_session::unread_input() const {
    int n = 0;
    // FIONREAD on the pipe's write end gives the bytes still queued in the pipe.
    if (in_fd_ < 0 || ioctl(in_fd_, FIONREAD, &n) != 0 || n < 0) return 0;
    return static_cast<size_t>(n);
}

void engine_session::close_input() {
    close_fd(&in_fd_);
}

bool engine_session::pump(int timeout_ms) {
    pollfd fds[2];
    int n = 0;
    if (out_fd_ >= 0) fds[n++] = {out_fd_, POLLIN, 0};
    if (err_fd_ >= 0) fds[n++] = {err_fd_, POLLIN, 0};
    if (n == 0) {
        // With both streams ended, this sleeps at most 50 ms, so callers' retry loops do not spin.
        if (timeout_ms > 0) usleep(static_cast<useconds_t>(timeout_ms < 50 ? timeout_ms : 50) * 1000);
        return false;
    }
    // On a timeout or poll error nothing is read. The result still reports whether stdout is open.
    if (poll(fds, n, timeout_ms) <= 0) return out_fd_ >= 0;
    char buf[4096];
    for (int i = 0; i < n; ++i) {
        if (fds[i].revents == 0) continue;
        // The stream is identified before the read, because close_fd changes out_fd_.
        const bool is_out = fds[i].fd == out_fd_;
        const ssize_t got = read(fds[i].fd, buf, sizeof buf);
        // A read of 0 (end of file) or an error closes only that stream.
        if (got <= 0)
            close_fd(is_out ? &out_fd_ : &err_fd_);
        else
            (is_out ? out_ : err_).append(buf, static_cast<size_t>(got));
    }
    // The result tracks stdout alone; stderr may still be open or already closed.
    return out_fd_ >= 0;
}

bool engine_session::next_line(std::string* line, int timeout_ms) {
    const int64_t deadline = time_ms() + timeout_ms;
    for (;;) {
        // A line already buffered is returned without pumping.
        const size_t end = out_.find('\n');
        if (end != std::string::npos) {
            *line = out_.substr(0, end);
            out_.erase(0, end + 1);
            return true;
        }
        const int64_t left = deadline - time_ms();
        if (left <= 0) return false;
        // After stdout ends, the remaining complete lines are still handed out. A final fragment
        // without "\n" is never returned: from "move e2e4\npart", only "move e2e4" comes out.
        if (!pump(static_cast<int>(left)) && out_.find('\n') == std::string::npos) return false;
    }
}

::testing::AssertionResult engine_session::expect_line(const std::string& pattern, int timeout_ms,
                                                       std::string* matched) {
    const std::regex re(pattern);
    const int64_t deadline = time_ms() + timeout_ms;
    std::string passed, line;
    for (;;) {
        const int64_t left = deadline - time_ms();
        // Each next_line gets only the time left, so the whole search stays within timeout_ms.
        if (left <= 0 || !next_line(&line, static_cast<int>(left))) break;
        if (std::regex_match(line, re)) {
            if (matched != nullptr) *matched = line;
            return ::testing::AssertionSuccess();
        }
        // Lines passed over are consumed from out_ and remain only in this failure text.
        passed += "[" + line + "] ";
    }
    return ::testing::AssertionFailure() << "no line matching [" << pattern << "]; passed over: " << passed
                                         << "; standard error: " << err_;
}

::testing::AssertionResult engine_session::expect_exact(const std::string& expected, int timeout_ms) {
    std::string line;
    // The line is consumed even when it does not match.
    if (!next_line(&line, timeout_ms))
        return ::testing::AssertionFailure() << "no line, expected [" << expected << "]; standard error: " << err_;
    if (line != expected)
        return ::testing::AssertionFailure() << "[" << line << "], expected [" << expected << "]";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult engine_session::expect_no_line(int ms) {
    std::string line;
    if (next_line(&line, ms)) return ::testing::AssertionFailure() << "unexpected line [" << line << "]";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult engine_session::expect_quiet() {
    send("hint");
    // The reply to "hint" comes only after the earlier lines were handled, so any other output
    // would show up here first.
    return expect_exact("telluser I can't tell you!");
}

::testing::AssertionResult engine_session::expect_played(const std::string& move) {
    send(move);
    const auto taken = expect_quiet();
    if (!taken) return taken;
    // Sending the same move again checks that the first send changed the board: "e2e4" twice must
    // get "Illegal move:e2e4".
    send(move);
    return expect_exact("Illegal move:" + move);
}

int engine_session::wait_exit(int timeout_ms) {
    // A session that never started reports a timeout.
    if (pid_ <= 0) return SESSION_TIMED_OUT;
    const int64_t deadline = time_ms() + timeout_ms;
    while (!exited_) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exited_ = true;
            // Exit status, or the negated signal number: a SIGKILL gives -9.
            code_ = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : code_;
            break;
        }
        const int64_t left = deadline - time_ms();
        if (left <= 0) {
            // On timeout the child is killed, and the result returns without draining its output.
            kill_now();
            code_ = SESSION_TIMED_OUT;
            return code_;
        }
        // Output is read between checks in steps of at most 20 ms, so the program is never blocked
        // writing to a full pipe.
        pump(left < 20 ? static_cast<int>(left) : 20);
    }
    // The rest of the output, up to the ends of the pipes.
    const int64_t drain_end = time_ms() + 5000;
    while ((out_fd_ >= 0 || err_fd_ >= 0) && time_ms() < drain_end) pump(100);
    // When exited_ was already true, the loop is skipped and the earlier code_ is returned.
    return code_;
}

std::string engine_session::log(const char* name, const char* stamp) const {
    // The file is read again on each call, so it reflects what the program has written so far.
    return std::regex_replace(read_file(dir_ + "/" + name), stamp_line, stamp);
}

::testing::AssertionResult engine_session::expect_in_log(const char* name, const std::string& text,
                                                         int timeout_ms) {
    const auto has_text = [&text](const std::string& log) { return log.find(text) != std::string::npos; };
    if (wait_for_log(name, has_text, timeout_ms)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no [" << text << "] in " << name << "; standard error: " << err_;
}

::testing::AssertionResult engine_session::wait_for_log(const char* name,
                                                        const std::function<bool(const std::string&)>& done,
                                                        int timeout_ms) {
    const int64_t deadline = time_ms() + timeout_ms;
    for (;;) {
        // The log is reread each round, with up to 50 ms of output pumping between reads.
        if (done(log(name))) return ::testing::AssertionSuccess();
        const int64_t left = deadline - time_ms();
        if (left <= 0) break;
        pump(left < 50 ? static_cast<int>(left) : 50);
    }
    return ::testing::AssertionFailure() << name << " never reached the awaited state; standard error: " << err_;
}

int count_in(const std::string& text, const std::string& part) {
    int n = 0;
    // The search restarts one character later, so overlaps count: "aa" occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

void set_up_position(engine_session& s, bool black_to_move, std::initializer_list<const char*> white,
                     std::initializer_list<const char*> black) {
    for (const char* line : {"xboard", "new", "nopost", "force"}) s.send(line);
    // In force mode this move only passes the turn to Black before the board is edited.
    if (black_to_move) s.send("a2a3");
    s.send("edit");
    s.send("#");
    for (const char* piece : white) s.send(piece);
    s.send("c");
    for (const char* piece : black) s.send(piece);
    s.send(".");
}
