// tbgen: writes the tablebase kit's table files.
//
//   tbgen [--reuse] [-j N] DIR CLASS... | all
//
// Builds the named classes (and every class their captures and promotions
// lead to) into DIR, one file per class and side to move, and prints each
// class's longest win and loss. With --reuse, a class whose two files in DIR
// are valid and newer than this program is read back instead of built.
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/tb_classes.h"
#include "platform/tb_files.h"
#include "platform/tbgen/gen_retro.h"

namespace {

// Exits with status 2, the same status main returns for an unknown class name.
void usage() {
    std::fprintf(stderr, "usage: tbgen [--reuse] [-j N] DIR CLASS... | all\n");
    std::exit(2);
}

std::string file_path(const std::string& dir, int cls, int side) {
    char name[32];
    tb_file_name(name, sizeof name, cls, side);
    return dir + "/" + name;
}

// Reads both files of a class when they are valid and newer than the program.
bool reuse_class(const std::string& dir, int cls, gen_tables& tables) {
    // A file older than the running program's own binary is rebuilt, not read; equal modification
    // times count as fresh. If the binary cannot be stat'ed, nothing is reused.
    struct stat self, st;
    if (stat("/proc/self/exe", &self) != 0) return false;
    const tb_class_info* c = tb_file_class(cls);
    for (int side = 0; side < 2; ++side) {
        const std::string path = file_path(dir, cls, side);
        if (stat(path.c_str(), &st) != 0 || st.st_mtime < self.st_mtime) return false;
        tables.table[cls][side].assign(c->size, 0);
        if (!tb_read_table_file(path.c_str(), cls, side, tables.table[cls][side].data(), c->size)) {
            // Clears the table so a failed read leaves no partial table for this side.
            tables.table[cls][side].clear();
            return false;
        }
    }
    return true;
}

void report(int cls, const gen_tables& tables, double seconds, bool reused) {
    const tb_class_info* c = tb_file_class(cls);
    // Bytes 1 to TB_BYTE_LOSS-1 are wins; bytes from TB_BYTE_LOSS on, except TB_BYTE_NONE, are
    // losses counted from TB_BYTE_LOSS, so TB_BYTE_LOSS+7 is a loss of 7. Byte 0 is neither. A
    // side with no win prints 0, and a side with no loss prints -1.
    int win[2] = {0, 0}, loss[2] = {-1, -1};
    for (int side = 0; side < 2; ++side)
        for (uint8_t b : tables.table[cls][side]) {
            if (b >= 1 && b < TB_BYTE_LOSS && b > win[side]) win[side] = b;
            if (b >= TB_BYTE_LOSS && b != TB_BYTE_NONE && b - TB_BYTE_LOSS > loss[side]) loss[side] = b - TB_BYTE_LOSS;
        }
    std::printf("%-5s first side to move: longest win %3d, longest loss %3d; second: longest win %3d, "
                "longest loss %3d  (%s %.1f s)\n",
                c->name, win[0], loss[0], win[1], loss[1], reused ? "read" : "built", seconds);
    // Flushed so each class's line appears as it finishes, even when stdout is a pipe.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    bool reuse = false;
    // Defaults to the hardware thread count, or 2 when that is unknown, capped at 4. An explicit
    // -j is not capped, and 0 or a non-number becomes 1.
    unsigned jobs = std::thread::hardware_concurrency();
    if (jobs == 0) jobs = 2;
    if (jobs > 4) jobs = 4;
    int a = 1;
    // Options end at the first argument not starting with '-'. A trailing -j with no value falls
    // through to usage.
    for (; a < argc && argv[a][0] == '-'; ++a) {
        if (std::strcmp(argv[a], "--reuse") == 0) {
            reuse = true;
        } else if (std::strcmp(argv[a], "-j") == 0 && a + 1 < argc) {
            jobs = static_cast<unsigned>(std::atoi(argv[++a]));
            if (jobs == 0) jobs = 1;
        } else {
            usage();
        }
    }
    if (argc - a < 2) usage();
    const std::string dir = argv[a++];

    std::vector<bool> wanted(TB_FILE_CLASSES + 1, false);
    for (; a < argc; ++a) {
        if (std::strcmp(argv[a], "all") == 0) {
            for (int n = 1; n <= TB_FILE_CLASSES; ++n) wanted[n] = true;
            continue;
        }
        const int n = tb_file_class_by_name(argv[a]);
        // tb_file_class_by_name answers 0 for a name it does not know.
        if (n == 0) {
            std::fprintf(stderr, "tbgen: no class %s\n", argv[a]);
            return 2;
        }
        wanted[n] = true;
    }
    // Every class a wanted one leads to; classes are numbered in build
    // order, so one downward sweep closes the set.
    for (int n = TB_FILE_CLASSES; n >= 1; --n)
        if (wanted[n])
            for (int d : gen_dependencies(n)) wanted[d] = true;

    // The result is ignored: an existing directory is fine, and any other failure shows up later
    // as a write error.
    mkdir(dir.c_str(), 0777);
    // Static, so the tables of every class and both sides stay off main's stack.
    static gen_tables tables;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> state(TB_FILE_CLASSES + 1, 0);  // 0 waiting, 1 running, 2 done
    bool failed = false;
    const auto start = std::chrono::steady_clock::now();

    // Each worker scans under the lock for the lowest-numbered wanted class whose dependencies are
    // all done. It drops the lock while building, so classes that do not depend on each other
    // build in parallel. Each build writes only its own tables.table[next], and reads only
    // finished classes.
    auto worker = [&]() {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            int next = 0, waiting = 0;
            for (int n = 1; n <= TB_FILE_CLASSES && next == 0; ++n) {
                if (!wanted[n] || state[n] != 0) continue;
                ++waiting;
                bool ready = true;
                for (int d : gen_dependencies(n)) ready = ready && state[d] == 2;
                if (ready) next = n;
            }
            if (next == 0) {
                // Returns once nothing is waiting. After a failure, workers take no new class but
                // let running ones finish.
                if (waiting == 0 || failed) return;
                changed.wait(held);
                continue;
            }
            state[next] = 1;
            held.unlock();
            const auto t0 = std::chrono::steady_clock::now();
            // The && skips reading files entirely without --reuse.
            const bool reused = reuse && reuse_class(dir, next, tables);
            bool ok = true;
            if (!reused) {
                gen_build_class(next, tables);
                // Both sides are written even when the first write fails.
                for (int side = 0; side < 2; ++side) {
                    const std::string path = file_path(dir, next, side);
                    const auto& t = tables.table[next][side];
                    if (!tb_write_table_file(path.c_str(), next, side, t.data(), t.size())) {
                        std::fprintf(stderr, "tbgen: cannot write %s\n", path.c_str());
                        ok = false;
                    }
                }
            }
            const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            held.lock();
            // Reporting under the lock keeps the printed lines from interleaving.
            report(next, tables, secs, reused);
            state[next] = 2;
            failed = failed || !ok;
            // Wakes every waiter: a class that depended on this one may now be ready, and workers
            // may need to see that nothing waits or that a write failed.
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < jobs; ++j) threads.emplace_back(worker);
    for (auto& t : threads) t.join();
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("tbgen: %s in %.1f s\n", failed ? "failed" : "done", total);
    // Exits with 1 when any table file could not be written.
    return failed ? 1 : 0;
}
