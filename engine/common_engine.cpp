/*
 * Supplies the engine behaviour that needs no knowledge of the board: the side to move, the
 * clearing of the root-move filter, the start of the search clock and the parsing of move lists.
 * Derived engines override the virtual steps, and DoMoves and SetPositionFromString call through
 * to them. Start and GetPerft each take the keep-awake request once, and OnStop gives it back
 * once, so every successful start needs one OnStop.
 */
#include "engine/common_engine.h"

#include "engine/internal_engine.h"
#include "support/exceptions.h"

TCommonEngine::TCommonEngine()
    : FOptions(std::make_unique<TArguments>()),
      FAnalysisInfo(std::make_unique<TAnalysisInfo>()),
      FRootMoves(std::make_unique<TRootMoves>()),
      FLevelManager(std::make_unique<TLevelManager>()),
      FPowerRequest(std::make_unique<TKeepAwakeRequest>()) {
  FPowerRequest->SetTitle("Analysis in progress");
  FPowerRequest->SetRequestType(TPowerRequestType::PowerRequestExecutionRequired);
}

TCommonEngine::~TCommonEngine() = default;

void TCommonEngine::DoMove(const std::string&) { SetSideToMove(SideToMove() == 0 ? 1 : 0); }

void TCommonEngine::SetPositionFromStringSpecific(const std::string&, int&) { FRootMoves->Clear(); }

void TCommonEngine::SetPositionFromString(const std::string& text) {
  // The current side goes in by reference, so an override that does not set it leaves it
  // unchanged.
  int side = SideToMove();
  SetPositionFromStringSpecific(text, side);
  SetSideToMove(side);
}

void TCommonEngine::Initialize() { FInitializationTimeStopwatch.Restart(); }

void TCommonEngine::NewGame() {
  SetSideToMove(0);
  FRootMoves->Clear();
}

void TCommonEngine::GetPerft(int depth) {
  // Checked before Stop, so a bad depth does not disturb a running search.
  if (depth <= 0) throw EArgumentOutOfRangeException("Perft requires positive number argument.");
  Stop();
  FPowerRequest->Increment();
}

void TCommonEngine::Start() {
  // Step 1. One search at a time.
  if (FAnalysisInfo->ElapsedTimeStopwatch().GetIsRunning()) throw EInvalidOperation("Engine is running.");
  // Step 2.
  FPowerRequest->Increment();
  // Clear resets the stopwatch, so the restart must follow it. The running stopwatch is also what
  // makes a second Start fail.
  FAnalysisInfo->Clear();
  FAnalysisInfo->ElapsedTimeStopwatch().Restart();
}

void TCommonEngine::OnStop() { FPowerRequest->Decrement(); }

void TCommonEngine::DoMoves(const std::string& moves) {
  FRootMoves->Clear();
  std::size_t position = 0;
  int index = 0;
  while (position < moves.size()) {
    // Runs of blanks are skipped, and trailing blanks end the loop.
    const std::size_t start = moves.find_first_not_of(' ', position);
    if (start == std::string::npos) break;
    std::size_t end = moves.find(' ', start);
    if (end == std::string::npos) end = moves.size();
    ++index;
    try {
      DoMove(moves.substr(start, end - start));
    } catch (const std::exception& error) {
      // For "e2e4 e7e9" failing at the second move, end is 9, so the text says MoveIndex 2,
      // StringIndex 10.
      throw EConvertError("(MoveIndex: " + std::to_string(index) + ", StringIndex: " + std::to_string(end + 1) +
                          "): " + error.what());
    }
    position = end;
  }
}

void TCommonEngine::SetIsReady(bool value) {
  FIsReady.store(value, std::memory_order_relaxed);
  if (!value) return;
  FInitializationTime = static_cast<TTimeSpan>(FInitializationTimeStopwatch.GetElapsed());
  if (FInitializationTimeStopwatch.GetIsRunning()) FInitializationTimeStopwatch.Stop();
}

void AssignEngineToCommand(TCustomCommand& command, TInternalEngine* engine) {
  // The two command kinds do not derive from one another and each holds its own engine pointer, so
  // both are tried.
  if (auto* engineCommand = dynamic_cast<TEngineCommand*>(&command)) engineCommand->SetInternalEngine(engine);
  if (auto* simpleCommand = dynamic_cast<TSimpleEngineCommand*>(&command)) simpleCommand->SetInternalEngine(engine);
}
