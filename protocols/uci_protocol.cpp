/*
 * Switches the engine to UCI and answers the protocol's simpler commands. TUCICommand adds the
 * variant options, gives the engine a UCI output and then assigns TUCIProtocol, whose Initialize
 * adds the display options and the commands and sends the identification. Later "setoption" lines
 * reach an option by its name, and the option's change handler passes the value on to the output,
 * the protocol or the engine. The identification comes last because it lists the option table as
 * it stands at that moment. The variant list and the Chess960 switch set each other, so one of the
 * two directions runs with the handler detached.
 */
#include "protocols/uci_protocol.h"

#include <charconv>

#include "core/generic_position.h"
#include "protocols/console_engine.h"
#include "protocols/parameter_scanner.h"
#include "protocols/position_go_commands.h"
#include "shell/project_info.h"
#include "support/exceptions.h"

namespace {

constexpr TTextType Keyword = TTextType::ccKeyword;
constexpr TTextType Value = TTextType::ccValue;

std::unique_ptr<TComboArgument> DisplayOption(const std::string& name, const std::string& description) {
  auto option = std::make_unique<TComboArgument>();
  option->SetShortcut(name);
  option->SetDescription(description);
  option->SetRequireCheck(rcOptional);
  // The order carries the meaning: the change handlers compare the chosen index with 0 (every
  // second) and 1 (on change), so a caption moved or inserted here needs the same change there.
  option->SetCaptions({"Every second", "On change", "Disabled"});
  option->SetDefaultValue(0);
  option->SetDefault();
  return option;
}

// A variant option: no description, never required.
template <class TOption>
std::unique_ptr<TOption> VariantOption(const std::string& name) {
  auto option = std::make_unique<TOption>();
  option->SetShortcut(name);
  option->SetDescription("");
  option->SetRequireCheck(rcOptional);
  return option;
}

}  // namespace

// --- the protocol ---

TUCIProtocol::TUCIProtocol() {
  FShowCurrentMoveArgument = DisplayOption("Show Current Move", "When the root move being searched is shown.");
  FShowSelectiveDepthArgument = DisplayOption("Show Selective Depth", "When the selective search depth is shown.");
  // Attached after the defaults were set, so creating the options fires nothing.
  FShowCurrentMoveArgument->SetOnChange([this](TCustomArgument& sender) {
    // Each choice sets both flags, so exactly one is on for index 0 or 1, and "Disabled", index 2,
    // turns both off. The output is looked up at each change instead of being stored, because the
    // engine owns it and can be given another.
    const std::ptrdiff_t choice = static_cast<TComboArgument&>(sender).GetValue();
    if (TUCIEngineOutput* output = UCIOutput()) {
      output->SetShowCurrentMoveEverySecond(choice == 0);
      output->SetShowCurrentMoveOnChange(choice == 1);
    }
  });
  FShowSelectiveDepthArgument->SetOnChange([this](TCustomArgument& sender) {
    const std::ptrdiff_t choice = static_cast<TComboArgument&>(sender).GetValue();
    if (TUCIEngineOutput* output = UCIOutput()) {
      output->SetShowSelectiveDepthEverySecond(choice == 0);
      output->SetShowSelectiveDepthOnChange(choice == 1);
    }
  });
}

TUCIProtocol::~TUCIProtocol() = default;

// Null both before an engine is attached and while the engine's output is of another kind, so
// callers test the result before use.
TUCIEngineOutput* TUCIProtocol::UCIOutput() const {
  return FInternalEngine != nullptr ? dynamic_cast<TUCIEngineOutput*>(FInternalEngine->Output()) : nullptr;
}

// The order matters: the options must be in the table before the identification lists them, and
// the base class's Initialize runs before anything is added here.
void TUCIProtocol::Initialize() {
  // Step 1.
  TCommonProtocol::Initialize();
  // Steps 2 and 3. Both options start at "Every second".
  FInternalEngine->Options().Add(FShowCurrentMoveArgument.get());
  // The default was chosen before the handler was attached, so no change event has reached the
  // output. Its flag starts as false and is therefore set directly to match the option.
  if (TUCIEngineOutput* output = UCIOutput()) output->SetShowCurrentMoveEverySecond(true);
  FInternalEngine->Options().Add(FShowSelectiveDepthArgument.get());
  if (TUCIEngineOutput* output = UCIOutput()) output->SetShowSelectiveDepthEverySecond(true);
  FInternalEngine->ProtocolOptionsAdded();
  // Step 4.
  AddCommand(std::make_unique<TIsReadyCommand>());
  AddCommand(std::make_unique<TSetOptionCommand>());
  AddCommand(std::make_unique<TRegisterCommand>());
  NewGameCommand = AddCommand(std::make_unique<TNewGameCommand>());
  AddCommand(std::make_unique<TPositionCommand>());
  AddCommand(std::make_unique<TGoCommand>());
  AddCommand(std::make_unique<TStopCommand>());
  AddCommand(std::make_unique<TPonderHitCommand>());
  // An infinite search that ends by itself keeps its "bestmove" until "stop", as UCI requires.
  FInternalEngine->SetHoldInfiniteBestMove(true);
  // Step 5.
  SendIdentification();
}

