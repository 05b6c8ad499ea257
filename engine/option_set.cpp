/*
 * Builds engine options and wires their change handlers. The typed declaration methods go through
 * Register, which creates the option, fills in the common settings and stores it, and they then
 * add what their kind needs. Options that take a default receive it before the handler is
 * attached. The returned reference lets the caller keep the option and read it later.
 */
#include "engine/option_set.h"

#include <utility>

namespace {

// The handler after the option's own settings, so that setting its default runs none.
void Handle(TCustomArgument& option, std::function<void()> onChange) {
  // An empty handler leaves the option without one. The wrapper drops the option argument, so a
  // handler that needs the new value must get at the option itself.
  if (onChange) option.SetOnChange([onChange = std::move(onChange)](TCustomArgument&) { onChange(); });
}

}  // namespace

template <class TOption>
TOption& TOptionSet::Register(const char* name, const char* description) {
  auto option = std::make_unique<TOption>();
  option->SetShortcut(name);
  option->SetDescription(description);
  option->SetRequireCheck(rcOptional);
  // The option lives on the heap, so this reference and the pointer in FAll stay valid when the
  // unique_ptr moves or the vectors grow.
  TOption& declared = *option;
  // This must come before the move below, after which option.get() would be null.
  FAll.push_back(option.get());
  FOwned.push_back(std::move(option));
  return declared;
}

TComboArgument& TOptionSet::Choice(const char* name, const char* description, const std::vector<std::string>& captions,
                                   std::ptrdiff_t value, std::function<void()> onChange) {
  TComboArgument& option = Register<TComboArgument>(name, description);
  option.SetCaptions(captions);
  option.SetDefaultValue(value);
  option.SetDefault();
  Handle(option, std::move(onChange));
  return option;
}

TNumericalIntervalArgument& TOptionSet::Number(const char* name, const char* description, std::int64_t minimum,
                                               std::int64_t maximum, std::int64_t value,
                                               std::function<void()> onChange) {
  TNumericalIntervalArgument& option = Register<TNumericalIntervalArgument>(name, description);
  option.GetNumericalInterval().SetMinimalValue(minimum);
  option.GetNumericalInterval().SetMaximalValue(maximum);
  option.SetDefaultValue(value);
  option.SetDefault();
  Handle(option, std::move(onChange));
  return option;
}

TSwitchArgument& TOptionSet::Switch(const char* name, const char* description, bool value,
                                    std::function<void()> onChange) {
  TSwitchArgument& option = Register<TSwitchArgument>(name, description);
  option.SetDefaultValue(value);
  option.SetDefault();
  Handle(option, std::move(onChange));
  return option;
}

TButtonArgument& TOptionSet::Button(const char* name, const char* description, std::function<void()> onPress) {
  TButtonArgument& option = Register<TButtonArgument>(name, description);
  // A press arrives through the same change hook as a new value; no default is set for a button.
  Handle(option, std::move(onPress));
  return option;
}

TStringArgument& TOptionSet::Text(const char* name, const char* description, std::function<void()> onChange) {
  TStringArgument& option = Register<TStringArgument>(name, description);
  Handle(option, std::move(onChange));
  return option;
}
