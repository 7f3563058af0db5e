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

bool start_thread(void (*fn)()) {
    pthread_t id;
    if (pthread_create(&id, nullptr, thread_trampoline, reinterpret_cast<void*>(fn)) != 0)
        return false;
    pthread_detach(id);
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
