#pragma once
// CPU time of every thread of the process, in milliseconds: a drawing
// spread over threads costs more than the main thread's own time shows.
#include <sys/resource.h>

inline double cpu_processus_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}
