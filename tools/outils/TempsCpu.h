#pragma once

// CPU time for the benchmarks. A thread's CPU time is the figure the load of
// other processes disturbs least, so the targets are checked against it.

#include <ctime>
#include <sys/resource.h>

namespace outils
{

// Seconds on a CPU-time clock; by default the calling thread's.
inline double secondesCpu(clockid_t horloge = CLOCK_THREAD_CPUTIME_ID)
{
    timespec t {};
    clock_gettime(horloge, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}

// Seconds of the whole process, user and system, every thread included.
inline double secondesCpuProcessus()
{
    rusage r {};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
}

} // namespace outils
