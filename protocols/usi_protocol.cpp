#include "protocols/usi_protocol.h"

#include <algorithm>
#include <utility>

#include "core/generic_position.h"
#include "protocols/console_engine.h"
#include "support/exceptions.h"

std::string UsiScoreToStr(std::int16_t score, TScoreBound bound) {
  const int s = score;
  // Everything but a mate reads as in UCI.
  if (s == -32768 || s == -32767 || s == 32767 || (s >= -32000 && s <= 32000)) return UciScoreToStr(score, bound);
  std::string text = s < 0 ? "mate -" + std::to_string(s + 32767) : "mate " + std::to_string(32767 - s);
  if (bound == TScoreBound::sbLower) text += " lowerbound";
  if (bound == TScoreBound::sbUpper) text += " upperbound";
  return text;
}

namespace {

// USI's own names for the options it knows (the interface shows them in its own dialogs); every
// other option loses its blanks.
void RemoveBlanks(TCustomArgument& option) {
  static constexpr std::pair<const char*, const char*> ProtocolNames[] = {{"Hash", "USI_Hash"},
                                                                          {"Ponder", "USI_Ponder"}};
  std::string name = option.GetShortcut();
  for (const auto& [engineName, usiName] : ProtocolNames)
    if (name == engineName) name = usiName;
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  option.SetShortcut(name);
}

}  // namespace

void TUSIProtocol::Initialize() {
  // Steps 1 and 2.
  RemoveBlanks(*FShowCurrentMoveArgument);
  RemoveBlanks(*FShowSelectiveDepthArgument);
  TArguments& options = FInternalEngine->Options();
  // Chess960 is no game of shogi's interface: its switch is not offered there.
  if (TCustomArgument* chess960 = options.FindByString("UCI_Chess960")) options.Remove(chess960);
  for (std::size_t i = 0; i < options.GetDefinedCount(); ++i) RemoveBlanks(*options.Get(i));
  // Step 3.
  TUCIProtocol::Initialize();
  // Step 4. The table receives the commands after Initialize, so it knows only the new name.
  NewGameCommand->SetShortcut("usinewgame");
}

TUSICommand::TUSICommand() : TProtocolCommand("TUSICommand") {
  SetDescription("Use the USI (universal shogi interface).");
}

void TUSICommand::ExecuteNoParam() {
  TInternalEngine* engine = FConsoleEngine != nullptr ? FConsoleEngine->InternalEngine() : nullptr;
  if (engine == nullptr) throw EInvalidOperation("No engine is attached.");
  // Step 1.
  auto output = std::make_unique<TUSIEngineOutput>();
  output->SetAnalysisInfo(&engine->AnalysisInfo());
  engine->SetOutput(std::move(output));
  // Step 2.
  FConsoleEngine->AssignProtocol(std::make_unique<TUSIProtocol>());
  // Step 3. Nothing happens while no "shogi" is registered.
  engine->SetGameVariant(GameVariants().FindByName("shogi"));
}

std::unique_ptr<TProtocolCommand> CreateUSICommand() { return std::make_unique<TUSICommand>(); }
