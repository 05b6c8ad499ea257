/*
 * Reads a FEN into a position, links a searcher to a private set of framework objects, runs one
 * search and copies the outcome from the analysis information into a TSearchRigResult. The level,
 * stop manager, output and searcher are built anew for each call. Errors the searcher reports
 * through the output are kept there during the search and thrown once it has returned.
 */
#include "engine/search_rig.h"

#include <chrono>
#include <memory>
#include <stdexcept>

#include "core/partie.h"
#include "core/rutiny.h"
#include "engine/analysis_info.h"
#include "engine/common_engine_options.h"
#include "engine/engine_output.h"
#include "engine/levels.h"
#include "engine/root_moves.h"
#include "engine/stop_manager.h"
#include "search/myslitel.h"
#include "search/searcher.h"
#include "search/strong/silny_myslitel.h"

namespace {

// An output that swallows everything.
class TSilentOutput : public TEngineOutput {
 public:
  void StartWrite() override {}
  void StopWrite() override {}
  void Write(const std::string&, TTextType) override {}
  void WriteLine(const std::string&, TTextType) override {}
  void TellGUIInfo(const std::string&) override {}
  // Keeps the message instead of throwing in the middle of a search. A later error replaces an
  // earlier one, and an empty text counts as no error.
  void TellGUIError(const std::string& message) override { FError = message; }
  void TellGUIDebug(const std::string&) override {}
  void AcceptDraw() override {}
  void OfferDraw() override {}
  void Resign() override {}
  void Start() override {}
  void DrawDepth() override {}
  void DrawSelDepth() override {}
  void DrawNodes() override {}
  void OneSecond() override {}
  void ShowBestMove() override {}
  void DoImportMove() override {}
  void DrawMove1() override {}
  void DrawRefutation() override {}
  void DrawAMoves() override {}
  void DrawCurrLine(const std::string&) override {}
  std::string ScoreToStr(std::int16_t score, TScoreBound) override { return std::to_string(score); }

  const std::string& Error() const noexcept { return FError; }

 private:
  std::string FError;
};

}  // namespace

TSearchRigResult SearchToDepth(const std::string& fen, int depth, bool strong, int threads,
                               const strong::TEvalSource* eval) {
  Tpozice pozice{};
  const std::string complaints = CtiFEN(fen, pozice);
  // CtiFEN answers with text, and an empty answer means the position was read.
  if (!complaints.empty()) throw std::invalid_argument(complaints);

  TAnalysisInfo info;
  TSilentOutput output;
  TCommonEngineOptions options;
  options.RandomPlay().SetValue(false);
  TRootMoves rootMoves;
  TLevelManager levels;
  auto level = std::make_shared<TMaximalDepthLevel>();
  level->SetValue(depth);
  levels.SetMyLevel(level);
  TStopManager stopManager;
  // The level manager goes in before the analysis information, because SetAnalysisInfo passes its
  // pointer on to the levels it finds there.
  stopManager.SetLevelManager(&levels);
  stopManager.SetAnalysisInfo(&info);
  stopManager.SetEngineOutput(&output);

  // Declared after the objects it is linked to by plain pointers, so it is destroyed before them.
  std::unique_ptr<TSearcher> searcher;
  if (strong) {
    auto silny = std::make_unique<TSilnyMyslitel>();
    silny->SetThreadCount(threads);
    if (eval != nullptr) silny->SetEval(*eval);
    searcher = std::move(silny);
  } else {
    // This branch uses neither threads nor eval.
    searcher = std::make_unique<TMyslitel>();
  }
  searcher->Connect(TSearchLinks{&info, &output, &options, &rootMoves, &stopManager});
  searcher->SetGame(pozice, nullptr, PultahuDoRemizy.load(std::memory_order_relaxed));

  // Cleared before Start, which plans the first node test from the node count it finds in info.
  info.Clear();
  stopManager.Start();
  info.ElapsedTimeStopwatch().Start();
  // A second clock, apart from the stopwatch that belongs to the analysis information; Seconds
  // comes from this one and covers DejTah alone.
  const auto start = std::chrono::steady_clock::now();
  searcher->DejTah();
  const auto end = std::chrono::steady_clock::now();
  info.ElapsedTimeStopwatch().Stop();
  if (!output.Error().empty()) throw std::runtime_error(output.Error());

  TSearchRigResult result;
  // This can be less than the depth asked for, as the stop manager has other reasons to end: with
  // a single legal move a search to depth 10 can stop at 6, its NoChoiceDepth.
  result.Depth = info.Depth();
  result.Nodes = info.Nodes();
  result.Seconds = std::chrono::duration<double>(end - start).count();
  result.BestMove = info.BestMove();
  // Without a record Score stays 0 and Line stays empty.
  if (auto last = info.GetActualAnalysis()) {
    result.Score = last->Status.Score;
    for (std::size_t k = 1; k < last->Moves.size(); ++k) result.Line += (k > 1 ? " " : "") + last->Moves[k];
  }
  return result;
}
