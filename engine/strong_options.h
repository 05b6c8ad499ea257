// The options of the strong search: "Search" (which searcher runs), "Hash", "Threads", "MultiPV",
// "Ponder", "Clear Hash", "Eval File", "Use NNUE" and the strength limit ("UCI_LimitStrength",
// "UCI_Elo", "Strength Seed"), each declared once below (option_set.h). The engine adds
// them to its option table after the classic search's and lists them after every option of the
// family, the protocol's included (All). Before each strong search it applies them to the strong
// searcher (ApplyBeforeSearch).
//
// The table and the evaluation belong to a running strong search: a change of either while one
// runs waits for the next (the engine's WhenIdle runs a change only when no strong search holds
// them).
//
// The evaluation: the net or the tuned weights, as Use NNUE chooses; each is the built-in one
// unless Eval File names a file of its kind (a net, or the weights' text).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/common_engine_options.h"
#include "engine/option_set.h"
#include "search/search_link.h"
#include "search/strong/eval_file.h"
#include "search/strong/silny_myslitel.h"
#include "shell/argument_kinds.h"

class TStrongOptions : public TOptionSet {
 public:
  static constexpr std::ptrdiff_t SearchClassic = 0, SearchStrong = 1;
  static constexpr std::int64_t MaximalStrengthSeed = 2147483647;
  // Runs a change of the strong search's table or weights now, unless a strong search uses them.
  using TWhenIdle = std::function<void(const std::function<void()>& change)>;

  TStrongOptions(TSilnyMyslitel& searcher, TCommonEngineOptions& common, TWhenIdle whenIdle);
  bool StrongChosen() const noexcept { return Search.GetValue() == SearchStrong; }
  // The option "Ponder" as the search thread reads it.
  bool PonderOn() const noexcept { return FPonderOn.load(); }

  // A new game: the table and the histories are emptied before the next strong search, at once
  // when none runs.
  void NewGame();
  // Before a strong search, with none running: the table's size or a new game's clearing, the
  // threads, the lines and the evaluation. A size or a file that cannot be used is reported to
  // output as an error, and what is in use stays.
  void ApplyBeforeSearch(TSearchOutput& output);
  // The evaluation of Eval File and Use NNUE for an evaluation shown now, unless a strong search
  // holds it; a file that cannot be used is reported to output.
  void ApplyEvalFileWhenIdle(TSearchOutput& output);
  // What the searcher's evaluation is, in words: "its built-in net", "the net of 'FILE'", "its
  // built-in weights", "the weights of 'FILE'".
  std::string EvalInUse() const;

 private:
  // Brings the table to the option's size and empties it when a new game asked for that; false
  // when the size cannot be had (the old table is kept).
  bool ApplyHash();
  std::string HashRefusal(std::int64_t wanted) const;
  // Brings the evaluation to Eval File's file (the built-in net and weights when it is empty) and
  // Use NNUE's choice. A file that cannot be used is refused: the evaluation in use stays and the
  // reason goes to error.
  bool ApplyEvalFile(std::string& error);
  // Eval File back to the file in use, with the refusal reported.
  void EvalFileRefused(const std::string& error, TSearchOutput& output);
  // The means Eval File's file and Use NNUE give.
  strong::TEvalSource ChosenEval() const;
  void OnSearch();
  void OnHash();
  void OnClearHash();
  void OnEvalChange();

  TSilnyMyslitel& FSearcher;
  TCommonEngineOptions& FCommon;
  TWhenIdle FWhenIdle;
  std::atomic<bool> FPonderOn{false};
  bool FClearHashPending = false;
  // The file whose net or weights are in use, and what it held; empty for the built-in ones.
  std::string FEvalFileInUse;
  // The seed of the strength limit when Strength Seed is 0: drawn once, when the options are made.
  std::uint64_t FDrawnStrengthSeed = 0;
  strong::TEvalFile FFileEval;

 public:
  TComboArgument& Search =
      Choice("Search",
             "Classic: the engine's own search, as it has always played. Strong: a modern alpha-beta search with a "
             "transposition table (see Hash); much stronger. Takes effect from the next search.",
             {"Classic", "Strong"}, SearchClassic, [this] { OnSearch(); });
  TNumericalIntervalArgument& Hash =
      Number("Hash", "[MB] Size of the transposition table of the strong search; the classic search ignores it.", 1,
             4096, static_cast<std::int64_t>(TSilnyMyslitel::DefaultHashMegaBytes), [this] { OnHash(); });
  TNumericalIntervalArgument& Threads =
      Number("Threads",
             "Threads of the strong search: they share its transposition table; the first keeps the clock "
             "and chooses the move. Takes effect from the next search; the classic search ignores it.",
             1, TSilnyMyslitel::MaxThreads, 1);
  TNumericalIntervalArgument& MultiPv =
      Number("MultiPV",
             "Best lines the strong search reports, each with its score, the best first; the move played "
             "is that of the first line, and above one line Random Play is left aside. The classic "
             "search ignores it.",
             1, TSilnyMyslitel::MaxLines, 1);
  TSwitchArgument& Ponder = Switch(
      "Ponder",
      "Thinking on the opponent's time: the strong search ponders on the reply it expects, which it names with its "
      "move. The classic search answers a ponder request with an ordinary search.",
      false, [this] { FPonderOn.store(Ponder.GetValue()); });
  TButtonArgument& ClearHash =
      Button("Clear Hash",
             "Empties the strong search's transposition table and histories; a running search keeps them, and the next "
             "one starts empty. The classic search keeps no table.",
             [this] { OnClearHash(); });
  TStringArgument& EvalFile =
      Text("Eval File",
           "A net for the strong evaluation, as quorlin-train writes them, or its tuned weights, as quorlin-tune "
           "writes them with --text; empty: the built-in net and weights. A net takes the built-in net's place, "
           "weights the built-in weights'; Use NNUE chooses which of the two evaluates. Takes effect from the next "
           "strong search.",
           [this] { OnEvalChange(); });
  TSwitchArgument& UseNnue =
      Switch("Use NNUE",
             "The strong search evaluates with its net (the built-in one, or that of Eval File) instead of the tuned "
             "terms; a build without a net evaluates with the terms. Takes effect from the next strong search.",
             strong::BuiltInNetwork() != nullptr, [this] { OnEvalChange(); });
  TSwitchArgument& LimitStrength = Switch(
      "UCI_LimitStrength",
      "Plays at the strength of UCI_Elo: fewer nodes (so less time) and now and then a move a little worse "
      "than the best, on one thread, evaluated with the tuned terms (whatever Use NNUE says), as the levels were "
      "measured. The strong search only; the classic search ignores it.",
      false);
  TNumericalIntervalArgument& Elo = Number(
      "UCI_Elo",
      "The strength of UCI_LimitStrength on the Elo scale of the rating lists, calibrated against engines "
      "of known rating (README). The strong search only.",
      strong::TStrengthLimit::MinimalElo, strong::TStrengthLimit::MaximalElo, strong::TStrengthLimit::MaximalElo);
  TNumericalIntervalArgument& StrengthSeed =
      Number("Strength Seed",
             "The seed of UCI_LimitStrength's choice of move: with the same seed the same commands give the same "
             "moves; 0 draws a seed when the program starts.",
             0, MaximalStrengthSeed, 0);
};
