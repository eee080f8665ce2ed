#include "platform/freed_memory.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

#include "platform/log.h"

namespace platform {
namespace {

// The resident size of this process in bytes; 0 when it cannot be read.
long residentBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  long pages = 0, resident = 0;
  const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
  std::fclose(statm);
  return read == 2 ? resident * sysconf(_SC_PAGESIZE) : 0;
}

}  // namespace

void releaseFreedMemory() {
  const long before = residentBytes();
  malloc_trim(0);
  const long after = residentBytes();
  SV_LOG_DEBUG("Freed memory returned: %.1f MiB, %.1f MiB resident",
               static_cast<double>(before - after) / (1 << 20),
               static_cast<double>(after) / (1 << 20));
}

}  // namespace platform
