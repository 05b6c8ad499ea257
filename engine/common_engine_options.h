// The options every internal engine has: the opening book, contempt, random play, time usage, the
// move overheads and the current-line output, then two standard names that interfaces and bots
// set: "Move Overhead" (the strong search's lag per move) and "UCI_AnalyseMode" (the book is left
// aside). The block owns them; the engine adds them to its option table, through which the
// protocols show and change them.
#pragma once
#include <memory>
#include <vector>

#include "search/search_link.h"
#include "shell/arguments.h"

class TCommonEngineOptions : public TSearchOptions {
 public:
  TCommonEngineOptions();
  TCommonEngineOptions(const TCommonEngineOptions&) = delete;
  TCommonEngineOptions& operator=(const TCommonEngineOptions&) = delete;

  // The created options in their order of creation.
  std::vector<TCustomArgument*> GetOptions() const;
  // Appends them to a table in that order (the table does not own them).
  void AddTo(TArguments& table) const;

  // What the searcher reads.
  std::int64_t SearchContempt() override { return FContemptValue->GetValue(); }
  bool SearchRandomPlay() override { return FRandomPlay->GetValue(); }
  std::int64_t SearchRandomValue() override { return FRandomValue->GetValue(); }
  std::string SearchBookFile() override { return FBookFile->GetValue(); }

  TSwitchArgument& OwnBook() noexcept { return *FOwnBook; }
  TFileNameArgument& BookFile() noexcept { return *FBookFile; }
  TNumericalIntervalArgument& ContemptValue() noexcept { return *FContemptValue; }
  TSwitchArgument& RandomPlay() noexcept { return *FRandomPlay; }
  TNumericalIntervalArgument& RandomValue() noexcept { return *FRandomValue; }
  // Never created here: the concrete engine defines its own "Aspiration Window Size"; null.
  TNumericalIntervalArgument* AspirationWindowSize() noexcept { return FAspirationWindowSize.get(); }
  TSwitchArgument& ShowCurrLine() noexcept { return *FShowCurrLine; }
  TNumericalIntervalArgument& TimeUsage() noexcept { return *FTimeUsage; }
  // Milliseconds.
  TNumericalIntervalArgument& AverageMoveOverhead() noexcept { return *FAverageMoveOverhead; }
  TNumericalIntervalArgument& MaximalMoveOverhead() noexcept { return *FMaximalMoveOverhead; }
  // Milliseconds: the interface's lag per move in the strong search's clock plan.
  TNumericalIntervalArgument& MoveOverhead() noexcept { return *FMoveOverhead; }
  // The interface analyses: no book move is played.
  TSwitchArgument& AnalyseMode() noexcept { return *FAnalyseMode; }

 private:
  std::unique_ptr<TSwitchArgument> FOwnBook;
  std::unique_ptr<TFileNameArgument> FBookFile;
  std::unique_ptr<TNumericalIntervalArgument> FContemptValue;
  std::unique_ptr<TSwitchArgument> FRandomPlay;
  std::unique_ptr<TNumericalIntervalArgument> FRandomValue;
  std::unique_ptr<TNumericalIntervalArgument> FAspirationWindowSize;
  std::unique_ptr<TSwitchArgument> FShowCurrLine;
  std::unique_ptr<TNumericalIntervalArgument> FTimeUsage;
  std::unique_ptr<TNumericalIntervalArgument> FAverageMoveOverhead;
  std::unique_ptr<TNumericalIntervalArgument> FMaximalMoveOverhead;
  std::unique_ptr<TNumericalIntervalArgument> FMoveOverhead;
  std::unique_ptr<TSwitchArgument> FAnalyseMode;
};
