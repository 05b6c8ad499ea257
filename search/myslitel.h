// The thinker: the chess core's searcher.
//
// The engine hands it a position, the game record, the framework objects of search_link.h and a
// few settings before every search, and calls BookMoves (report the opening-book moves) or DejTah
// (search and report the move to play). Results leave only as analysis records and output calls.
//
// The search is a plain minimax alpha-beta over absolute scores (White maximises, Black
// minimises; one routine per colour from a template, no negamax). Every interior node deepens
// itself: a node with depth d searches its moves d times with child depths 0 ... d - 1, swaps each
// move that improves its bound to the front, and keeps the values of moves whose subtrees were
// resolved completely (mates, stalemates, draws, quiet capture-search ends) so later passes skip
// them. The capture search uses the same pass scheme. There is no transposition table.
//
// Score scale (internal, 16 bits, White's point of view, thousandths of a pawn):
//   -32664 ... 32664  ordinary scores
//   +-32765           the side to move at this node is mated (+: Black is mated)
//   |v| > 32665       mate scores, one point nearer zero per ply from the mate
//   +-32766           "+infinity" / "-infinity" (a side without a king)
//   -32768            NoScore: the search was interrupted
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/coty.h"
#include "search/current_line.h"
#include "search/mezivypocet.h"
#include "search/search_link.h"
#include "search/search_scores.h"
#include "search/searcher.h"
#include "support/random.h"

class TKnihovna;

class TMyslitel final : public TSearcher {
 public:
  // The deepest ply a search goes to; below it a node takes its static evaluation. No search
  // within the depth limit of the stop manager comes near it.
  static constexpr int MaxPly = 1000;

  TMyslitel();
  ~TMyslitel() override;
  TMyslitel(const TMyslitel&) = delete;
  TMyslitel& operator=(const TMyslitel&) = delete;

  // The searcher's face: the five objects below, and the position with the record.
  void Connect(const TSearchLinks& links) override;
  void SetGame(const Tpozice& pozice, PJednoPartie partie, std::int64_t movesToDraw) override;

  // None of the five is owned.
  void SetAnalysisInfo(TSearchAnalysisInfo* value) noexcept { FAnalysisInfo = value; }
  void SetEngineOutput(TSearchOutput* value) noexcept { FEngineOutput = value; }
  // The options also hold the switch of the current line.
  void SetOptions(TSearchOptions* value) noexcept {
    FOptions = value;
    pocitam.SetSwitch(value != nullptr ? &value->ShowCurrLineSwitch() : nullptr);
  }
  void SetRootMoves(TSearchRootMoves* value) noexcept { FRootMoves = value; }
  void SetStopManager(TSearchStopManager* value) noexcept { FStopManager = value; }
  // Thousandths of a pawn; also handed to the root-state store.
  void SetAspirationWindowSize(std::int16_t value) noexcept;
  std::int16_t AspirationWindowSize() const noexcept { return FAspirationWindowSize; }

  // Copies the board and the state.
  void SetPozice(const Tpozice& pozice) noexcept { FPozice = pozice; }
  const Tpozice& Pozice() const noexcept { return FPozice; }
  // Makes the private copy of the record's reversible tail (the record's head is the move that
  // led to the position set last), and keeps the fifty-move counter of that position: a position
  // set while the search runs does not change its draw test. Without a counter, the core's
  // PultahuDoRemizy.
  void SetPartie(PJednoPartie partie);
  void SetPartie(PJednoPartie partie, std::int64_t pultahuDoRemizy);
  PJednoPartie Partie() const noexcept { return FPartie; }
  void SetRemisValue(std::int16_t value) noexcept { FRemisValue = value; }
  std::int16_t RemisValue() const noexcept { return FRemisValue; }

  // Reports the opening-book moves of the position; the book is loaded on the first call.
  void BookMoves();
  // Searches the position and reports the move to play.
  void DejTah() override;

