// The base of every named, typed setting: command-line arguments and the engine options that a
// chess interface sees and changes.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Equality of two texts ignoring the letter case of ASCII letters (how names and captions compare).
bool SameTextAscii(const std::string& a, const std::string& b) noexcept;

enum TRequireCheck : std::uint8_t { rcRequired, rcOptional, rcDisabled };

// One setting. It knows its name (shortcut), description, whether it is required, whether it was
// given (FExists), whether the program has read it (FUsed), its value and default, the syntax shown
// in help, and how to take its value from text and give it back as text. A change of value calls
// FOnChange on the thread that made the change.
//
// Threads: the command thread writes values while engine threads read them, so each kind keeps its
// value atomic or behind a small guard; FExists and FUsed are atomic because readers mark the
// argument used. Name, description, requirements and the handler are set while the owner builds
// its table, before other threads look at it.
class TCustomArgument {
 public:
  using TNotifyEvent = std::function<void(TCustomArgument& sender)>;

  TCustomArgument() = default;
  virtual ~TCustomArgument() = default;
  TCustomArgument(const TCustomArgument&) = delete;
  TCustomArgument& operator=(const TCustomArgument&) = delete;

  // The placeholder shown after the name in help ("<text>", "[Off|On|]", or empty).
  virtual std::string GetValueSyntax() const = 0;
  virtual bool IsDefault() const = 0;
  virtual void SetDefault() = 0;
  // A help paragraph: syntax, description, whether required, and the arguments it requires.
  virtual std::string Preview() const;
  // "yes", "no" or empty for rcRequired, rcOptional, rcDisabled.
  virtual std::string GetRequired() const;
  // "required", "optional" or empty in the same way.
  virtual std::string GetRequiredOrOptional() const;
  virtual std::string GetValueAsString() = 0;
  virtual void SetValueFromString(const std::string& AValue) = 0;

  // Marks the argument used and tells whether it was given.
  bool GetExists();
  bool GetExistsNoUsed() const noexcept { return FExists.load(std::memory_order_acquire); }
  void SetExists(bool value) noexcept { FExists.store(value, std::memory_order_release); }
  bool GetUsed() const noexcept { return FUsed.load(std::memory_order_acquire); }
  void SetUsed(bool value) noexcept { FUsed.store(value, std::memory_order_release); }
  // Not given although required.
  bool GetRequiredNotFound() const noexcept { return !GetExistsNoUsed() && FRequireCheck == rcRequired; }

  // When this argument is given, `other` must be given too (not owned).
  void Require(TCustomArgument* other) { FRequires.push_back(other); }
  const std::vector<TCustomArgument*>& GetRequires() const noexcept { return FRequires; }
  // One line per required argument that was not given, while this one was; empty when all is well.
  std::string Check() const;

  // "-" + shortcut, then a blank and the syntax when there is one.
  std::string GetArgumentShortcutAndSyntax() const;
  // Empty without requirements, else a line feed and "  requires: " with each quoted shortcut + ";".
  std::string GetRequireList() const;

  const std::string& GetDescription() const noexcept { return FDescription; }
  void SetDescription(const std::string& value) { FDescription = value; }
  const std::string& GetShortcut() const noexcept { return FShortcut; }
  void SetShortcut(const std::string& value) { FShortcut = value; }
  TRequireCheck GetRequireCheck() const noexcept { return FRequireCheck; }
  void SetRequireCheck(TRequireCheck value) noexcept { FRequireCheck = value; }
  const TNotifyEvent& GetOnChange() const noexcept { return FOnChange; }
  void SetOnChange(TNotifyEvent value) { FOnChange = std::move(value); }

 protected:
  // Calls the change handler when there is one.
  void Changed();
  // Marks the argument used; cheap when it already is, because engine threads read values often.
  void MarkUsed() noexcept {
    if (!FUsed.load(std::memory_order_relaxed)) FUsed.store(true, std::memory_order_release);
  }

 private:
  TNotifyEvent FOnChange;
  std::vector<TCustomArgument*> FRequires;
  std::string FDescription = "???";
  std::atomic<bool> FUsed{false};
  std::atomic<bool> FExists{false};
  std::string FShortcut;
  TRequireCheck FRequireCheck = rcRequired;

  // Each required shortcut in double quotation marks followed by ";".
  std::string QuotedRequires() const;
};
