#include "platform/freed_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

long residentBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  long pages = 0, resident = 0;
  EXPECT_EQ(std::fscanf(statm, "%ld %ld", &pages, &resident), 2);
  std::fclose(statm);
  return resident * sysconf(_SC_PAGESIZE);
}

// What a decoder thread does while a file opens: many small blocks, written,
// then freed, but for one made last that lives on (as a playback's buffers
// do), so the allocator cannot simply shrink the thread's arena from its
// end. Returns that block.
char* burstOnAThread(std::size_t blocks, std::size_t blockBytes) {
  char* last = nullptr;
  std::thread([&] {
    std::vector<char*> freed;
    for (std::size_t i = 0; i < blocks; ++i) {
      freed.push_back(new char[blockBytes]);
      std::memset(freed.back(), 1, blockBytes);
    }
    last = new char[blockBytes];
    for (char* block : freed) delete[] block;
  }).join();
  return last;
}

}  // namespace

TEST(FreedMemory, WhatAnotherThreadFreedLeavesTheProcess) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator keeps freed memory by design";
#endif
  constexpr long kBurst = 48L << 20;
  char* last = burstOnAThread(kBurst / 16384, 16384);
  const long before = residentBytes();
  platform::releaseFreedMemory();
  EXPECT_GT(before - residentBytes(), kBurst / 2)
      << "resident before: " << (before >> 20) << " MiB";
  delete[] last;
}