  // The full-width search of the position below the root (ply 1 is the root). Line receives the
  // principal variation below the node (" move move ..."), cut to maxLen characters; Complete
  // whether the value is exact whatever the depth.
  std::int16_t AlphaBeta(std::int16_t alfa, std::int16_t beta, int depth, bool& complete, int ply, TRadek& line,
                         int maxLen);
  // The capture search with the same pass scheme.
  std::int16_t Quiescence(std::int16_t alfa, std::int16_t beta, int passes, bool& complete, int ply);

  // Root iteration over a root state (public for the tests that drive single passes).
  void IterateRoot(TMeziData& stav, bool bilyTahne);
  void RootPassWhite(TMeziData& stav, std::int16_t margin, TRadek& line, int maxLen);
  void RootPassBlack(TMeziData& stav, std::int16_t margin, TRadek& line, int maxLen);
  // Adds an analysis record of the move and the line; the score is from the side to move's view.
  void ReportAnalysis(const TTah1& tah, std::string_view line, std::int16_t score, TScoreBound bound);

  // With "Random Play" on, plays one of the first moves whose exact values lie within "Random
  // Value" of the best one, each with the same chance.
  void ChooseRandomMove(TMeziData& stav, bool bilyTahne);

  // The current line, safe to call from any thread.
  std::string CurrentLine() const override { return pocitam.Read(); }
  TMezivypocet& MeziVypocet() noexcept { return FMeziVypocet; }
  TKwRandomGenerator& RandomGenerator() noexcept { return FRandomGenerator; }
  TKnihovna* Knihovna() noexcept { return FKnihovna.get(); }

 private:
  template <bool Bily>
  std::int16_t AlphaBetaT(std::int16_t alfa, std::int16_t beta, int depth, bool& complete, int ply, TRadek& line,
                          int maxLen);
  template <bool Bily>
  std::int16_t QuiescenceT(std::int16_t alfa, std::int16_t beta, int passes, bool& complete, int ply);
  template <bool Bily>
  void RootPass(TMeziData& stav, std::int16_t margin, TRadek& line, int maxLen);

  // Counts the node and raises the selective depth when the ply is deeper.
  void EnterNode(int ply);
  bool CheckStop();
  // The line is kept whatever the option: its readers see it only while the option is on.
  void AppendCurrentLine(const TTah1& tah, int delka) noexcept { pocitam.Append(delka, tah); }
  // The game record grows by the search's moves from a stack of nodes prepared per search.
  void PushMove(const TTah2& tah, int ply) noexcept {
    TJednoPartie& uzel = FUzlyHledani[static_cast<std::size_t>(ply)];
    uzel.t2 = tah;
    uzel.l = FPartie;
    FPartie = &uzel;
  }
  void PopMove() noexcept { FPartie = FPartie->l; }
  bool Debug() const noexcept { return FEngineOutput->DebugMode(); }
  void TraceIterationStart(const TMeziData& stav);
  void TraceImprovement(const TMeziData& stav);
  void TraceRootMove(const TMeziData& stav, int odsazeni);

  TKwRandomGenerator FRandomGenerator;
  PJednoPartie FPartie = nullptr;  // the private copy, then the search's moves on top
  Tpozice FPozice{};
  std::unique_ptr<TKnihovna> FKnihovna;
  std::int16_t FRemisValue = 0;
  TSearchOutput* FEngineOutput = nullptr;
  TSearchAnalysisInfo* FAnalysisInfo = nullptr;
  TSearchStopManager* FStopManager = nullptr;
  std::int16_t FAspirationWindowSize = 250;
  TSearchOptions* FOptions = nullptr;
  TSearchRootMoves* FRootMoves = nullptr;
  TMezivypocet FMeziVypocet;
  TCurrentLine pocitam;

  // The plies that could still be played from the position last set (PultahuDoRemizy when the
  // game was handed over).
  std::int64_t FPultahuDoRemizy = 100;
  // One game-record node per ply for the moves the search makes.
  std::vector<TJednoPartie> FUzlyHledani;
};
