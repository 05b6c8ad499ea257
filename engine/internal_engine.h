// The engine that runs inside this process: the common options, the stop and draw managers, the
// one-second timer, the output, the game variant and the opponent. It implements the start of a
// search (levels, book, timer) and its end (best move, draw offer, making the move). The concrete
// engine (quorlin_engine.h) connects the chess core.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/coty.h"
#include "engine/common_engine.h"
#include "engine/common_engine_options.h"
#include "engine/draw_manager.h"
#include "engine/engine_output.h"
#include "engine/stop_manager.h"
#include "shell/kw_thread.h"

class TGameVariant;
class TInternalEngine;

// The one-second tick during a search: the output's once-a-second report and, with
// "UCI_ShowCurrLine", the current line. Errors are logged, never shown.
class TOneSecondTimer : public TKwThreadTimer {
 public:
  TOneSecondTimer();
  ~TOneSecondTimer() override;
  void SetInternalEngine(TInternalEngine* engine) noexcept { FInternalEngine = engine; }

 protected:
  void DoTimer() override;

 private:
  TInternalEngine* FInternalEngine = nullptr;
};

// The game as an engine holds it (its board, game record and side to move), saved by whatever
// borrows the board for positions of its own, such as the benchmark.
class TGameSnapshot {
 public:
  virtual ~TGameSnapshot() = default;
};

enum class TOpponentType { otComputer, otHuman };

struct TOpponent {
  std::string Title;
  std::intptr_t Elo = 0;
  TOpponentType OpponentType = TOpponentType::otComputer;
  std::string Name;
};

class TInternalEngine : public TCommonEngine {
 public:
  TInternalEngine();
  ~TInternalEngine() override;

  // Calls the stop manager's Abort, then the inherited operation.
  void Stop() override;
  // The search's start, all inside an error guard: see the steps in the source.
  void Start() override;

  // The number of moves to plan for when a clock level gives none.
  virtual int GetDefaultMoveCount() = 0;
  // The moves the side to move has played since the game's position was set.
  virtual std::uint32_t GetOwnMovesPlayed() const = 0;
  // The number in the game of the move to be searched (the first move of either side is 1).
  virtual std::uint32_t GetGameMoveNumber() const { return GetOwnMovesPlayed() + 1; }
  // Whether the next search plans a clock with the strong search's own plan (strong_clock.h), and
  // completes its first iteration whatever its level says.
  virtual bool UsesStrongClockPlan() const { return false; }
  // Whether the next search asks the book first: "Own Book" on and "UCI_AnalyseMode" off; with the
  // strong search only for a game's move (on a clock or a time per move), since an analysis (an
  // infinite search, a depth, node or mate limit) wants a searched answer.
  bool ConsultsBook() const;
  // Stores a different variant and reports "Game variant changed to: " + its name.
  virtual void SetGameVariant(TGameVariant* variant);
  // Ends a search: the best move, a draw offer, and the move itself when the engine plays alone.
  virtual void DoBestMove();
  // Clears the root-move filter.
  virtual void Undo();
  // The text under which the searchers name a move of the position (the root-move filter's
  // form). A text that is not a legal move here raises the error that DoMove would raise.
  virtual std::string RootMoveText(const std::string& move) const = 0;
  // The option values, then analyze mode, infinite analysis and the level.
  virtual void EngineStateToConsole();
  virtual void EvalToConsole() = 0;
  virtual void WriteBoardToConsole(const std::string& parameters) = 0;
  // The current search line.
  virtual std::string GetCurrentLine() = 0;
  // A copy of the engine's board.
  virtual Tpozice Pozice() const = 0;

  // Under UCI an infinite search reports its best move only after "stop": a search that ends by
  // itself holds the report until Stop, ReleaseHeldBestMove or the next Start.
  void SetHoldInfiniteBestMove(bool value) noexcept { FHoldInfiniteBestMove.store(value, std::memory_order_relaxed); }
  bool BestMoveHeld() const noexcept { return FBestMoveHeld.load(); }
  // Reports a held best move now (end of input, "quit").
  void ReleaseHeldBestMove();
  // Stops a running search and waits for it; its best move is neither reported nor played.
  virtual void CancelSearch() = 0;
  // Waits for a search that has been told to stop (or has reached its limit) and is ending.
  virtual void WaitForStoppingSearch() {}
  // A protocol has added its own options to the engine's (before it lists them): an engine whose
  // options go beyond those of the family moves them after the protocol's.
  virtual void ProtocolOptionsAdded() {}
  // The game as it stands, and the game put back as it was saved (no search may run).
  virtual std::unique_ptr<TGameSnapshot> SaveGame() const = 0;
  virtual void RestoreGame(const TGameSnapshot& snapshot) = 0;
  // While set, a search reports its progress but neither announces nor plays its best move.
  void SetQuietBestMove(bool value) noexcept { FQuietBestMove.store(value); }

