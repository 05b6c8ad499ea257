/*
 * Builds the fixed block of options that the engine shows to its user, each with a name, a help
 * text, a default and, for numbers, a range. Small factory helpers create and fill the options,
 * and the constructor stores them in members that own them. GetOptions then lists them as plain
 * pointers and AddTo passes that list to an option table, so the block has to outlive its use
 * there. The current-line switch also pushes its value to the searcher, once at construction and
 * again on each change.
 */
#include "engine/common_engine_options.h"

#include <string>

namespace {

void Describe(TCustomArgument& option, const std::string& name, const std::string& description) {
  option.SetShortcut(name);
  option.SetDescription(description);
  // An option always has a value, so it is never required.
  option.SetRequireCheck(rcOptional);
}

// The default is stored first and then applied by SetDefault, so the option has its value before
// anyone reads it.
std::unique_ptr<TSwitchArgument> Switch(const std::string& name, const std::string& description, bool value) {
  auto option = std::make_unique<TSwitchArgument>();
  Describe(*option, name, description);
  option->SetDefaultValue(value);
  option->SetDefault();
  return option;
}

// The last three arguments are minimum, maximum and default, all plain integers that the compiler
// cannot tell apart: 1, 1000, 20 means a range of 1 to 1000 starting at 20. The bounds are in
// place before the default is applied.
std::unique_ptr<TNumericalIntervalArgument> Interval(const std::string& name, const std::string& description,
                                                     std::int64_t minimum, std::int64_t maximum, std::int64_t value) {
  auto option = std::make_unique<TNumericalIntervalArgument>();
  Describe(*option, name, description);
  option->GetNumericalInterval().SetMinimalValue(minimum);
  option->GetNumericalInterval().SetMaximalValue(maximum);
  option->SetDefaultValue(value);
  option->SetDefault();
  return option;
}

const char* const OverheadPurpose =
    "This is designed to compensate for slow user interfaces or slow internet connections, where a fraction of a "
    "second can be lost in the processing and transferring of information back and forth from the engine to the "
    "interface or interface to a chess server. The value is in milliseconds (1/1000th of a second). ";
const char* const OverheadAdvice =
    "This should probably be left alone unless you see the program starting to forfeit games due to exhausting its "
    "time. If you see such time forfeits, increase this value.";
// What each clock option does in each search.
const char* const TimeUsageUse =
    "Classic search: a move plans for the moves left times 100 / this value (50 plans for twice the moves left). "
    "Strong search: a scale on its own clock plan, 50 being the plan as designed (100 thinks twice as long, within "
    "the plan's hard limit and the Maximal Move Overhead).";
const char* const AverageOverheadUse =
    " Classic search: counted as part of the search time. The strong search uses Move Overhead instead.";
// With the default of 2500 ms and 10 s left on the clock, the tenth is the smaller figure, so the
// reserve is 1000 ms.
const char* const MaximalOverheadUse =
    " Classic search: taken from the clock before the time is planned. Strong search: a reserve on the clock that "
    "its plan never spends, at most a tenth of the clock.";

}  // namespace

TCommonEngineOptions::TCommonEngineOptions() {
  FOwnBook = Switch("Own Book", "Engine uses internal opening book.", true);
  FBookFile = std::make_unique<TFileNameArgument>();
  Describe(*FBookFile, "Book File", "Specifies book file name if internal opening book is used.");
  FBookFile->SetMustExists(false);
  FBookFile->SetDefaultValue("Book.dat");
  FBookFile->SetDefault();
  // The range is symmetric and fits a signed 16-bit score; it leaves out -32768, which the
  // framework's score scale keeps for "no score".
  FContemptValue = Interval("Contempt Value", "[centi pawn] Draw score.", -32767, 32767, 0);
  FRandomPlay = Switch("Random Play", "Play random.", true);
  FRandomValue = Interval("Random Value", "[centi pawn] Specifies random value if random play is used.", 1, 1000, 20);
  // A value of 25 gives 100 / 25 = 4 times the moves left in the classic search. The std::string
  // around the shared text is needed because a literal and a char pointer cannot be joined with +.
  FTimeUsage = Interval("Time Usage",
                        "Provides the ability to manipulate time usage for time control. You can make it play faster "
                        "(use less time) by using a less number or you can make it play slower (use more time) by "
                        "using a greater number. " +
                            std::string(TimeUsageUse),
                        1, 1000, 50);
  FAverageMoveOverhead = Interval("Average Move Overhead",
                                  std::string(OverheadPurpose) +
                                      "The recommended value is 30 milliseconds for local GUI and 100 milliseconds for "
                                      "internet." +
                                      OverheadAdvice + AverageOverheadUse,
                                  0, 30000, 100);
  FMaximalMoveOverhead = Interval("Maximal Move Overhead",
                                  std::string(OverheadPurpose) +
                                      "The recommended value is 60 milliseconds for local GUI and 2500 milliseconds "
                                      "for internet." +
                                      OverheadAdvice + MaximalOverheadUse,
                                  0, 120000, 2500);
  FShowCurrLine = Switch("UCI_ShowCurrLine", "Send current search line every second.", false);
  FMoveOverhead = Interval("Move Overhead",
                           "[ms] The interface's delay per move, for the strong search: its clock plan takes it from "
                           "the time of every move it looks ahead to, and a fixed time per move is used less this "
                           "delay. On a short clock at most half the time a move has is counted (a tenth of a fixed "
                           "time per move). The classic search uses Average Move Overhead instead.",
                           0, 30000, 30);
  FAnalyseMode =
      Switch("UCI_AnalyseMode",
             "The interface analyses: every search is searched, none answered from the opening book.", false);
  // A running search follows the switch through the searcher's flag.
  FShowCurrLine->SetOnChange([this](TCustomArgument&) { SetSearchShowCurrLine(FShowCurrLine->GetValue()); });
  // The default was applied before the handler was attached, so this call brings the searcher's
  // flag in line with the switch from the start.
  SetSearchShowCurrLine(FShowCurrLine->GetValue());
}

// An option created in the constructor reaches the table only if it is listed here too.
// FAspirationWindowSize is left out because it stays null, and AddTo passes on each pointer
// without a check.
std::vector<TCustomArgument*> TCommonEngineOptions::GetOptions() const {
  return {FOwnBook.get(),      FBookFile.get(),     FContemptValue.get(),       FRandomPlay.get(),
          FRandomValue.get(),  FTimeUsage.get(),    FAverageMoveOverhead.get(), FMaximalMoveOverhead.get(),
          FShowCurrLine.get(), FMoveOverhead.get(), FAnalyseMode.get()};
}

void TCommonEngineOptions::AddTo(TArguments& table) const {
  for (TCustomArgument* option : GetOptions()) table.Add(option);
}
