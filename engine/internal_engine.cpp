#include "engine/internal_engine.h"

#include <algorithm>

#include "core/generic_position.h"
#include "shell/log.h"
#include "shell/project_info.h"
#include "support/exceptions.h"
#include "support/main_timer.h"

TOneSecondTimer::TOneSecondTimer() : TKwThreadTimer("OneSecondTimer") { SetInterval(MainTimer().Frequency()); }

TOneSecondTimer::~TOneSecondTimer() { TerminateAndWaitFor(); }

void TOneSecondTimer::DoTimer() {
  TKwThreadTimer::DoTimer();
  try {
    TInternalEngine* engine = FInternalEngine;
    if (engine == nullptr || engine->Output() == nullptr) return;
    engine->Output()->OneSecond();
    if (engine->CommonOptions().ShowCurrLine().GetValue()) engine->Output()->DrawCurrLine(engine->GetCurrentLine());
  } catch (const std::exception& error) {
    GlobalLog(error.what(), TMessageLevel::mlError);
  }
}

TInternalEngine::TInternalEngine() {
  FTitle = ProjectInfo()[TProjectInfoName::piProductName] + " " + ProjectInfo()[TProjectInfoName::piProductVersion];
  FCommonOptions = std::make_unique<TCommonEngineOptions>();
  FCommonOptions->AddTo(*FOptions);
  // The two overheads reach the time control through the analysis information, in milliseconds.
  auto averageOverhead = [this](TCustomArgument&) {
    FAnalysisInfo->SetAverageMoveOverhead(MillisecondsToTimeSpan(FCommonOptions->AverageMoveOverhead().GetValue()));
  };
  auto maximalOverhead = [this](TCustomArgument&) {
    FAnalysisInfo->SetMaximalMoveOverhead(MillisecondsToTimeSpan(FCommonOptions->MaximalMoveOverhead().GetValue()));
  };
  FCommonOptions->AverageMoveOverhead().SetOnChange(averageOverhead);
  FCommonOptions->MaximalMoveOverhead().SetOnChange(maximalOverhead);
  averageOverhead(FCommonOptions->AverageMoveOverhead());
  maximalOverhead(FCommonOptions->MaximalMoveOverhead());
  FOneSecondTimer = std::make_unique<TOneSecondTimer>();
  FOneSecondTimer->SetInternalEngine(this);
  FStopManager = std::make_unique<TStopManager>();
  FStopManager->SetLevelManager(FLevelManager.get());
  FStopManager->SetAnalysisInfo(FAnalysisInfo.get());
  FDrawManager = std::make_unique<TDrawManager>();
}

TInternalEngine::~TInternalEngine() {
  // The timer reads the output and the options: it ends first.
  FOneSecondTimer.reset();
  FDrawManager.reset();
  FStopManager.reset();
  FCommonOptions.reset();
  FOutput.reset();
}

void TInternalEngine::Stop() {
  FStopRequested.store(true);
  // Only a search in progress is aborted (its stopwatch runs from Start to DoBestMove): a stop
  // without one reports no stop cause.
  if (FAnalysisInfo->ElapsedTimeStopwatch().GetIsRunning()) FStopManager->Abort();
  TCommonEngine::Stop();
  ReleaseHeldBestMove();
}

void TInternalEngine::ReleaseHeldBestMove() {
  if (FBestMoveHeld.exchange(false)) FOutput->ShowBestMove();
}

void TInternalEngine::Start() {
  // A ponder request belongs to this start only, also when the start is refused.
  const bool ponder = FPonderRequest.exchange(false) && CanPonder();
  // Every search reports its best move once: one still held goes out before the next begins,
  // while the analysis information still holds it (a move is held only by a search that has
  // ended, so a start that is refused below has released nothing).
  ReleaseHeldBestMove();
  // Step 1. A refusal while a search runs leaves that search alone.
  TCommonEngine::Start();
  FStopRequested.store(false);
  FMovePlayed.store(false);
  {
    std::lock_guard lock(FPonderLock);
    FPonderPhase = TPonderPhase::ppNone;
  }
  try {
    // Step 2.
    FOutput->Start();
    FStopManager->Start();
    if (ponder) BeginPondering();
    // Step 3. The levels.
    if (!FLevelManager->InfiniteAnalysis()) PrepareLevels(FLevelManager->MyLevel().get());
    // Step 4.
    FAnalysisInfo->ElapsedTimeStopwatch().Restart();
    FOneSecondTimer->SetEnabled(true);
    // Step 5. The book.
    if (FCommonOptions->OwnBook().GetValue()) BookMoves();
    // Step 6. A book move ends the start without a search.
    if (FAnalysisInfo->AnalysisCount() > 0 && !FLevelManager->InfiniteAnalysis()) throw EAbort("Book move found.");
  } catch (const std::exception&) {
    // Step 7. The interface still gets a best move (the book's, or none).
    DoBestMove();
    OnStop();
    throw;
  }
}

