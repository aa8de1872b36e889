#pragma once
// What the benchmarks measure against: the CPU time of the calling thread, and the time bytes
// take on an asynchronous serial line.
#include <ctime>

namespace bench {

inline constexpr double kBitsPerByte = 10.0; // start, 8 data, stop

inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace bench
