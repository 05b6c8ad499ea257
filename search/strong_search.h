// The strong thinker: a second searcher beside TMyslitel, on the same core and answering to the
// same framework objects (analysis records, output, stop manager, options, root-move filter).
//
// It is the usual alpha-beta engine of today: negamax principal-variation search with iterative
// deepening and aspiration windows, a transposition table with Zobrist keys updated move by move,
// null-move pruning, late-move reductions, check extension, a staged move picker (table move,
// captures by value, killers, history) and a capture search that leaves out captures losing by
// static exchange. Its draw test gives the same answers as the game record's (a position that
// repeats one of the record's reversible tail or of the search's line, or the fifty-move counter
// used up), from the keys instead of the boards.
//
// Score scale as in TMyslitel, but from the side to move's point of view: thousandths of a pawn,
// +-32765 mate at the node, one point nearer zero per ply (32765 - n: the side to move mates in n
// plies), so ToReportedScore turns root scores into reported ones.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/coty.h"
#include "search/current_line.h"
#include "search/history.h"
#include "search/search_link.h"
#include "search/transposition.h"
#include "support/random.h"

class TSilnyMyslitel {
 public:
  // The deepest ply; iterations end below it.
  static constexpr int MaxPly = 120;
  static constexpr int MaxIteration = 100;
  static constexpr std::size_t DefaultHashMegaBytes = 16;

  TSilnyMyslitel();
  ~TSilnyMyslitel();
  TSilnyMyslitel(const TSilnyMyslitel&) = delete;
  TSilnyMyslitel& operator=(const TSilnyMyslitel&) = delete;

  // None of the five is owned.
  void SetAnalysisInfo(TSearchAnalysisInfo* value) noexcept { FAnalysisInfo = value; }
  void SetEngineOutput(TSearchOutput* value) noexcept { FEngineOutput = value; }
  void SetOptions(TSearchOptions* value) noexcept { FOptions = value; }
  void SetRootMoves(TSearchRootMoves* value) noexcept { FRootMoves = value; }
  void SetStopManager(TSearchStopManager* value) noexcept { FStopManager = value; }
  // Random play for the next search: each root move gets a bonus from 0 to this (thousandths of a
  // pawn, at most a pawn); 0 plays the best move.
  void SetRandomTolerance(int thousandths) noexcept { FRandomTolerance = thousandths; }
  int RandomTolerance() const noexcept { return FRandomTolerance; }

  void SetPozice(const Tpozice& pozice) noexcept { FPozice = pozice; }
  // Takes the keys of the record's reversible tail (the positions a move may repeat) and the
  // fifty-move counter of the position set last. The position must be set first.
  void SetPartie(PJednoPartie partie);

  // The table's size; false (the old table kept) when the memory cannot be had.
  bool SetHashMegaBytes(std::size_t megaBytes) noexcept { return FTable.Resize(megaBytes); }
  // Forgets everything learned: a new game.
  void ClearHash() noexcept;
  TTranspositionTable& Table() noexcept { return FTable; }

  // Searches the position and reports the move to play.
  void DejTah();

  // The current line, safe to call from any thread.
  std::string CurrentLine() const { return FCurrentLine.Read(); }

 private:
  struct TRootMove {
    TTah1 Tah;
    std::string Text;
    int Score;  // the last finished value, without the random bonus
    int PreviousScore;
    int Bonus;  // random play: fixed for the search
  };
  struct TPly {
    std::uint64_t Key;
    int StaticEval;
    int Repeatable;  // plies back over which the position may repeat
    int Walk;        // nodes the record's draw test would walk for the fifty-move counter
    int KingSquare[2];
    int MoveTo;  // the square the last move went to, -1 after a null move
    bool NullMove;
    bool InCheck;
  };

  int Search(int alpha, int beta, int depth, int ply, bool cutNode);
  // The capture search; qdepth counts its plies (0, -1, ...).
  int QSearch(int alpha, int beta, int ply, int qdepth);
  // One pass over the root moves with the window; the best score found (without bonus).
  int RootSearch(int alpha, int beta, int depth);
  void IterativeDeepening();

  // Makes the move on the position and fills the next ply's key and counters; VratTah takes it
  // back (the key of each ply stays in the stack).
  void DoMove(const TTah1& tah, int ply) noexcept;
  void DoNullMove(int ply) noexcept;
  void UndoNullMove(const TStav& stav) noexcept { FPozice.stav = stav; }
  bool IsDraw(int ply) const noexcept;
  int DrawScore(int ply) const noexcept { return (ply & 1) ? -FDrawScore : FDrawScore; }
  bool KingAttacked(int ply, bool bily) const noexcept;
  bool HasPieces(bool bily) const noexcept;
  // Generates the legal moves; a position with more than a list holds keeps its first 128.
  bool Generate(TTahy& tahy) noexcept;
  void EnterNode(int ply) noexcept;
  bool CheckStop() noexcept;
  void UpdatePv(int ply, const TTah1& tah) noexcept;
  // Adds the analysis record of the first root move and the principal variation. A mate for the
  // side to move waits for an iteration as deep as the mate unless forced, so that a longer mate
  // seen early through an extension is not announced before the shorter one is looked for.
  void Report(int score, TScoreBound bound, bool force);
  void ReportHashUsage();

  TSearchOutput* FEngineOutput = nullptr;
  TSearchAnalysisInfo* FAnalysisInfo = nullptr;
  TSearchStopManager* FStopManager = nullptr;
  TSearchOptions* FOptions = nullptr;
  TSearchRootMoves* FRootMoves = nullptr;

  Tpozice FPozice{};
  std::int64_t FPultahuDoRemizy = 100;
  // The keys of the record's reversible tail, oldest first, then one per ply of the search; the
  // root is at FHistoryCount.
  std::vector<std::uint64_t> FKeys;
  int FHistoryCount = 0;
  TPly FStack[MaxPly + 2]{};

  TTranspositionTable FTable;
  THistory FHistory;
  TKwRandomGenerator FRandomGenerator;
  TCurrentLine FCurrentLine;
  bool FShowCurrLine = false;
  int FRandomTolerance = 0;
  bool FStopped = false;
  int FDrawScore = 0;
  int FRootDepth = 0;
  int FLmr[64][64]{};

  std::vector<TRootMove> FRootMoveList;
  TTah1 FPv[MaxPly + 2][MaxPly + 2]{};
  int FPvLength[MaxPly + 2]{};
  // A mate report that waits for a deeper iteration.
  bool FPending = false;
  int FPendingScore = 0;
  TScoreBound FPendingBound = TScoreBound::sbNone;
};