// The whole answer is one block, so no line of another thread can fall between the names, the
// options and the closing reply, which tells the interface that the list is complete.
void TUCIProtocol::SendIdentification() {
  TEngineOutput& output = *FInternalEngine->Output();
  const TProjectInfo& info = ProjectInfo();
  WriteBlock(output, [&] {
    output.Write("id name ", Keyword);
    output.WriteLine(info[TProjectInfoName::piProductName] + " " + info[TProjectInfoName::piProductVersion], Value);
    output.Write("id author ", Keyword);
    output.WriteLine(info[TProjectInfoName::piAuthor], Value);
    const TArguments& options = FInternalEngine->Options();
    for (std::size_t i = 0; i < options.GetDefinedCount(); ++i) WriteOptionLine(output, *options.Get(i));
    output.WriteLine(InitializationReply, Keyword);
  });
}

// Writes into the block its caller has opened. The concrete argument class picks the UCI type, and
// the values are the defaults, not the current settings. The display option for the root move
// gives "option name Show Current Move type combo default Every second var Every second var On
// change var Disabled".
void WriteOptionLine(TEngineOutput& output, TCustomArgument& option) {
  output.Write("option name ", Keyword);
  output.Write(option.GetShortcut(), Value);
  output.Write(" type ", Keyword);
  if (auto* check = dynamic_cast<TSwitchArgument*>(&option)) {
    const bool value = check->GetDefaultValue();
    output.Write("check", Keyword);
    output.Write(" default ", Keyword);
    output.WriteLine(value ? "true" : "false", value ? TTextType::ccTrueValue : TTextType::ccFalseValue);
  } else if (auto* spin = dynamic_cast<TNumericalIntervalArgument*>(&option)) {
    output.Write("spin", Keyword);
    output.Write(" default ", Keyword);
    output.Write(std::to_string(spin->GetDefaultValue()), Value);
    output.Write(" min ", Keyword);
    output.Write(std::to_string(spin->GetNumericalInterval().GetMinimalValue()), Value);
    output.Write(" max ", Keyword);
    output.WriteLine(std::to_string(spin->GetNumericalInterval().GetMaximalValue()), Value);
  } else if (auto* text = dynamic_cast<TStringArgument*>(&option)) {
    output.Write("string", Keyword);
    output.Write(" default ", Keyword);
    output.WriteLine(text->GetDefaultValue(), Value);
  } else if (auto* combo = dynamic_cast<TComboArgument*>(&option)) {
    output.Write("combo", Keyword);
    output.Write(" default ", Keyword);
    output.Write(combo->GetCaption(combo->GetDefaultValue()), Value);
    for (const std::string& caption : combo->GetCaptions()) {
      output.Write(" var ", Keyword);
      output.Write(caption, Value);
    }
    output.WriteLine("", Value);
  } else {
    output.Write("button", Keyword);
    // A button holds no value, so its line ends right after the type.
    if (dynamic_cast<TButtonArgument*>(&option) != nullptr) {
      output.WriteLine("", Keyword);
      return;
    }
    output.Write(" default ", Keyword);
    throw ENotImplemented("Argument.");
  }
}

// --- "uci" and the variant options ---

TUCICommand::TUCICommand() : TProtocolCommand("TUCICommand"), FGameVariants(&GameVariants()) {
  SetDescription("Use the UCI (universal chess interface).");
}

TUCICommand::~TUCICommand() = default;

// The three steps depend on their order. The variant options must exist before the identification
// is sent, and the UCI output must be in place before the protocol starts, since Initialize sets
// the display flags through it and writes the identification to it.
void TUCICommand::ExecuteNoParam() {
  TInternalEngine* engine = FConsoleEngine != nullptr ? FConsoleEngine->InternalEngine() : nullptr;
  if (engine == nullptr) throw EInvalidOperation("No engine is attached.");
  // Step 1.
  CreateVariantOptions();
  // Step 2.
  auto output = std::make_unique<TUCIEngineOutput>();
  // Done before the engine receives the output, because the search lines are skipped while the
  // analysis info is null.
  output->SetAnalysisInfo(&engine->AnalysisInfo());
  engine->SetOutput(std::move(output));
  // Step 3. Initialize sends the identification block.
  FConsoleEngine->AssignProtocol(std::make_unique<TUCIProtocol>());
}