  // Pondering: a search that thinks on the opponent's time, in the position after the reply the
  // engine expects. No level stops it until PonderHit; Stop ends it and reports its best move at
  // once. An engine that cannot ponder (CanPonder) searches such a request as an ordinary search.
  //
  // The next Start is a ponder search (UCI's "go ponder"); Start consumes the request.
  void SetPonderRequest(bool value) noexcept { FPonderRequest.store(value); }
  // After announcing and playing its own move, the engine ponders by itself on the reply it
  // expects, when its option asks for that (WinBoard's way: "hard").
  void SetPonderAfterMove(bool value) noexcept { FPonderAfterMove.store(value); }
  bool PonderAfterMove() const noexcept { return FPonderAfterMove.load(); }
  // Whether a ponder search runs that the opponent's move has not yet decided.
  bool Pondering() const;
  enum class TPonderHit : std::uint8_t {
    phNone,       // no ponder search: nothing changed
    phContinued,  // the search goes on as an ordinary one; the levels count from now
    phEnded       // the ponder search had ended by itself; a best move it held is reported now
  };
  // The opponent played the expected move.
  TPonderHit PonderHit();

  // Calls the output's AcceptDraw when the draw manager accepts draws.
  void OpponentRequireDraw();

 protected:
  // Whether the next search may ponder.
  virtual bool CanPonder() const { return false; }
  // Whether the search that ends offers its expected reply with its best move.
  virtual bool OffersPonderMove() const { return false; }
  // Prepares the own level for a search of the time left now: a clock without moves-to-go gets the
  // default move count, and its times are planned from the remaining time and the moves played;
  // the opponent's clock likewise. Raises "No level is set." without a level.
  virtual void PrepareLevels(TCustomLevel* level);
  // Marks the search just armed as a ponder search (the stop manager ignores the levels).
  void BeginPondering();

 public:
  // Installs the output (the engine owns it) and hands it to the stop manager.
  void SetOutput(std::unique_ptr<TEngineOutput> output);
  TEngineOutput* Output() const noexcept { return FOutput.get(); }
  void SetDoMoveAfterStop(bool value) noexcept { FDoMoveAfterStop.store(value, std::memory_order_relaxed); }
  bool DoMoveAfterStop() const noexcept { return FDoMoveAfterStop.load(std::memory_order_relaxed); }
  void SetOpponent(const TOpponent& opponent) { FOpponent = opponent; }
  const TOpponent& Opponent() const noexcept { return FOpponent; }
  TGameVariant* GameVariant() const noexcept { return FGameVariant; }

  TCommonEngineOptions& CommonOptions() noexcept { return *FCommonOptions; }
  TStopManager& StopManager() noexcept { return *FStopManager; }
  TDrawManager& DrawManager() noexcept { return *FDrawManager; }
  TOneSecondTimer& OneSecondTimer() noexcept { return *FOneSecondTimer; }

 protected:
  TGameVariant* FGameVariant = nullptr;
  std::atomic<bool> FDoMoveAfterStop{false};
  std::unique_ptr<TOneSecondTimer> FOneSecondTimer;
  std::unique_ptr<TCommonEngineOptions> FCommonOptions;
  std::unique_ptr<TStopManager> FStopManager;
  std::unique_ptr<TDrawManager> FDrawManager;
  std::unique_ptr<TEngineOutput> FOutput;
  TOpponent FOpponent;
  // Set while CancelSearch waits: DoBestMove then reports and plays nothing.
  std::atomic<bool> FDiscardBestMove{false};
  std::atomic<bool> FQuietBestMove{false};
  std::atomic<bool> FHoldInfiniteBestMove{false};
  std::atomic<bool> FBestMoveHeld{false};
  std::atomic<bool> FStopRequested{false};  // Stop was called since the search began
  std::atomic<bool> FPonderRequest{false};
  std::atomic<bool> FPonderAfterMove{false};
  // Set by DoBestMove when it played the engine's move on the board.
  std::atomic<bool> FMovePlayed{false};
  // Orders the ponder search's end (DoBestMove) against PonderHit, and in the concrete engine the
  // start of a ponder search on the search thread against the commands that wait for that thread.
  mutable std::mutex FPonderLock;
  enum class TPonderPhase : std::uint8_t { ppNone, ppPondering, ppEnded };
  TPonderPhase FPonderPhase = TPonderPhase::ppNone;  // guarded by FPonderLock
};
