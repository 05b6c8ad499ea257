// The framework's abstract chess engine and the commands that act on an engine.
//
// TCommonEngine holds the engine's options, analysis information, root-move filter and level
// manager, tracks the side to move and defines the operations through which the protocols drive
// an engine: set a position, play moves, start and stop a search, perft, undo. TInternalEngine
// (internal_engine.h) adds what an engine running inside this process needs.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/analysis_info.h"
#include "engine/levels.h"
#include "engine/power_request.h"
#include "engine/root_moves.h"
#include "engine/time_span.h"
#include "shell/arguments.h"
#include "shell/commands.h"
#include "shell/stopwatch.h"

class TCommonEngine {
 public:
  TCommonEngine();
  virtual ~TCommonEngine();
  TCommonEngine(const TCommonEngine&) = delete;
  TCommonEngine& operator=(const TCommonEngine&) = delete;

  // Plays a move given in coordinate notation; here only the side to move changes.
  virtual void DoMove(const std::string& move);
  // Sets the position from its text (a FEN); here only the root-move filter is cleared.
  virtual void SetPositionFromStringSpecific(const std::string& text, int& sideToMove);
  virtual void Initialize();
  virtual void WaitForReady() {}
  virtual void Finalize() {}
  virtual void NewGame();
  virtual void SetStartPos() = 0;
  // Raises "Perft requires positive number argument." for a depth of 0 or less.
  virtual void GetPerft(int depth);
  // Blocks until the running search has ended or the time has passed; true when it ended.
  virtual bool WaitForCalculationDone(std::int64_t milliseconds) = 0;
  // Raises "Engine is running." while a search runs; otherwise acquires the keep-awake request
  // and clears and restarts the analysis information.
  virtual void Start();
  virtual void BookMoves() {}
  virtual void Stop() {}
  virtual void Pause() {}
  virtual void Resume() {}
  // The end of every search: releases the keep-awake request.
  virtual void OnStop();

  // Clears the root-move filter, then plays the blank-separated moves one by one. A failing move's
  // error is raised again with "(MoveIndex: n, StringIndex: k): " in front, n counted from 1 and k
  // the position just after the move; the moves before it stay played.
  void DoMoves(const std::string& moves);
  void SetPositionFromString(const std::string& text);

  // Records the time from Initialize when the engine becomes ready.
  void SetIsReady(bool value);
  bool IsReady() const noexcept { return FIsReady.load(std::memory_order_relaxed); }
  void SetTerminated(bool value) noexcept { FTerminated.store(value, std::memory_order_relaxed); }
  bool Terminated() const noexcept { return FTerminated.load(std::memory_order_relaxed); }
  void SetTitle(const std::string& value) { FTitle = value; }
  const std::string& Title() const noexcept { return FTitle; }
  void SetAuthor(const std::string& value) { FAuthor = value; }
  const std::string& Author() const noexcept { return FAuthor; }
  void SetId(std::intptr_t value) noexcept { FId = value; }
  std::intptr_t Id() const noexcept { return FId; }
  // 0 White to move, 1 Black.
  void SetSideToMove(int value) noexcept { FSideToMove.store(value, std::memory_order_relaxed); }
  int SideToMove() const noexcept { return FSideToMove.load(std::memory_order_relaxed); }
  TTimeSpan InitializationTime() const noexcept { return FInitializationTime; }

  TArguments& Options() noexcept { return *FOptions; }
  TAnalysisInfo& AnalysisInfo() noexcept { return *FAnalysisInfo; }
  TRootMoves& RootMoves() noexcept { return *FRootMoves; }
  TLevelManager& LevelManager() noexcept { return *FLevelManager; }
  TKeepAwakeRequest& PowerRequest() noexcept { return *FPowerRequest; }

 protected:
  std::string FTitle;
  std::string FAuthor;
  std::unique_ptr<TArguments> FOptions;
  std::recursive_mutex FCriticalSection;
  std::unique_ptr<TAnalysisInfo> FAnalysisInfo;
  std::atomic<int> FSideToMove{0};
  std::unique_ptr<TRootMoves> FRootMoves;
  std::atomic<bool> FIsReady{false};
  std::atomic<bool> FTerminated{false};
  std::unique_ptr<TLevelManager> FLevelManager;
  std::unique_ptr<TKeepAwakeRequest> FPowerRequest;
  TTimeSpan FInitializationTime = 0;
  TStopwatch FInitializationTimeStopwatch;
  std::intptr_t FId = 0;
};

class TInternalEngine;

// A command that acts on an engine and reads its parameters.
class TEngineCommand : public TCustomCommand {
 public:
  using TCustomCommand::TCustomCommand;
  void SetInternalEngine(TInternalEngine* engine) noexcept { FInternalEngine = engine; }
  TInternalEngine* InternalEngine() const noexcept { return FInternalEngine; }

 protected:
  TInternalEngine* FInternalEngine = nullptr;
};

// A command that acts on an engine and takes no parameters.
class TSimpleEngineCommand : public TSimpleCommand {
 public:
  using TSimpleCommand::TSimpleCommand;
  void SetInternalEngine(TInternalEngine* engine) noexcept { FInternalEngine = engine; }
  TInternalEngine* InternalEngine() const noexcept { return FInternalEngine; }

 protected:
  TInternalEngine* FInternalEngine = nullptr;
};

// Hands the engine to a command of either engine kind; other commands are left alone.
void AssignEngineToCommand(TCustomCommand& command, TInternalEngine* engine);
