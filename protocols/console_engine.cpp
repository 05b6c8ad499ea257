#include "protocols/console_engine.h"

#include "protocols/engine_console_commands.h"
#include "protocols/no_protocol_engine_output.h"
#include "shell/console.h"
#include "shell/output_info.h"

TConsoleEngine::TConsoleEngine() = default;

TConsoleEngine::~TConsoleEngine() { Destruct(); }

void TConsoleEngine::Initialize() {
  TCommandConsoleApplication::Initialize();
  // Protocol output flushes at the end of each block, not after every line.
  AutoFlushRedirectedOutput.store(false);
  FCommands->Delete(FCommands->FindByString("Exit"));
}

void TConsoleEngine::Finalize() {
  try {
    FProtocol.reset();
  } catch (...) {
    TCommandConsoleApplication::Finalize();
    throw;
  }
  TCommandConsoleApplication::Finalize();
}

void TConsoleEngine::AssignInternalEngine(TInternalEngine* engine) {
  FInternalEngine = engine;
  if (engine == nullptr) return;
  auto output = std::make_unique<TNoProtocolEngineOutput>();
  output->SetAnalysisInfo(&engine->AnalysisInfo());
  engine->SetOutput(std::move(output));
  auto addProtocolCommand = [this](std::unique_ptr<TProtocolCommand> command) {
    command->SetConsoleEngine(this);
    return FCommands->Add(std::move(command));
  };
  FUCICommand = addProtocolCommand(CreateUCICommand());
  FUSICommand = addProtocolCommand(CreateUSICommand());
  FXBoardCommand = addProtocolCommand(CreateXBoardCommand());
  for (std::unique_ptr<TCustomCommand>& command : CreateEngineConsoleCommands()) {
    AssignEngineToCommand(*command, engine);
    FCommands->Add(std::move(command));
  }
}

void TConsoleEngine::AssignProtocol(std::unique_ptr<TCommonProtocol> protocol) {
  if (!protocol || protocol.get() == FProtocol.get()) return;
  for (TCustomCommand* command : {FUCICommand, FUSICommand, FXBoardCommand})
    if (command != nullptr) FCommands->Disable(command);
  FProtocol = std::move(protocol);
  FProtocol->SetInternalEngine(FInternalEngine);
  FProtocol->Initialize();
  std::vector<std::unique_ptr<TCustomCommand>> commands = FProtocol->TakeNewCommands();
  FCommands->Add(commands);
}

TCustomCommand* TConsoleEngine::CommandForUnknownLine(const std::string& shortcut, const std::string& parameters) {
  return FProtocol != nullptr ? FProtocol->CommandForUnknownLine(shortcut, parameters) : nullptr;
}

void TConsoleEngine::HandleCommandError(TCustomCommand* command, const std::exception& error) {
  if (dynamic_cast<const EAbort*>(&error) != nullptr) return;
  std::string message = command != nullptr ? "Command " + command->Shortcut() + ": " + error.what() : error.what();
  if (FInternalEngine != nullptr && FInternalEngine->Output() != nullptr) {
    FInternalEngine->Output()->TellGUIError(message);
  } else {
    CommonError(message);
  }
}
