#include "platform/threads.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

void SetCurrentThreadName(const std::string& name) noexcept {
  std::string shortName = name.substr(0, 15);
  pthread_setname_np(pthread_self(), shortName.c_str());
}

void SetCurrentThreadPriority(int step) noexcept {
  // Linux keeps a nice value per thread; lowering it needs a privilege we may not have.
  pid_t threadId = static_cast<pid_t>(::syscall(SYS_gettid));
  errno = 0;
  int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
  if (errno != 0) return;
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice - step);
}

}  // namespace platform
