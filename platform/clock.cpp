/*
 * Reads the system's clocks: a monotonic clock for elapsed milliseconds, the processor's
 * time-stamp counter or monotonic nanoseconds for ticks, and the real-time clock split into local
 * hours, minutes, seconds and milliseconds.
 */
#include "platform/clock.h"

#include <ctime>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

int64_t time_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Nanoseconds are cut to milliseconds, not rounded: 2 s and 999999999 ns give 2999.
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

uint64_t cpu_ticks() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
#endif
}

uint32_t seconds_now() {
    return static_cast<uint32_t>(time(nullptr));
}

wall_time local_time_now() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    const time_t secs = ts.tv_sec;
    tm parts{};
    localtime_r(&secs, &parts);
    wall_time w;
    w.hour = parts.tm_hour;
    w.minute = parts.tm_min;
    w.second = parts.tm_sec;
    w.millisecond = static_cast<unsigned>(ts.tv_nsec / 1000000);
    return w;
}
