/*
 * Turns termination signals into handler calls on a dedicated thread. The signals stay blocked,
 * and the thread reads them from a signalfd while also polling an eventfd that tells it to stop.
 * One process-wide watcher holds the descriptors and the thread, and its mutex serialises
 * installing and removing. EndAsSignalled works without the watcher.
 */
#include "platform/signals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace platform {
namespace {

struct SignalWatcher {
  std::mutex mutex;
  std::thread thread;
  // -1 means not open, so removal can run before the first installation or twice in a row.
  int signalFd = -1;
  int stopFd = -1;
  sigset_t watched{};
};

SignalWatcher& Watcher() {
  static SignalWatcher watcher;
  return watcher;
}

sigset_t ConsoleSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signalNumber : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&signals, signalNumber);
  return signals;
}

ConsoleEvent EventOf(int signalNumber) {
  switch (signalNumber) {
    case SIGINT: return ConsoleEvent::CtrlC;
    case SIGQUIT: return ConsoleEvent::CtrlBreak;
    case SIGHUP: return ConsoleEvent::Close;
    case SIGTERM: return ConsoleEvent::Shutdown;
    default: return ConsoleEvent::Unknown;
  }
}

// Logoff and Unknown have no signal of their own and end as SIGTERM, as Shutdown does.
int SignalOf(ConsoleEvent event) {
  switch (event) {
    case ConsoleEvent::CtrlC: return SIGINT;
    case ConsoleEvent::CtrlBreak: return SIGQUIT;
    case ConsoleEvent::Close: return SIGHUP;
    default: return SIGTERM;
  }
}

}  // namespace

void BlockConsoleSignals() {
  const sigset_t signals = ConsoleSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // An interface that closes its end of the pipe must not kill the program in mid-write: the
  // write fails, and the end of the input ends the program in order.
  ::signal(SIGPIPE, SIG_IGN);
}

void InstallConsoleControlHandler(std::function<void(ConsoleEvent)> handler) {
  // Must precede the lock below: it takes the same non-recursive mutex.
  RemoveConsoleControlHandler();
  BlockConsoleSignals();
  SignalWatcher& watcher = Watcher();
  std::lock_guard lock(watcher.mutex);
  watcher.watched = ConsoleSignals();
  watcher.signalFd = ::signalfd(-1, &watcher.watched, SFD_CLOEXEC);
  watcher.stopFd = ::eventfd(0, EFD_CLOEXEC);
  if (watcher.signalFd < 0 || watcher.stopFd < 0) return;
  // The loop uses copies of the descriptors and does not take the mutex itself, so removal can
  // join it while holding the lock.
  watcher.thread = std::thread([signalFd = watcher.signalFd, stopFd = watcher.stopFd, handler = std::move(handler)] {
    pthread_setname_np(pthread_self(), "Signals");
    for (;;) {
      pollfd fds[2] = {{signalFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Stop is checked first, so a signal arriving together with it is left unread and stays
      // pending.
      if (fds[1].revents != 0) return;
      signalfd_siginfo info{};
      if (::read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info) && handler)
        handler(EventOf(static_cast<int>(info.ssi_signo)));
    }
  });
}

void RemoveConsoleControlHandler() {
  SignalWatcher& watcher = Watcher();
  std::lock_guard lock(watcher.mutex);
  if (watcher.thread.joinable()) {
    std::uint64_t one = 1;
    (void)!::write(watcher.stopFd, &one, sizeof one);
    watcher.thread.join();
  }
  // Closed only after the join, since the loop polls these same descriptors.
  for (int* fd : {&watcher.signalFd, &watcher.stopFd}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  sigemptyset(&watcher.watched);
}

void EndAsSignalled(ConsoleEvent event) {
  const int signalNumber = SignalOf(event);
  ::signal(signalNumber, SIG_DFL);
  // Only this thread's mask is opened, which suffices because raise signals the calling thread.
  // CtrlC gives SIGINT, 2, so a shell reports 128 + 2 = 130.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signalNumber);
  // The default action of the four signals ends the process; should it not, the status says it.
  std::_Exit(128 + signalNumber);
}

}  // namespace platform
