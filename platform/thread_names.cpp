/*
 * Reads and sets thread names within Linux's limit of 16 bytes, terminator included.
 */
#include "platform/thread_names.h"

#include <pthread.h>

namespace platform {

std::string CurrentThreadName() {
  char name[16] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return {};
  return name;
}

void SetThreadName(std::thread::native_handle_type thread, const std::string& name) noexcept {
  // A longer name would be refused, not cut.
  std::string shortName = name.substr(0, 15);
  pthread_setname_np(thread, shortName.c_str());
}

}  // namespace platform
