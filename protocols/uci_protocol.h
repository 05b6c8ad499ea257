// The UCI protocol: the command "uci" that chooses it, the protocol object with its display
// options ("Show Current Move", "Show Selective Depth", "UCI_ShowWDL"), and the simple UCI
// commands (isready, setoption, register, ucinewgame, stop, ponderhit). "position" and "go" live
// in position_go_commands.h; the lines the engine prints under UCI in uci_engine_output.h.
//
// "uci" installs the UCI output and the protocol; the protocol's Initialize adds its options and
// commands and sends the identification block: "id name", "id author", one "option" line per
// engine option in table order, and "uciok".
#pragma once
#include <memory>
#include <string>

#include "protocols/common_protocol.h"
#include "protocols/set_option_command.h"
#include "protocols/uci_engine_output.h"

class TGameVariants;

class TUCIProtocol : public TCommonProtocol {
 public:
  TUCIProtocol();
  ~TUCIProtocol() override;

  void Initialize() override;

  TComboArgument& ShowCurrentMoveArgument() noexcept { return *FShowCurrentMoveArgument; }
  TComboArgument& ShowSelectiveDepthArgument() noexcept { return *FShowSelectiveDepthArgument; }
  TSwitchArgument& ShowWdlArgument() noexcept { return *FShowWdlArgument; }
  TCustomCommand* GetNewGameCommand() const noexcept { return NewGameCommand; }

 protected:
  // The engine's output when it is the UCI one (the display options act on it); else null.
  TUCIEngineOutput* UCIOutput() const;

  std::unique_ptr<TComboArgument> FShowCurrentMoveArgument;
  std::unique_ptr<TComboArgument> FShowSelectiveDepthArgument;
  // "UCI_ShowWDL": win, draw and loss chances beside each score. A UCI option only (USI leaves it
  // out: OffersWdl false).
  std::unique_ptr<TSwitchArgument> FShowWdlArgument;
  bool OffersWdl = true;
  // The last line of the identification block.
  std::string InitializationReply = "uciok";
  // Kept so that USI can rename it; owned by the command table.
  TCustomCommand* NewGameCommand = nullptr;

 private:
  void SendIdentification();
};

// One "option" line for an engine option, inside an open block:
//   switch   option name N type check default false|true
//   number   option name N type spin default D min A max B
//   text     option name N type string default D
//   choice   option name N type combo default C var C1 var C2 ...
//   button   option name N type button
// Any other kind raises ENotImplemented "Argument." after " default ".
void WriteOptionLine(TEngineOutput& output, TCustomArgument& option);

// "uci": the variant options (only when variants are registered), the UCI output, the protocol.
class TUCICommand : public TProtocolCommand {
 public:
  TUCICommand();
  ~TUCICommand() override;
  void ExecuteNoParam() override;

  // The registry the variant options are made from; the process-wide one by default.
  void SetGameVariants(TGameVariants* variants) noexcept { FGameVariants = variants; }
  TComboArgument* UCIVariant() const noexcept { return FUCI_Variant.get(); }
  TSwitchArgument* UCIChess960() const noexcept { return FUCI_Chess960.get(); }
  // The engine's own switch (its book is left aside while it is on), which the protocol's analyze
  // mode follows once the variant options are made.
  TSwitchArgument* UCIAnalyseMode() const noexcept { return FUCI_AnalyseMode; }
  TStringArgument* UCIOpponent() const noexcept { return FUCI_Opponent.get(); }

 private:
  // Step 1 of "uci": "UCI_Variant", "UCI_Chess960" (when "chess960" is registered) and
  // "UCI_Opponent", each added to the engine's options when made, and the engine's own
  // "UCI_AnalyseMode" given the protocol's handler.
  void CreateVariantOptions();
  void VariantChanged();
  void Chess960Changed();
  void OpponentChanged();

  TGameVariants* FGameVariants = nullptr;
  std::ptrdiff_t FindChess960 = -1;
  std::unique_ptr<TComboArgument> FUCI_Variant;
  std::unique_ptr<TSwitchArgument> FUCI_Chess960;
  TSwitchArgument* FUCI_AnalyseMode = nullptr;
  std::unique_ptr<TStringArgument> FUCI_Opponent;
};

// Parses "title rating computer|human name" ("GM 2800 human Some Name"); the rating "none" (any
// case) is 0.
TOpponent ParseOpponent(const std::string& text);

class TIsReadyCommand : public TSimpleEngineCommand {
 public:
  TIsReadyCommand();
  // "readyok" as a block of its own, at once, also while a search runs.
  void ExecuteNoParam() override;
};

// "setoption name N value V": the name runs to the first "value" (blanks trimmed), the value is
// the rest of the line after blanks. "setoption UCI_Opponent value ..." is accepted without
// "name".
class TSetOptionCommand : public TCommonSetOptionCommand {
 public:
  TSetOptionCommand();
  std::string GetSyntax() const override { return "name {option name} value {option value}"; }
  void Execute(const std::string& parameters) override;
};

// Accepts anything: this engine needs no registration.
class TRegisterCommand : public TEngineCommand {
 public:
  TRegisterCommand();
  std::string GetSyntax() const override { return "[later | name {registration name} code {registration code}]"; }
};

// "ucinewgame" (USI: "usinewgame"): a new game (the strong search empties its table) in the start
// position; options and levels stay.
class TNewGameCommand : public TSimpleEngineCommand {
 public:
  TNewGameCommand();
  void ExecuteNoParam() override;
};

// Asks the engine to stop; the search reports its best move.
class TStopCommand : public TSimpleEngineCommand {
 public:
  TStopCommand();
  void ExecuteNoParam() override;
};

// The opponent played the move the engine ponders on: the ponder search goes on as an ordinary
// one, on the clock from now (a search that ended meanwhile reports its move at once). Without a
// ponder search (the classic search ponders as an ordinary search) nothing changes.
class TPonderHitCommand : public TSimpleEngineCommand {
 public:
  TPonderHitCommand();
  void ExecuteNoParam() override { FInternalEngine->PonderHit(); }
};
