/*
 * Runs the engine's command console, or the search benchmark when the bench switch is set.
 * AssignInternalEngine must come before AssignProtocol: it gives the engine a plain console output
 * and adds the protocol-choosing and engine commands to the table. AssignProtocol then disables
 * the choosing commands and adds the protocol's own. From then on a line that names no command is
 * offered to the protocol, and command errors go to whichever output the engine has at that
 * moment.
 */
#include "protocols/console_engine.h"

#include "engine/search_bench.h"
#include "protocols/engine_console_commands.h"
#include "protocols/no_protocol_engine_output.h"
#include "shell/arguments.h"
#include "shell/console.h"
#include "shell/output_info.h"
#include "support/exceptions.h"

TConsoleEngine::TConsoleEngine() = default;

TConsoleEngine::~TConsoleEngine() { Destruct(); }

void TConsoleEngine::AddArguments() {
  TCommandConsoleApplication::AddArguments();
  FBenchArgument = std::make_unique<TSwitchArgument>();
  FBenchArgument->SetShortcut("bench");
  FBenchArgument->SetDescription("Run the search benchmark, print its node count, then end.");
  Arguments()->Add(FBenchArgument.get());
}

void TConsoleEngine::Initialize() {
  TCommandConsoleApplication::Initialize();
  // Protocol output flushes at the end of each block, not after every line.
  AutoFlushRedirectedOutput.store(false);
  FCommands->Delete(FCommands->FindByString("Exit"));
}

// The base's Finalize runs on both paths, so a throw while releasing the protocol or the switch
// cannot skip it.
void TConsoleEngine::Finalize() {
  try {
    FProtocol.reset();
    FBenchArgument.reset();
  } catch (...) {
    TCommandConsoleApplication::Finalize();
    throw;
  }
  TCommandConsoleApplication::Finalize();
}

void TConsoleEngine::DoRun() {
  if (FBenchArgument->GetExists() && FBenchArgument->GetValue()) {
    RunBench();
  } else {
    TCommandConsoleApplication::DoRun();
  }
}

void TConsoleEngine::RunBench() {
  // The leading :: selects the free function; without it the name would find this member, which
  // takes no arguments.
  const TBenchTotal total = ::RunBench(BenchPositions(), StrongBenchDepth, true, 1,
                                       [this](std::size_t number, const TSearchRigResult& result) {
                                         TConsole::WriteLine(BenchLine(number, result));
                                         // Initialize turned automatic flushing of redirected
                                         // output off, so each position's line is flushed by hand
                                         // to reach a pipe at once.
                                         TConsole::Flush();
                                         return !Terminated();
                                       });
  if (!total.Complete) throw EInvalidOperation("The benchmark was stopped before its end.");
  TConsole::WriteLine(std::to_string(total.Nodes) + " nodes " + std::to_string(total.NodesPerSecond()) + " nps");
  TConsole::Flush();
}

void TConsoleEngine::AssignInternalEngine(TInternalEngine* engine) {
  FInternalEngine = engine;
  // Null just clears the pointer: no output is made and no command is registered.
  if (engine == nullptr) return;
  auto output = std::make_unique<TNoProtocolEngineOutput>();
  output->SetAnalysisInfo(&engine->AnalysisInfo());
  engine->SetOutput(std::move(output));
  // The table takes ownership; the raw pointers kept here let AssignProtocol disable the commands
  // later.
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
  // The engine must be set before Initialize, because AddCommand hands the current engine pointer
  // to each command as it is added.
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
  const std::string message = CommandErrorText(command, error.what());
  if (FInternalEngine != nullptr && FInternalEngine->Output() != nullptr) {
    FInternalEngine->Output()->TellGUIError(message);
  } else {
    CommonError(message);
  }
}
