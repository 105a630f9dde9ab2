#pragma once
// A process's CPU time (user and system), as the download bench and the
// download it runs apart count it.

#include <sys/resource.h>

namespace murmela::bench {

inline double cpuSecondsOf(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline double processCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return cpuSecondsOf(usage);
}

}  // namespace murmela::bench
