#include "protocols/console_engine.h"

#include "shell/console.h"
#include "shell/output_info.h"

// Until the protocols exist the protocol object is only a seam.
class TCommonProtocol {
 public:
  virtual ~TCommonProtocol() = default;
  // Offered input that failed as a command; true when the protocol took it.
  virtual bool UnknownCommand(const std::string&) { return false; }
};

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

void TConsoleEngine::AssignInternalEngine(TInternalEngine* engine) { FInternalEngine = engine; }

void TConsoleEngine::HandleInputText(const std::string& text) {
  try {
    TCommandConsoleApplication::HandleInputText(text);
  } catch (const std::exception&) {
    if (FProtocol == nullptr || !FProtocol->UnknownCommand(text)) throw;
  }
}

void TConsoleEngine::HandleCommandError(TCustomCommand* command, const std::exception& error) {
  if (dynamic_cast<const EAbort*>(&error) != nullptr) return;
  std::string message = command != nullptr ? "Command " + command->Shortcut() + ": " + error.what() : error.what();
  CommonError(message);
}
