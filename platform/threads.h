// Naming and prioritising the calling thread.
#pragma once
#include <string>

namespace platform {

// Registers the calling thread's name (cut to the 15 characters Linux keeps).
void SetCurrentThreadName(const std::string& name) noexcept;
// Sets the calling thread's priority `step` steps away from the process's normal one (the main
// thread's nice value; a positive step asks for more priority). A thread created by another
// inherits its creator's priority on Linux, so step 0 brings it back to normal. Returns false,
// changing nothing, when the system refuses: raising priority needs a right we may not have.
bool SetCurrentThreadPriority(int step) noexcept;

}  // namespace platform