void TInternalEngine::PrepareLevels(TCustomLevel* level) {
  if (level == nullptr) throw EInvalidOperation("No level is set.");
  auto* clock = dynamic_cast<TTimeControlLevel*>(level);
  if (clock == nullptr) return;
  if (clock->MoveCount() == 0) {
    clock->SetMoveCount(static_cast<std::uint32_t>(GetDefaultMoveCount()));
    clock->SetSuddenDeath(true);
  }
  // The interface's clock, or the one the engine keeps when the interface tells none.
  clock->SetIncrementTime(FLevelManager->MyClockTold() ? FLevelManager->MyRemainTime() : clock->KeptClock());
  clock->SetStrongPlan(UsesStrongClockPlan());
  const std::uint32_t moveNumber = GetGameMoveNumber();
  clock->SetMoveNumber(moveNumber);
  // A periodic clock's moves count by the game's move numbers (a position set by FEN brings its
  // own): those played in the current period are already behind, and the time left is planned
  // for the rest of it.
  const std::uint32_t period = clock->MoveCount();
  clock->SetMoveIndex(clock->Periodic() && period > 0 ? (std::max<std::uint32_t>(moveNumber, 1) - 1) % period : 0);
  if (auto* opponent = dynamic_cast<TTimeControlLevel*>(FLevelManager->OpponentLevel().get())) {
    opponent->SetIncrementTime(FLevelManager->OpponentRemainTime());
    opponent->SetMoveIndex(0);
  }
  // The strong search plans every move by itself: its plan is shown in debug mode only.
  if (!clock->StrongPlan()) {
    FOutput->TellGUIInfo(level->GetAsString());
  } else if (FOutput->DebugMode()) {
    FOutput->TellGUIDebug(level->GetAsString());
    FOutput->TellGUIDebug(clock->StrongClock().GetAsString());
  }
}

void TInternalEngine::BeginPondering() {
  std::lock_guard lock(FPonderLock);
  FPonderPhase = TPonderPhase::ppPondering;
  FStopManager->SetPondering(true);
}

bool TInternalEngine::Pondering() const {
  std::lock_guard lock(FPonderLock);
  return FPonderPhase == TPonderPhase::ppPondering;
}

TInternalEngine::TPonderHit TInternalEngine::PonderHit() {
  std::lock_guard lock(FPonderLock);
  switch (FPonderPhase) {
    case TPonderPhase::ppNone: return TPonderHit::phNone;
    case TPonderPhase::ppEnded:
      // The search ended by itself while pondering: the move it held may go now.
      FPonderPhase = TPonderPhase::ppNone;
      ReleaseHeldBestMove();
      return TPonderHit::phEnded;
    case TPonderPhase::ppPondering: break;
  }
  // The search goes on as an ordinary one, on the clock as it stands now (the interface may have
  // told the time left meanwhile): the level is planned again and counts from this moment, so the
  // time spent pondering is the opponent's, and what the search learned meanwhile is a gift.
  FPonderPhase = TPonderPhase::ppNone;
  FAnalysisInfo->SetPonderedMove({});
  try {
    if (!FLevelManager->InfiniteAnalysis()) {
      if (std::shared_ptr<TCustomLevel> level = FStopManager->Level()) PrepareLevels(level.get());
    }
  } catch (...) {
    // The search is no ponder search any more in any case: its levels apply as they stand.
    FAnalysisInfo->RestartClock();
    FStopManager->PonderHit();
    throw;
  }
  FAnalysisInfo->RestartClock();
  FStopManager->PonderHit();
  return TPonderHit::phContinued;
}

void TInternalEngine::SetGameVariant(TGameVariant* variant) {
  if (variant == FGameVariant) return;
  FGameVariant = variant;
  if (FOutput)
    FOutput->TellGUIInfo("Game variant changed to: " + (variant != nullptr ? variant->Name() : std::string("N/A")));
}

