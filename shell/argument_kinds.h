// The kinds of argument: switch, text, file name, directory, number (with its set of allowed
// values), choice among captions and button; and the full-path rule that file and directory
// values follow.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "shell/custom_argument.h"

// A yes/no setting. Optional by construction, and its help shows neither "yes" nor "no" in the
// required column. Given without a value (on the command line) it becomes true.
class TSwitchArgument : public TCustomArgument {
 public:
  TSwitchArgument() { SetRequireCheck(rcOptional); }

  std::string GetValueSyntax() const override { return {}; }
  bool IsDefault() const override { return GetValue() == GetDefaultValue(); }
  void SetDefault() override { SetValue(GetDefaultValue()); }
  std::string GetRequired() const override { return {}; }
  std::string GetRequiredOrOptional() const override { return {}; }
  std::string GetValueAsString() override { return GetValue() ? "true" : "false"; }
  // "false"/"0" or ""/"true"/"1", letter case ignored; anything else is a parse error.
  void SetValueFromString(const std::string& AValue) override;

  bool GetValue() const noexcept { return FValue.load(std::memory_order_acquire); }
  void SetValue(bool value);
  bool GetDefaultValue() const noexcept { return FDefaultValue.load(std::memory_order_acquire); }
  void SetDefaultValue(bool value) noexcept { FDefaultValue.store(value, std::memory_order_release); }

 private:
  std::atomic<bool> FValue{false};
  std::atomic<bool> FDefaultValue{false};
};

// A free text. The value is replaced as a whole under a small guard, so a reader on another
// thread gets either the old or the new text.
class TStringArgument : public TCustomArgument {
 public:
  std::string GetValueSyntax() const override { return "<text>"; }
  bool IsDefault() const override;
  void SetDefault() override { SetValue(GetDefaultValue()); }
  std::string GetValueAsString() override { return GetValue(); }
  void SetValueFromString(const std::string& AValue) override { SetValue(AValue); }

  // Marks the argument used.
  std::string GetValue();
  void SetValue(const std::string& value);
  std::string GetDefaultValue() const;
  void SetDefaultValue(const std::string& value);

 private:
  mutable std::mutex FGuard;
  std::string FDefaultValue;
  std::string FValue;
};

// What file and directory values are resolved against: the folder the program started in (with
// a trailing separator), the home folder, and the environment as it was at start.
struct TPathBase {
  std::string Folder;
  std::string Home;
  std::vector<std::pair<std::string, std::string>> Environment;

  // The process's present folder, home and environment.
  static TPathBase Current();
};

// The base captured once when the program started.
const TPathBase& StartPathBase();

// Replaces every %NAME% by the variable's value (names compared without regard to ASCII case);
// an unknown or empty name is left as it is.
std::string ExpandEnvironmentNames(const std::string& text, const TPathBase& base);
// Full path of a typed name: empty gives the base folder; %NAME% is expanded; a leading "~/"
// becomes the home folder; an absolute path is normalised; anything else is taken relative to
// the base folder.
std::string FullPathName(const std::string& text, const TPathBase& base);

// A file name, stored as a full path. With FMustExists (the default) a missing file is reported
// after the value has been stored.
class TFileNameArgument : public TStringArgument {
 public:
  std::string GetValueSyntax() const override { return "<filename>"; }
  void SetValueFromString(const std::string& AValue) override;
  bool GetMustExists() const noexcept { return FMustExists; }
  void SetMustExists(bool value) noexcept { FMustExists = value; }

 private:
  bool FMustExists = true;
};

// A directory, stored as a full path with a trailing separator. With FMustExists (the default) a
// missing directory is reported after the value has been stored.
class TDirectoryArgument : public TStringArgument {
 public:
  std::string GetValueSyntax() const override { return "<directory>"; }
  void SetValueFromString(const std::string& AValue) override;
  bool GetMustExists() const noexcept { return FMustExists; }
  void SetMustExists(bool value) noexcept { FMustExists = value; }

 private:
  bool FMustExists = true;
};

// A set of allowed whole numbers, able to describe itself for help and messages.
class TNumericalSet {
 public:
  virtual ~TNumericalSet() = default;
  virtual bool Contains(std::int64_t value) const = 0;
  virtual std::string Description() const = 0;
};

// The numbers from FMinimalValue to FMaximalValue inclusive; the whole signed 64-bit range after
// construction. Described as "Interval [1..1,024]".
class TNumericalInterval : public TNumericalSet {
 public:
  bool Contains(std::int64_t value) const override { return GetMinimalValue() <= value && value <= GetMaximalValue(); }
  std::string Description() const override;

