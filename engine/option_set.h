// A set of an engine's own options, each declared once by one call below with its name, kind,
// default, range, description and change handler: the set owns the options and lists them in the
// order of their declarations, for the engine's option table (which the UCI option lines, the
// WinBoard feature list and setoption all read).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/argument_kinds.h"

class TOptionSet {
 public:
  TOptionSet() = default;
  TOptionSet(const TOptionSet&) = delete;
  TOptionSet& operator=(const TOptionSet&) = delete;

  // Every option of the set, in the order of their declarations.
  const std::vector<TCustomArgument*>& All() const noexcept { return FAll; }

  // The declarations: an option of the kind, never required, at its default; the handler (if any)
  // runs after every change.
  TComboArgument& Choice(const char* name, const char* description, const std::vector<std::string>& captions,
                         std::ptrdiff_t value, std::function<void()> onChange = {});
  TNumericalIntervalArgument& Number(const char* name, const char* description, std::int64_t minimum,
                                     std::int64_t maximum, std::int64_t value, std::function<void()> onChange = {});
  TSwitchArgument& Switch(const char* name, const char* description, bool value, std::function<void()> onChange = {});
  TButtonArgument& Button(const char* name, const char* description, std::function<void()> onPress);
  TStringArgument& Text(const char* name, const char* description, std::function<void()> onChange = {});

 private:
  template <class TOption>
  TOption& Register(const char* name, const char* description);

  std::vector<std::unique_ptr<TCustomArgument>> FOwned;
  std::vector<TCustomArgument*> FAll;
};
