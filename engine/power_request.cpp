/*
 * Keeps the count of keep-awake holds, each change and read under one mutex.
 */
#include "engine/power_request.h"

#include "support/exceptions.h"

void TKeepAwakeRequest::Increment() {
  std::lock_guard lock(FLock);
  ++FCount;
}

void TKeepAwakeRequest::Decrement() {
  std::lock_guard lock(FLock);
  // Tested before the subtraction: the count is unsigned, and 0 less 1 would wrap to its largest
  // value.
  if (FCount == 0) throw EInvalidOperation("Can not decrement request which hasn't been incremented.");
  --FCount;
}

std::size_t TKeepAwakeRequest::Count() const {
  std::lock_guard lock(FLock);
  return FCount;
}