  std::int64_t GetMinimalValue() const noexcept { return FMinimalValue.load(std::memory_order_acquire); }
  void SetMinimalValue(std::int64_t value) noexcept { FMinimalValue.store(value, std::memory_order_release); }
  std::int64_t GetMaximalValue() const noexcept { return FMaximalValue.load(std::memory_order_acquire); }
  void SetMaximalValue(std::int64_t value) noexcept { FMaximalValue.store(value, std::memory_order_release); }

 private:
  std::atomic<std::int64_t> FMinimalValue{INT64_MIN};
  std::atomic<std::int64_t> FMaximalValue{INT64_MAX};
};

// A whole number; text must be an integer contained in the set. Without a set any integer is
// accepted. A rejected text leaves the value as it was.
class TNumericArgument : public TCustomArgument {
 public:
  explicit TNumericArgument(std::unique_ptr<TNumericalSet> set = nullptr) : FNumericalSet(std::move(set)) {}

  // "<" + the set's description + ">", or "<integer>" without a set.
  std::string GetValueSyntax() const override;
  bool IsDefault() const override { return FValue.load(std::memory_order_acquire) == GetDefaultValue(); }
  void SetDefault() override { SetValue(GetDefaultValue()); }
  std::string GetValueAsString() override { return std::to_string(GetValue()); }
  void SetValueFromString(const std::string& AValue) override;

  // Marks the argument used.
  std::int64_t GetValue() {
    MarkUsed();
    return FValue.load(std::memory_order_acquire);
  }
  void SetValue(std::int64_t value);
  std::int64_t GetDefaultValue() const noexcept { return FDefaultValue.load(std::memory_order_acquire); }
  void SetDefaultValue(std::int64_t value) noexcept { FDefaultValue.store(value, std::memory_order_release); }
  const TNumericalSet* GetNumericalSet() const noexcept { return FNumericalSet.get(); }
  void SetNumericalSet(std::unique_ptr<TNumericalSet> set) { FNumericalSet = std::move(set); }

 private:
  std::atomic<std::int64_t> FValue{0};
  std::unique_ptr<TNumericalSet> FNumericalSet;
  std::atomic<std::int64_t> FDefaultValue{0};
};

// A number within an interval that the argument owns; its owner sets minimum and maximum.
class TNumericalIntervalArgument : public TNumericArgument {
 public:
  TNumericalIntervalArgument();
  TNumericalInterval& GetNumericalInterval() noexcept { return *FInterval; }
  const TNumericalInterval& GetNumericalInterval() const noexcept { return *FInterval; }
  // The interval is this argument's set for good.
  void SetNumericalSet(std::unique_ptr<TNumericalSet>) = delete;

 private:
  TNumericalInterval* FInterval;  // owned through the base's set
};

// A choice among captions; the value is the chosen caption's index, -1 for none. Text picks the
// first caption equal to it regardless of ASCII letter case.
class TComboArgument : public TCustomArgument {
 public:
  // "[" + every caption followed by "|" + "]".
  std::string GetValueSyntax() const override;
  bool IsDefault() const override { return GetValue() == GetDefaultValue(); }
  void SetDefault() override { SetValue(GetDefaultValue()); }
  // The chosen caption, or "N/A" when none (or the index names no caption).
  std::string GetValueAsString() override { return GetCaption(GetValue()); }
  void SetValueFromString(const std::string& AValue) override;

  std::ptrdiff_t GetValue() const noexcept { return FValue.load(std::memory_order_acquire); }
  void SetValue(std::ptrdiff_t value);
  std::ptrdiff_t GetDefaultValue() const noexcept { return FDefaultValue.load(std::memory_order_acquire); }
  void SetDefaultValue(std::ptrdiff_t value) noexcept { FDefaultValue.store(value, std::memory_order_release); }

  void AddCaption(const std::string& text);
  void SetCaptions(const std::vector<std::string>& captions);
  std::vector<std::string> GetCaptions() const;
  // The caption at an index (the value or the default), or "N/A" when the index names none.
  std::string GetCaption(std::ptrdiff_t index) const;

 private:
  mutable std::mutex FGuard;  // guards FCaptions
  std::vector<std::string> FCaptions;
  std::atomic<std::ptrdiff_t> FValue{-1};
  std::atomic<std::ptrdiff_t> FDefaultValue{0};
};

// An action without a value: setting it from any text is a press, which calls the change handler.
class TButtonArgument : public TCustomArgument {
 public:
  std::string GetValueSyntax() const override { return {}; }
  bool IsDefault() const override { return true; }
  void SetDefault() override {}
  std::string GetValueAsString() override { return {}; }
  void SetValueFromString(const std::string&) override { Press(); }
  void Press() { Changed(); }
};
