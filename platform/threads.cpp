/*
 * Runs a plain function on a detached POSIX thread by passing the function pointer through
 * pthread_create's void* argument to a trampoline that calls it. It also sleeps in milliseconds
 * with nanosleep, which writes the time still left back into ts, so a sleep cut short by a signal
 * resumes for just the remainder.
 */
#include "platform/threads.h"

#include <pthread.h>
#include <ctime>
#include <cerrno>

namespace {

void* thread_trampoline(void* arg) {
    void (*fn)() = reinterpret_cast<void (*)()>(arg);
    fn();
    return nullptr;
}

}  // namespace

bool start_thread(void (*fn)(), uint64_t* id) {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, thread_trampoline, reinterpret_cast<void*>(fn)) != 0)
        return false;
    pthread_detach(thread);
    if (id != nullptr) *id = static_cast<uint64_t>(thread);
    return true;
}

void sleep_ms(int ms) {
    if (ms <= 0) return;
    timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}