// With no variants none of these options is created, the analysis and opponent ones included. The
// members own the options and the table receives plain pointers, so this command has to outlive
// the table's use of them.
void TUCICommand::CreateVariantOptions() {
  FindChess960 = -1;
  if (FGameVariants == nullptr || FGameVariants->Count() == 0) return;
  TArguments& options = FConsoleEngine->InternalEngine()->Options();
  // Step 1. One caption per variant; the default is "chess".
  FUCI_Variant = VariantOption<TComboArgument>("UCI_Variant");
  std::ptrdiff_t chess = 0;
  for (std::size_t i = 0; i < FGameVariants->Count(); ++i) {
    const std::string& name = FGameVariants->Get(i)->Name();
    // One caption is added per variant in list order, so a caption's index is also the variant's
    // index; VariantChanged relies on that. With the variants "chess" and "chess960", chess is 0
    // and FindChess960 is 1.
    FUCI_Variant->AddCaption(name);
    if (name == "chess") chess = static_cast<std::ptrdiff_t>(i);
    if (name == "chess960" && FindChess960 < 0) FindChess960 = static_cast<std::ptrdiff_t>(i);
  }
  FUCI_Variant->SetDefaultValue(chess);
  FUCI_Variant->SetDefault();
  FUCI_Variant->SetOnChange([this](TCustomArgument&) { VariantChanged(); });
  options.Add(FUCI_Variant.get());
  // Step 2. An engine that plays Chess960 itself has its own switch of that name.
  if (FindChess960 >= 0 && options.FindByString("UCI_Chess960") == nullptr) {
    FUCI_Chess960 = VariantOption<TSwitchArgument>("UCI_Chess960");
    FUCI_Chess960->SetDefaultValue(false);
    FUCI_Chess960->SetDefault();
    FUCI_Chess960->SetOnChange([this](TCustomArgument&) { Chess960Changed(); });
    options.Add(FUCI_Chess960.get());
  }
  // Step 3.
  FUCI_AnalyseMode = VariantOption<TSwitchArgument>("UCI_AnalyseMode");
  FUCI_AnalyseMode->SetOnChange([this](TCustomArgument&) {
    // The protocol is fetched when the option changes, not when the handler is made: at this point
    // the UCI protocol has not been assigned yet.
    if (TCommonProtocol* protocol = FConsoleEngine->Protocol()) protocol->SetAnalyzeMode(FUCI_AnalyseMode->GetValue());
  });
  options.Add(FUCI_AnalyseMode.get());
  // Step 4.
  FUCI_Opponent = VariantOption<TStringArgument>("UCI_Opponent");
  FUCI_Opponent->SetOnChange([this](TCustomArgument&) { OpponentChanged(); });
  options.Add(FUCI_Opponent.get());
}

// Runs for a choice in the list and also for one made through the Chess960 switch. An index
// outside the variant list is ignored, and the switch is brought into line before the engine
// changes its variant.
void TUCICommand::VariantChanged() {
  const std::ptrdiff_t index = FUCI_Variant->GetValue();
  if (index < 0 || static_cast<std::size_t>(index) >= FGameVariants->Count()) return;
  TGameVariant* variant = FGameVariants->Get(static_cast<std::size_t>(index));
  if (FUCI_Chess960) {
    // The switch follows the variant without calling back.
    TCustomArgument::TNotifyEvent handler = FUCI_Chess960->GetOnChange();
    // With the handler attached, choosing a variant at index 2 while the switch is on would turn
    // it off, and Chess960Changed would then set the list back to 0, losing the choice.
    FUCI_Chess960->SetOnChange(nullptr);
    try {
      FUCI_Chess960->SetValue(variant->Name() == "chess960");
    } catch (...) {
      // The handler is put back on the error path too; otherwise the switch would stay without
      // effect after a failed change.
      FUCI_Chess960->SetOnChange(handler);
      throw;
    }
    FUCI_Chess960->SetOnChange(handler);
  }
  FConsoleEngine->InternalEngine()->SetGameVariant(variant);
}

// Only moves the list; the list's own handler then changes the engine. FindChess960 is a valid
// index here, because the switch is created only when that variant was found.
void TUCICommand::Chess960Changed() { FUCI_Variant->SetValue(FUCI_Chess960->GetValue() ? FindChess960 : 0); }

// The text is parsed completely before the engine is told, so a malformed one leaves its opponent
// as it was.
void TUCICommand::OpponentChanged() {
  FConsoleEngine->InternalEngine()->SetOpponent(ParseOpponent(FUCI_Opponent->GetValue()));
}

