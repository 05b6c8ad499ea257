// A value shared between the search thread and the threads that report on it.
//
// Readers accept figures a moment apart from each other, so every access is relaxed: no lock and
// no fence on the search's hot path.
#pragma once
#include <atomic>

template <class T>
class TRelaxedAtomic {
 public:
  constexpr TRelaxedAtomic(T value = T()) noexcept : FValue(value) {}
  T Get() const noexcept { return FValue.load(std::memory_order_relaxed); }
  void Set(T value) noexcept { FValue.store(value, std::memory_order_relaxed); }
  // For a value with a single writer: a plain load and store, no locked instruction.
  void IncrementBySingleWriter() noexcept { Set(Get() + 1); }

 private:
  std::atomic<T> FValue;
};
