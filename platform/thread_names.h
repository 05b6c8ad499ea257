// Reading thread names back, and naming a thread other than the calling one.
#pragma once
#include <string>
#include <thread>

namespace platform {

// The name the system keeps for the calling thread (at most 15 characters).
std::string CurrentThreadName();
// Names another live thread of this process (cut to 15 characters). The caller must make sure
// the thread has not been joined yet.
void SetThreadName(std::thread::native_handle_type thread, const std::string& name) noexcept;

}  // namespace platform
