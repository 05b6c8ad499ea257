#include "platform/large_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

namespace platform {

namespace {
constexpr std::size_t HugePage = std::size_t{2} << 20;
constexpr std::size_t Page = 4096;
std::size_t RoundToPages(std::size_t bytes) noexcept { return (bytes + Page - 1) & ~(Page - 1); }
}  // namespace

void* AllocateLarge(std::size_t bytes) noexcept {
  if (bytes == 0 || bytes > SIZE_MAX / 2) return nullptr;
  bytes = RoundToPages(bytes);
  // Anonymous mappings come zeroed and are backed only where touched. Mapping a huge page more
  // and trimming both ends gives the alignment.
  const std::size_t padded = bytes + HugePage;
  if (padded < bytes) return nullptr;
  void* raw = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + HugePage - 1) & ~(HugePage - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t end = start + padded, used = aligned + bytes;
  if (end > used) munmap(reinterpret_cast<void*>(used), end - used);
  void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  // A request only: the system may decline and keep small pages.
  madvise(block, bytes, MADV_HUGEPAGE);
#endif
  return block;
}

void FreeLarge(void* block, std::size_t bytes) noexcept {
  if (block != nullptr) munmap(block, RoundToPages(bytes));
}

void ZeroLarge(void* block, std::size_t bytes) noexcept {
  if (block == nullptr || bytes == 0) return;
  // A private anonymous mapping reads as zero after MADV_DONTNEED; should the system refuse,
  // the zeroes are written.
  if (madvise(block, RoundToPages(bytes), MADV_DONTNEED) != 0) std::memset(block, 0, bytes);
}

bool BackLarge(void* start, std::size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
  return start != nullptr && madvise(start, RoundToPages(bytes), MADV_POPULATE_WRITE) == 0;
#else
  (void)start;
  (void)bytes;
  return false;
#endif
}

}  // namespace platform
