// What the searcher is handed: the framework around the search, seen from below.
//
// The searcher reports its progress into analysis information, talks to the interface through an
// output, asks a stop manager whether to go on, reads a few options and filters its root moves.
// The engine framework's classes derive from the bases here, so the chess core never includes the
// framework. The per-node part (the node counter, the selective depth and the stop test) is plain
// inline code on data the bases hold: a search node makes no virtual call and takes no lock; the
// stop manager's own node test runs only on the nodes it has asked for.
#pragma once
#include <atomic>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "support/relaxed_atomic.h"

// Whose bound a reported score is.
enum class TScoreBound : std::uint8_t { sbNone, sbExact, sbLower, sbUpper };

// Why a variation ended; the chess core always passes vcNone.
enum class TVariationCut : std::uint8_t {
  vcNone,
  vcGameFinished,
  vcSpecific,
  vcAlpha,
  vcBeta,
  vcLimit,
  vcCalm,
  vcDepth,
  vcSelectivity,
  vcFutility,
  vcMaxDepth,
  vcHashAlpha,
  vcHashBeta,
  vcMovesRule,
  vcRepetition
};

// A reported score (centipawns from the side to move at the root; mates as +-(32767 - plies))
// with its bound, and which of the best lines it belongs to when the searcher reports several
// (1 the best; a searcher of one line always reports line 1).
struct TSubtreeStatus {
  std::int16_t Score = 0;
  TScoreBound ScoreBound = TScoreBound::sbNone;
  TVariationCut VariationCut = TVariationCut::vcNone;
  std::uint8_t MoveCount = 0;  // moves in the line
  std::string MoveStr;         // not used by the chess core
  std::uint8_t Reserved = 0;
  std::uint16_t MultiPv = 1;  // the line's rank among the best lines, from 1
};

// Why a search stopped; scNone while it runs.
enum class TStopCause : std::uint8_t {
  scNone,
  scUserAbort,
  scNoChoise,
  scNoIncrement,
  scWinScore,
  scLoseScore,
  scLevelOnNode,
  scLevelOnMove,
  scLevelOnAnalysis,
  scLevelOnDepth
};

// The record of a search as the searcher writes it. The node counter, the selective depth and the
// iteration depth live here, so that counting a node is one relaxed store.
class TSearchAnalysisInfo {
 public:
  virtual ~TSearchAnalysisInfo() = default;

  // Counts one node; the search thread is the only writer.
  void NextNode() noexcept { FNodes.IncrementBySingleWriter(); }
  // Adds nodes that other threads of the same search counted; by the same single writer.
  void AddNodes(std::uint64_t count) noexcept { FNodes.Set(FNodes.Get() + count); }
  std::uint64_t Nodes() const noexcept { return FNodes.Get(); }
  int SelDepth() const noexcept { return FSelDepth.Get(); }
  void SetSelDepth(int value) noexcept { FSelDepth.Set(value); }
  int Depth() const noexcept { return FDepth.Get(); }

  // A new iteration depth begins.
  virtual void SetDepth(int depth) = 0;
  // Analysis records added since the search began.
  virtual int AnalysisCount() const noexcept = 0;
  // The number of legal root moves (the root-move filter aside).
  virtual void SetMoveCount(int value) noexcept = 0;
  // The root move being searched (index from 0) and its text.
  virtual void SetCurrentMove(int index, const std::string& move) = 0;
  virtual void SetChangedMove(bool value) noexcept = 0;
  virtual void SetBadMove(bool value) noexcept = 0;
  // Appends a record of the first highIndex + 1 moves; the first move of a record of line 1 becomes
  // the best move.
  virtual void AddAnalysis(const TSubtreeStatus& status, std::span<const std::string> moves, int highIndex) = 0;
  // How full the search's position table is: used entries among the positions sampled. A
  // searcher without a table never calls it.
  virtual void SetHashUsage(std::uint32_t used, std::uint32_t positions) noexcept {
    (void)used;
    (void)positions;
  }

