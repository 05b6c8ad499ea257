// Naming and prioritising the calling thread.
#pragma once
#include <string>

namespace platform {

// Registers the calling thread's name (cut to the 15 characters Linux keeps).
void SetCurrentThreadName(const std::string& name) noexcept;
// Best effort: a positive step asks for more priority, a negative one for less.
// Without the right to raise priority, nothing happens.
void SetCurrentThreadPriority(int step) noexcept;

}  // namespace platform
