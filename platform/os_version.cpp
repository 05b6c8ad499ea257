/*
 * Asks the kernel through uname on every call and joins four of its fields.
 */
#include "platform/os_version.h"

#include <sys/utsname.h>

namespace platform {

std::string OperatingSystemVersion() {
  utsname names{};
  if (::uname(&names) != 0) return "Unknown";
  return std::string(names.sysname) + " " + names.release + " " + names.version + " " + names.machine;
}

}  // namespace platform
