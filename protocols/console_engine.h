// The engine program's application: the command console plus the engine, the protocol, the
// protocol-selection commands and the engine console commands.
#pragma once
#include <memory>

#include "shell/application.h"

class TInternalEngine;
class TCommonProtocol;

class TConsoleEngine : public TCommandConsoleApplication {
 public:
  TConsoleEngine();
  ~TConsoleEngine() override;

  // Attaches the engine (owned by the entry); registers the engine and protocol-choosing
  // commands once they exist.
  void AssignInternalEngine(TInternalEngine* engine);
  TInternalEngine* InternalEngine() const noexcept { return FInternalEngine; }
  void HandleInputText(const std::string& text) override;

 protected:
  void Initialize() override;
  void Finalize() override;
  void HandleCommandError(TCustomCommand* command, const std::exception& error) override;

 private:
  TInternalEngine* FInternalEngine = nullptr;
  std::unique_ptr<TCommonProtocol> FProtocol;
};
