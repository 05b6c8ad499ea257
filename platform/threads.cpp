#include "platform/threads.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

void SetCurrentThreadName(const std::string& name) noexcept {
  std::string shortName = name.substr(0, 15);
  pthread_setname_np(pthread_self(), shortName.c_str());
}

bool SetCurrentThreadPriority(int step) noexcept {
  // Linux keeps a nice value per thread; the process id names the main thread. Lowering a nice
  // value needs a privilege (or RLIMIT_NICE) we may not have.
  const auto threadId = static_cast<id_t>(::syscall(SYS_gettid));
  errno = 0;
  const int normal = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
  if (errno != 0) return false;
  const int current = ::getpriority(PRIO_PROCESS, threadId);
  if (errno != 0) return false;
  const int wanted = std::clamp(normal - step, -20, 19);
  return current == wanted || ::setpriority(PRIO_PROCESS, threadId, wanted) == 0;
}

}  // namespace platform