void TInternalEngine::DoBestMove() {
  // Step 1. From here on a new search may start, and nothing is left to abort.
  FStopManager->Finish();
  FOneSecondTimer->SetEnabled(false);
  if (FAnalysisInfo->ElapsedTimeStopwatch().GetIsRunning()) FAnalysisInfo->ElapsedTimeStopwatch().Stop();
  // The reply expected to the best move: line 1's second move, when the engine offers one.
  std::string ponderMove;
  if (OffersPonderMove()) {
    const std::shared_ptr<const TAnalysis> line = FAnalysisInfo->LastAnalysis();
    const std::string best = FAnalysisInfo->BestMove();
    if (line && std::min<std::size_t>(line->Status.MoveCount, line->Moves.size()) >= 2 && !best.empty() &&
        line->Moves[0] == best)
      ponderMove = line->Moves[1];
  }
  FAnalysisInfo->SetPonderMove(ponderMove);
  // A ponder search that the opponent's move has not decided ends here unanswered: it announces
  // and plays nothing, and under UCI it holds its best move until "ponderhit" or "stop".
  std::unique_lock ponderLock(FPonderLock);
  const bool unanswered = FPonderPhase == TPonderPhase::ppPondering;
  if (unanswered) FPonderPhase = TPonderPhase::ppEnded;
  // A cancelled or quiet search says nothing and plays nothing.
  if (FDiscardBestMove.load() || FQuietBestMove.load()) return;
  // Step 2. An infinite search (or a ponder search) that ended by itself waits for "stop" when
  // asked to. Stop sets its flag before it looks for a held move, and this side holds before it
  // looks at the flag, so one of the two reports the move; PonderHit decides under the same lock.
  if (FHoldInfiniteBestMove.load(std::memory_order_relaxed) && (FLevelManager->InfiniteAnalysis() || unanswered) &&
      !FStopRequested.load()) {
    FBestMoveHeld.store(true);
    if (FStopRequested.load()) ReleaseHeldBestMove();
  } else {
    FOutput->ShowBestMove();
  }
  ponderLock.unlock();
  // Step 3.
  if (!DoMoveAfterStop() || unanswered) return;
  // Step 4. The draw decisions from the final score.
  const std::shared_ptr<const TAnalysis> last = FAnalysisInfo->LastAnalysis();
  if (last && (last->Status.ScoreBound == TScoreBound::sbExact || last->Status.ScoreBound == TScoreBound::sbLower)) {
    FDrawManager->SetContemptValue(static_cast<std::int16_t>(FCommonOptions->ContemptValue().GetValue()));
    FDrawManager->Update(last->Status.Score);
  } else {
    FDrawManager->Clear();
  }
  // Step 5.
  if (FDrawManager->OfferDraw()) FOutput->OfferDraw();
  // Step 6.
  FOutput->DoImportMove();
  // Step 7. The move announced is the move played: also one reported before the first analysis
  // record (a root move the search had begun), so the interface and the engine's board agree.
  if (const std::string best = FAnalysisInfo->BestMove(); !best.empty()) {
    DoMove(best);
    FMovePlayed.store(true);
    // A clock nobody tells the engine runs on the engine's own account.
    if (!FLevelManager->InfiniteAnalysis() && !FLevelManager->MyClockTold())
      if (auto* clock = dynamic_cast<TTimeControlLevel*>(FStopManager->Level().get()))
        clock->ChargeMove(FAnalysisInfo->ElapsedTime());
  }
}

void TInternalEngine::Undo() { FRootMoves->Clear(); }

void TInternalEngine::EngineStateToConsole() {
  FOptions->WriteValuesToCommonOutput();
  FOutput->TellGUIInfo(std::string("Analyze Mode: ") + (DoMoveAfterStop() ? "false" : "true"));
  FOutput->TellGUIInfo(std::string("Infinite Analysis: ") + (FLevelManager->InfiniteAnalysis() ? "true" : "false"));
  if (auto level = FLevelManager->MyLevel()) FOutput->TellGUIInfo("Level: " + level->GetAsString());
}

void TInternalEngine::OpponentRequireDraw() {
  if (FDrawManager->AcceptDraw()) FOutput->AcceptDraw();
}

void TInternalEngine::SetOutput(std::unique_ptr<TEngineOutput> output) {
  FOutput = std::move(output);
  FStopManager->SetEngineOutput(FOutput.get());
}