 protected:
  TRelaxedAtomic<int> FDepth{0};
  TRelaxedAtomic<std::uint64_t> FNodes{0};
  TRelaxedAtomic<int> FSelDepth{0};
};

// The interface as the searcher sees it: messages, progress drawing and the score text.
class TSearchOutput {
 public:
  virtual ~TSearchOutput() = default;

  // Callers that send debug text test this first and call TellGUIDebug only when it is on.
  void SetDebugMode(bool value) noexcept { FDebugMode.store(value, std::memory_order_relaxed); }
  bool DebugMode() const noexcept { return FDebugMode.load(std::memory_order_relaxed); }

  virtual void TellGUIInfo(const std::string& message) = 0;
  virtual void TellGUIError(const std::string& message) = 0;
  virtual void TellGUIDebug(const std::string& message) = 0;
  // A new iteration has begun; the analysis information's depth already holds it.
  virtual void DrawDepth() = 0;
  virtual void DrawSelDepth() = 0;
  // The search moved on to another root move.
  virtual void DrawMove1() = 0;
  // A new analysis record was added.
  virtual void DrawAMoves() = 0;
  // The protocol's text for a score on the reported scale with its bound.
  virtual std::string ScoreToStr(std::int16_t score, TScoreBound bound) = 0;

 private:
  std::atomic<bool> FDebugMode{false};
};

// The stop decisions as the searcher sees them. The cause is an atomic byte that another thread
// may set at any time; the node test is gated by FNextNodeTest, the node count at which the
// manager wants to be asked again.
class TSearchStopManager {
 public:
  static constexpr std::uint64_t NoNodeTest = std::numeric_limits<std::uint64_t>::max();

  virtual ~TSearchStopManager() = default;

  TStopCause Cause() const noexcept { return FCause.load(std::memory_order_relaxed); }
  bool Stopped() const noexcept { return Cause() != TStopCause::scNone; }
  // Whether the node test is due at this node count.
  bool NodeTestDue(std::uint64_t nodes) const noexcept { return nodes >= FNextNodeTest.Get(); }
  // Whether the search waits for a node-rate limit now: the threads that help it wait too, so
  // that the limit holds for the nodes of all of them.
  bool Throttling() const noexcept { return FThrottling.load(std::memory_order_relaxed); }

  // The node test: the node-rate limit, then the level's node test.
  virtual void UpdateStopNode() = 0;
  // Every root move.
  virtual void UpdateStopMove() = 0;
  // After every reported principal variation.
  virtual void UpdateStopAnalysis() = 0;
  // Before each new iteration.
  virtual void UpdateStopDepth() = 0;
  // Whether the search is an infinite analysis (it ends only by a stop).
  virtual bool InfiniteAnalysis() const noexcept = 0;

 protected:
  std::atomic<TStopCause> FCause{TStopCause::scNone};
  TRelaxedAtomic<std::uint64_t> FNextNodeTest{0};
  std::atomic<bool> FThrottling{false};
};

// The options the searcher reads.
class TSearchOptions {
 public:
  virtual ~TSearchOptions() = default;
  // "UCI_ShowCurrLine": keep the current line up to date. A relaxed flag that the search reads
  // as it goes, so that a change takes effect within the running search at no cost per node.
  bool SearchShowCurrLine() const noexcept { return FShowCurrLine.Get(); }
  void SetSearchShowCurrLine(bool value) noexcept { FShowCurrLine.Set(value); }
  const TRelaxedAtomic<bool>& ShowCurrLineSwitch() const noexcept { return FShowCurrLine; }
  // Centipawns.
  virtual std::int64_t SearchContempt() = 0;
  virtual bool SearchRandomPlay() = 0;
  // Centipawns.
  virtual std::int64_t SearchRandomValue() = 0;
  // The book file as the user named it.
  virtual std::string SearchBookFile() = 0;

 private:
  TRelaxedAtomic<bool> FShowCurrLine{false};
};

// The filter of the root moves.
class TSearchRootMoves {
 public:
  virtual ~TSearchRootMoves() = default;
  virtual bool AcceptMove(const std::string& move) const = 0;
};
