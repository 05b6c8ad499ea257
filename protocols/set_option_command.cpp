/*
 * Applies an option by looking its name up in the engine's table and handing it the value as text;
 * the command's method only supplies its own engine to the shared function.
 */
#include "protocols/set_option_command.h"

#include "engine/internal_engine.h"
#include "shell/log.h"
#include "support/exceptions.h"

void TCommonSetOptionCommand::ApplyOption(const std::string& name, const std::string& value) {
  ApplyEngineOption(*FInternalEngine, name, value);
}

void ApplyEngineOption(TCommonEngine& engine, const std::string& name, const std::string& value) {
  TCustomArgument* option = engine.Options().FindByString(name);
  if (option == nullptr) {
    if (name == "NalimovCache" || name == "NalimovPath") return;
    throw EConvertError("Option '" + name + "' not found.");
  }
  // Logged before the value is read, so a value the option rejects is in the log as well.
  if (GlobalLogs(TMessageLevel::mlInformation))
    GlobalLog("setoption " + name + "=" + value, TMessageLevel::mlInformation);
  option->SetValueFromString(value);
}
