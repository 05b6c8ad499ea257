/*
 * Records each protocol command twice, as a raw pointer that stays listed and as an owning one
 * awaiting TakeNewCommands, and words command errors.
 */
#include "protocols/common_protocol.h"

TCustomCommand* TCommonProtocol::AddCommand(std::unique_ptr<TCustomCommand> command) {
  AssignEngineToCommand(*command, FInternalEngine);
  TCustomCommand* added = command.get();
  FCommands.push_back(added);
  FNewCommands.push_back(std::move(command));
  return added;
}

std::string CommandErrorText(const TCustomCommand* command, const std::string& message) {
  return command != nullptr ? "Command " + command->Shortcut() + ": " + message : message;
}
