/*
 * Keeps the running account of a search and derives from it the best move, the times and the
 * forecasts for the next iteration. Clear comes first, then SetDepth closes each iteration as the
 * next begins, and AddAnalysis turns the counters of the moment into a published record that may
 * replace the best move. Both estimates extrapolate from the last two iterations that SetDepth
 * closed. Plain counters are atomics, while texts, records and handlers are touched under FLock.
 * Handlers are copied under that lock and called after its release, so they may call back into
 * this object.
 */
#include "engine/analysis_info.h"

#include <algorithm>
#include <limits>

namespace {

// StopCauseText uses the enumerator's number as the index, so the entries must stand in the order
// of TStopCause.
constexpr const char* StopCauseTexts[] = {
    "None",       "User Abort",    "No Choise",     "No Increment",      "Win Score",
    "Lose Score", "Level On Node", "Level On Move", "Level On Analysis", "Level On Depth"};

// value * value / divisor rounded half up, saturated; the caller makes sure divisor > 0.
std::uint64_t SquareOver(std::uint64_t value, std::uint64_t divisor) {
  // The product is formed in 128 bits, so even the largest value cannot overflow before the
  // division. Adding half the divisor rounds: 7 * 7 / 2 gives (49 + 1) / 2 = 25.
  unsigned __int128 quotient = (static_cast<unsigned __int128>(value) * value + divisor / 2) / divisor;
  return quotient > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                              : static_cast<std::uint64_t>(quotient);
}

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  // The room left is compared before adding, because an unsigned sum would wrap to a small number.
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

std::uint64_t TAnalysis::NodesPerSecond() const {
  if (ElapsedTime <= 0) return 0;
  double seconds = TimeSpanToSeconds(ElapsedTime);
  // The cast truncates, so adding 0.5 rounds: 2000 nodes in 0.3 s give 6667.17, hence 6667.
  return static_cast<std::uint64_t>(static_cast<double>(Nodes) / seconds + 0.5);
}

const char* StopCauseText(TStopCause cause) noexcept {
  auto index = static_cast<std::size_t>(cause);
  return index < std::size(StopCauseTexts) ? StopCauseTexts[index] : "?";
}

// A frozen time, the move count, the start position and both handlers also survive.
void TAnalysisInfo::Clear() {
  FElapsedTime.Reset();
  FDepth.Set(0);
  FSelDepth.Set(0);
  FBestMoveSince.Set(0);
  // With this and FLastCallNodes at zero, the first SetDepth measures from the start of the
  // search.
  FLastCallTime.Set(0);
  FDepthNodes.Set(0);
  FLastDepthNodes.Set(0);
  FLastCallNodes.Set(0);
  FStopCause.Set(TStopCause::scNone);
  FHashNew.Set(0);
  FHashPos.Set(0);
  FNodes.Set(0);
  FNodesPerSec.Set(0);
  FClockOrigin.Set(0);
  std::lock_guard lock(FLock);
  FBestMove.clear();
  FPonderMove.clear();
  FPonderedMove.clear();
  // LastAnalysis uses this index without a bounds check, so it has to be reset under the same lock
  // that empties the list.
  FMainLineIndex = -1;
  FCurrentMoveIndex.Set(-1);
  FCurrentMove.clear();
  FAnalysis.clear();
  FActualAnalysisIndex.Set(0);
  FAnalysisCount.Set(0);
}

TTimeSpan TAnalysisInfo::SearchTime() {
  TTimeSpan fixed = FFixedElapsedTime.Get();
  // Zero is a valid frozen time; only a negative value means the stopwatch counts.
  if (fixed >= 0) return fixed;
  return static_cast<TTimeSpan>(FElapsedTime.GetElapsed());
}

TTimeSpan TAnalysisInfo::ElapsedTime() {
  TTimeSpan fixed = FFixedElapsedTime.Get();
  // A frozen time is returned whole, without taking off the origin, so both times then agree.
  if (fixed >= 0) return fixed;
  return static_cast<TTimeSpan>(FElapsedTime.GetElapsed()) - FClockOrigin.Get();
}

void TAnalysisInfo::RestartClock() {
  // Under the lock that guards the best move, so that a change of it meanwhile is not lost.
  std::lock_guard lock(FLock);
  const TTimeSpan origin = static_cast<TTimeSpan>(FElapsedTime.GetElapsed());
  // FBestMoveSince is counted from the old origin and must move with it. With the origin at 0, a
  // change at 3000 and a restart at 5000, it becomes -2000, still 2000 before the new zero.
  const TTimeSpan shift = origin - FClockOrigin.Get();
  FClockOrigin.Set(origin);
  FBestMoveSince.Set(FBestMoveSince.Get() - shift);
}

void TAnalysisInfo::SetDepth(int depth) {
  // Repeating the current depth must not close the iteration again, or its duration and node count
  // would be overwritten by a fragment.
  if (depth == FDepth.Get()) return;
  // Close the iteration that ends: its duration and node count, measured from the last change in
  // search time, which a restarted clock leaves alone.
  TTimeSpan now = SearchTime();
  // The older duration is saved before the next line overwrites it; the node counts below follow
  // the same order.
  FLastDepthElapsedTime.Set(FDepthElapsedTime.Get());
  FDepthElapsedTime.Set(now - FLastCallTime.Get());
  FLastCallTime.Set(now);
  FLastDepthNodes.Set(FDepthNodes.Get());
  std::uint64_t nodes = FNodes.Get();
  std::uint64_t lastCallNodes = FLastCallNodes.Get();
  // A node count below the last mark would wrap in the unsigned subtraction, so the previous
  // iteration's count is kept and the mark does not move back.
  if (nodes >= lastCallNodes) FDepthNodes.Set(nodes - lastCallNodes);
  FLastCallNodes.Set(std::max(nodes, lastCallNodes));
  FSelDepth.Set(0);
  FChangedMove.Set(false);
  FBadMove.Set(false);
  FDepth.Set(depth);
}

void TAnalysisInfo::SetCurrentMove(int index, const std::string& move) {
  std::lock_guard lock(FLock);
  FCurrentMove = move;
  FCurrentMoveIndex.Set(index);
  // This stopgap raises no event and leaves FBestMoveSince alone.
  if (FBestMove.empty()) FBestMove = move;
}

std::string TAnalysisInfo::CurrentMove() const {
  std::lock_guard lock(FLock);
  return FCurrentMove;
}

// The caller must hold FLock. The flag is set on every path, so callers may pass it uninitialised.
void TAnalysisInfo::ChangeBestMoveLocked(const std::string& move, TTimeSpan now, bool& changed) {
  changed = move != FBestMove;
  if (!changed) return;
  FBestMove = move;
  FBestMoveSince.Set(now);
}

void TAnalysisInfo::SetBestMove(const std::string& move) {
  TTimeSpan now = ElapsedTime();
  bool changed;
  TNotifyEvent handler;
  {
    std::lock_guard lock(FLock);
    ChangeBestMoveLocked(move, now, changed);
    // The mutex is not recursive: a handler run under it that asked for BestMove would block
    // itself.
    if (changed) handler = FOnBestMove;
  }
  if (handler) handler(*this);
}

std::string TAnalysisInfo::BestMove() const {
  std::lock_guard lock(FLock);
  return FBestMove;
}

void TAnalysisInfo::SetStartPosition(const std::string& value) {
  std::lock_guard lock(FLock);
  FStartPosition = value;
}

std::string TAnalysisInfo::StartPosition() const {
  std::lock_guard lock(FLock);
  return FStartPosition;
}

void TAnalysisInfo::AddAnalysis(const TSubtreeStatus& status, std::span<const std::string> moves, int highIndex) {
  // Two clocks are used here: the best move is stamped with the levels' time, the record with the
  // search time.
  TTimeSpan now = ElapsedTime();
  auto record = std::make_shared<TAnalysis>();
  record->Status = status;
  record->ElapsedTime = SearchTime();
  record->Nodes = static_cast<std::uint32_t>(FNodes.Get());
  record->Depth = static_cast<std::uint8_t>(FDepth.Get());
  record->SelDepth = static_cast<std::uint8_t>(FSelDepth.Get());
  record->ActMove = static_cast<std::uint8_t>(highIndex + 1);
  // A highIndex of -1 gives no moves and 2 gives three; the span's own size caps the number.
  std::size_t wanted = highIndex < 0 ? 0 : static_cast<std::size_t>(highIndex) + 1;
  auto copied = moves.first(std::min(wanted, moves.size()));
  record->Moves.assign(copied.begin(), copied.end());

  const bool mainLine = status.MultiPv <= 1;
  TNotifyEvent handler;
  {
    std::lock_guard lock(FLock);
    // From here on readers can reach the record, so its fields must be complete; the local pointer
    // is empty afterwards.
    FAnalysis.push_back(std::move(record));
    // The old count is the new record's index. For the first record the actual index is already 0;
    // for the second, 0 == 1 - 1 moves it to 1.
    int count = FAnalysisCount.Get();
    // An index that follows the newest record keeps following it.
    if (FActualAnalysisIndex.Get() == count - 1) FActualAnalysisIndex.Set(count);
    FAnalysisCount.Set(count + 1);
    // The other lines are shown, but the move to play is line 1's.
    if (mainLine) {
      FMainLineIndex = count;
      std::string first;
      auto actual = static_cast<std::size_t>(FActualAnalysisIndex.Get());
      // A record without moves leaves the text empty, which empties the best move until the next
      // SetCurrentMove or record fills it.
      if (actual < FAnalysis.size() && !FAnalysis[actual]->Moves.empty()) first = FAnalysis[actual]->Moves.front();
      bool changed;
      // The flag is dropped on purpose: a change made here is announced by OnAddAnalysis, not by
      // OnBestMove.
      ChangeBestMoveLocked(first, now, changed);
    }
    handler = FOnAddAnalysis;
  }
  if (handler) handler(*this);
}

std::shared_ptr<const TAnalysis> TAnalysisInfo::GetAnalysis(int index) const {
  std::lock_guard lock(FLock);
  if (index < 0 || static_cast<std::size_t>(index) >= FAnalysis.size()) return nullptr;
  // The shared pointer keeps the record alive for the reader even if Clear drops it from the list.
  return FAnalysis[static_cast<std::size_t>(index)];
}

std::shared_ptr<const TAnalysis> TAnalysisInfo::LastAnalysis() const {
  std::lock_guard lock(FLock);
  return FMainLineIndex >= 0 ? FAnalysis[static_cast<std::size_t>(FMainLineIndex)] : nullptr;
}

void TAnalysisInfo::SetPonderMove(const std::string& move) {
  std::lock_guard lock(FLock);
  FPonderMove = move;
}

std::string TAnalysisInfo::PonderMove() const {
  std::lock_guard lock(FLock);
  return FPonderMove;
}

void TAnalysisInfo::SetPonderedMove(const std::string& move) {
  std::lock_guard lock(FLock);
  FPonderedMove = move;
}

std::string TAnalysisInfo::PonderedMove() const {
  std::lock_guard lock(FLock);
  return FPonderedMove;
}

std::string TAnalysisInfo::ActualAnalysisToString(const std::string& nullMoveStr) const {
  (void)nullMoveStr;
  std::shared_ptr<const TAnalysis> actual = GetActualAnalysis();
  std::string text;
  if (!actual) return text;
  // The status may count more moves than were stored, so the smaller number bounds the loop.
  std::size_t count = std::min<std::size_t>(actual->Status.MoveCount, actual->Moves.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += actual->Moves[i];
  }
  return text;
}

void TAnalysisInfo::SetOnAddAnalysis(TNotifyEvent handler) {
  std::lock_guard lock(FLock);
  FOnAddAnalysis = std::move(handler);
}

void TAnalysisInfo::SetOnBestMove(TNotifyEvent handler) {
  std::lock_guard lock(FLock);
  FOnBestMove = std::move(handler);
}

TTimeSpan TAnalysisInfo::EstimateNextDepthElapsedTime() const {
  int depth = FDepth.Get();
  if (depth == 0) return 0;
  // The last iteration's time less a small constant share that does not grow with depth.
  TTimeSpan last = std::max<TTimeSpan>(0, FDepthElapsedTime.Get() - MillisecondsToTimeSpan(10));
  // With no growth factor yet, a fixed factor of four stands in: 310 ms less 10 ms gives 1200 ms.
  if (depth == 1) return 4 * last;
  TTimeSpan previous = FLastDepthElapsedTime.Get();
  // Without a previous iteration to compare with there is no growth factor: the last time serves.
  if (previous <= 0) return last;
  // Squaring over the previous time is last * (last / previous): 300 after 100 forecasts 900.
  std::uint64_t grown = SquareOver(static_cast<std::uint64_t>(last), static_cast<std::uint64_t>(previous));
  // Capped before the signed cast, which could otherwise turn a huge forecast negative. The result
  // below is also never less than the last time, even if iterations got shorter.
  grown = std::min<std::uint64_t>(grown, std::numeric_limits<TTimeSpan>::max());
  return std::max(last, static_cast<TTimeSpan>(grown));
}

std::uint64_t TAnalysisInfo::EstimateNextDepthNodes() const {
  int depth = FDepth.Get();
  std::uint64_t nodes = FNodes.Get();
  std::uint64_t depthNodes = FDepthNodes.Get();
  std::uint64_t next;
  if (depth == 0) {
    // Before the first iteration the forecast is one node per root move.
    next = static_cast<std::uint64_t>(std::max(0, FMoveCount.Get()));
  } else if (depth == 1) {
    next = depthNodes > std::numeric_limits<std::uint64_t>::max() / 4 ? std::numeric_limits<std::uint64_t>::max()
                                                                      : 4 * depthNodes;
  } else {
    std::uint64_t previous = FLastDepthNodes.Get();
    // The zero test keeps SquareOver's precondition. With 300 nodes after 100 and 500 in total,
    // the forecast is 900 + 500 = 1400.
    next = previous == 0 ? depthNodes : std::max(depthNodes, SquareOver(depthNodes, previous));
  }
  return SaturatingAdd(next, nodes);
}
