// The process-wide counters of the program's own file reads and writes (log, configuration
// files, startup file, book). Any thread may count; the statistics load and save them.
#pragma once
#include <atomic>
#include <cstdint>

// A plain copy of the four totals. Get fills it by position, so the field order must match the
// order there.
struct TFileStatistics {
  std::uint64_t ReadCount = 0;
  std::uint64_t WriteCount = 0;
  std::uint64_t ReadBytes = 0;
  std::uint64_t WriteBytes = 0;
};

// Each counter is atomic, the group is not: a Get during CountRead may see the new count with the
// old bytes.
class TGlobalFileStatistics {
 public:
  void CountRead(std::uint64_t bytes) noexcept {
    // Atomic addition loses no concurrent count; relaxed order is enough because no other data
    // depends on these values.
    FReadCount.fetch_add(1, std::memory_order_relaxed);
    FReadBytes.fetch_add(bytes, std::memory_order_relaxed);
  }
  void CountWrite(std::uint64_t bytes) noexcept {
    FWriteCount.fetch_add(1, std::memory_order_relaxed);
    FWriteBytes.fetch_add(bytes, std::memory_order_relaxed);
  }
  TFileStatistics Get() const noexcept {
    return {FReadCount.load(std::memory_order_relaxed), FWriteCount.load(std::memory_order_relaxed),
            FReadBytes.load(std::memory_order_relaxed), FWriteBytes.load(std::memory_order_relaxed)};
  }
  // Replaces the totals instead of adding to them, so whatever was counted before is dropped.
  void Set(const TFileStatistics& value) noexcept {
    FReadCount.store(value.ReadCount, std::memory_order_relaxed);
    FWriteCount.store(value.WriteCount, std::memory_order_relaxed);
    FReadBytes.store(value.ReadBytes, std::memory_order_relaxed);
    FWriteBytes.store(value.WriteBytes, std::memory_order_relaxed);
  }

 private:
  std::atomic<std::uint64_t> FReadCount{0};
  std::atomic<std::uint64_t> FWriteCount{0};
  std::atomic<std::uint64_t> FReadBytes{0};
  std::atomic<std::uint64_t> FWriteBytes{0};
};

// As an inline variable this is one object shared by all files that include the header.
inline TGlobalFileStatistics GlobalFileStatistics;