// Reads title, rating, kind and name in this order: "none 2400 computer Some Engine" gives the
// title "none", Elo 2400, a computer and the name "Some Engine". Fields are split at single
// blanks, so a doubled blank before the rating makes it an empty word, which is refused.
TOpponent ParseOpponent(const std::string& text) {
  TParameterScanner scanner(text);
  TOpponent opponent;
  opponent.Title = scanner.NextWord();
  const std::string rating = scanner.NextWord();
  // A rating of "none", in either case of letters, leaves Elo at the value a new TOpponent has.
  if (!SameTextAscii(rating, "none")) {
    std::int64_t elo = 0;
    const auto [end, error] = std::from_chars(rating.data(), rating.data() + rating.size(), elo);
    // The number must fill the whole word: "2400x" stops at the "x" and is refused, as are an
    // empty word, a leading "+" and a value beyond 64 bits.
    if (rating.empty() || error != std::errc() || end != rating.data() + rating.size())
      throw EConvertError("'" + rating + "' is not a valid integer value");
    opponent.Elo = static_cast<std::intptr_t>(elo);
  }
  const std::string kind = scanner.NextWord();
  if (SameTextAscii(kind, "computer")) {
    opponent.OpponentType = TOpponentType::otComputer;
  } else if (SameTextAscii(kind, "human")) {
    opponent.OpponentType = TOpponentType::otHuman;
  } else {
    throw EParseError({"computer", "human"}, kind);
  }
  opponent.Name = scanner.Rest();
  return opponent;
}

std::unique_ptr<TProtocolCommand> CreateUCICommand() { return std::make_unique<TUCICommand>(); }

// --- the simple commands ---

TIsReadyCommand::TIsReadyCommand() : TSimpleEngineCommand("TIsReadyCommand") {
  SetDescription(
      "Used to wait for the engine to be ready again or to ping the engine to find out if it is still alive.");
}

// Does not look at the search at all, so the reply does not wait for one to end; the block only
// keeps it from landing inside another report.
void TIsReadyCommand::ExecuteNoParam() {
  TEngineOutput& output = *FInternalEngine->Output();
  WriteBlock(output, [&] { output.WriteLine("readyok", Keyword); });
}

TSetOptionCommand::TSetOptionCommand() : TCommonSetOptionCommand("TSetOptionCommand") {
  SetDescription("Change the internal parameters of the engine.");
}

// "name Hash value 64" gives the name "Hash", trimmed of the blank before "value", and the value
// "64". Without "value" the name takes the rest of the line and the value is empty, so found needs
// no test.
void TSetOptionCommand::Execute(const std::string& parameters) {
  TCommonSetOptionCommand::Execute(parameters);
  TParameterScanner scanner(parameters);
  // Step 1.
  const std::string word = scanner.NextWord();
  if (word != "name") {
    if (word != "UCI_Opponent") throw EParseError({"name"}, word);
    // A line such as "UCI_Opponent value ..." comes without "name". Going back to the start lets
    // that first word be read again as the option's name.
    scanner.SetPosition(0);
  }
  // Step 2. The name may hold blanks; it ends at the first "value".
  bool found = false;
  const std::string name = TrimBlanks(scanner.UpTo("value", found));
  // Step 3. The value may hold blanks too, to the end of the line.
  scanner.SkipBlanks();
  const std::string value = scanner.Rest();
  // Step 4.
  ApplyOption(name, value);
}

TRegisterCommand::TRegisterCommand() : TEngineCommand("TRegisterCommand") {
  SetDescription("Try to register an engine or to tell the engine that registration will be done later.");
}

TNewGameCommand::TNewGameCommand() : TSimpleEngineCommand("TNewGameCommand") {
  SetShortcut("UciNewGame");
  SetDescription("Used when the next search will be from a different game.");
}

// The board is reset as well, so a "go" that follows without a "position" searches from the start
// position.
void TNewGameCommand::ExecuteNoParam() {
  FInternalEngine->NewGame();
  FInternalEngine->SetStartPos();
}

TStopCommand::TStopCommand() : TSimpleEngineCommand("TStopCommand") {
  SetDescription("Stop calculating as soon as possible.");
}

// Writes nothing itself: the "bestmove", including one held back after an infinite search, comes
// from the engine.
void TStopCommand::ExecuteNoParam() { FInternalEngine->Stop(); }

TPonderHitCommand::TPonderHitCommand() : TSimpleEngineCommand("TPonderHitCommand") {
  SetDescription("Used if the engine was told to ponder on the same move.");
}
