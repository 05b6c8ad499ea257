// The keep-awake request: asks the system not to sleep while the engine works.
//
// The request is counted: every search or perft that starts acquires it once, the end of every
// search releases it once, and the system request is held exactly while the count is above zero.
// A Linux desktop has no per-process request of this kind that a console program can rely on, so
// the engine's request only counts (TKeepAwakeRequest); the pairing is what the engine needs.
#pragma once
#include <cstddef>
#include <mutex>
#include <string>

enum class TPowerRequestType {
  PowerRequestDisplayRequired,
  PowerRequestSystemRequired,
  PowerRequestAwayModeRequired,
  PowerRequestExecutionRequired
};

class TCustomPowerRequest {
 public:
  virtual ~TCustomPowerRequest() = default;
  virtual void Increment() {}
  virtual void Decrement() {}

  const std::string& Title() const noexcept { return FTitle; }
  void SetTitle(const std::string& value) { FTitle = value; }
  TPowerRequestType RequestType() const noexcept { return FRequestType; }
  void SetRequestType(TPowerRequestType value) noexcept { FRequestType = value; }

 private:
  std::string FTitle = "?";
  TPowerRequestType FRequestType = TPowerRequestType::PowerRequestDisplayRequired;
};

// The counted request. The thread that starts the engine increments it and the search thread
// decrements it, so the count changes under a small lock.
class TKeepAwakeRequest : public TCustomPowerRequest {
 public:
  void Increment() override;
  // Raises "Can not decrement request which hasn't been incremented." when the count is 0.
  void Decrement() override;
  std::size_t Count() const;

 private:
  mutable std::mutex FLock;
  std::size_t FCount = 0;
};
