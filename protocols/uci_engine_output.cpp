/*
 * Writes the engine's side of a UCI session: search statistics, the move and depth being searched,
 * principal variations, messages and the final "bestmove". The numbers come from the shared
 * analysis info, or for a principal variation from one analysis record, and leave through Write
 * and WriteLine inside a block that holds the output lock. Current-move and selective-depth
 * reports pass through DrawGated, which shows them at once, now and then or not at all, while
 * OneSecond writes the same lines on the tick. Both paths share the values and times shown last,
 * so these are touched under the lock, and Start resets them for a new search.
 */
#include "protocols/uci_engine_output.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "support/exceptions.h"
#include "support/main_timer.h"

namespace {

constexpr TTextType Keyword = TTextType::ccKeyword;
constexpr TTextType Value = TTextType::ccValue;

}  // namespace

// No time, or a negative one, gives 0 before the division is reached; 3000 nodes in 2 seconds give
// 1500.
std::uint64_t NodesPerSecond(std::uint64_t nodes, TTimeSpan elapsed) {
  if (elapsed <= 0) return 0;
  const double rate = std::round(static_cast<double>(nodes) / TimeSpanToSeconds(elapsed));
  // As a double the 64-bit maximum rounds up to 2^64, so the test with >= catches each rate the
  // cast could not hold; converting such a value would be undefined.
  constexpr double limit = static_cast<double>(std::numeric_limits<std::uint64_t>::max());
  return rate >= limit ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(rate);
}

void TUCIEngineOutput::WriteStringLines(const std::string& prefix, const std::string& message, TTextType textType) {
  // A protocol line never carries a line break: each line of the message is a line of its own.
  WriteBlock(*this, [&] {
    std::size_t start = 0;
    // The body runs at least once, so an empty message still gives one line. A line break at the
    // very end adds none: for "a\nb\n" start is 2 after the first pass and 4 after the second,
    // which is the size, and the loop ends.
    do {
      std::size_t end = message.find('\n', start);
      if (end == std::string::npos) end = message.size();
      std::string line = message.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      WriteLine("info string " + prefix + line, textType);
      start = end + 1;
    } while (start < message.size());
  });
}

void TUCIEngineOutput::TellGUIInfo(const std::string& message) { WriteStringLines("", message, TTextType::ccInfo); }

void TUCIEngineOutput::TellGUIError(const std::string& message) {
  WriteStringLines("Error: ", message, TTextType::ccError);
}

void TUCIEngineOutput::TellGUIDebug(const std::string& message) {
  WriteStringLines("Debug: ", message, TTextType::ccDebug);
}

// Clearing the last move lets the first root move of a new search appear even when it was also the
// last one shown; kept values would suppress it as unchanged.
void TUCIEngineOutput::Start() {
  std::lock_guard lock(OutputLock());
  FLastDrawSelDepthTime = 0;
  FLastDrawSelDepth = 0;
  FLastDrawMove1Time = 0;
  FLastCurrentMoveIndex = 0;
  FLastCurrentMove.clear();
}

// Continues a line its caller has begun and ends it; the caller has opened the block and checked
// FAnalysisInfo. Time and nodes are read once, so the speed agrees with the two numbers printed
// before it.
void TUCIEngineOutput::WriteStatisticsTail() {
  const TTimeSpan elapsed = FAnalysisInfo->SearchTime();
  const std::uint64_t nodes = FAnalysisInfo->Nodes();
  Write(" time ", Keyword);
  Write(std::to_string(TimeSpanToMilliseconds(elapsed)), Value);
  Write(" nodes ", Keyword);
  Write(std::to_string(nodes), Value);
  if (elapsed != 0) {
    Write(" nps ", Keyword);
    Write(std::to_string(NodesPerSecond(nodes, elapsed)), Value);
  }
  const std::uint32_t hashPositions = FAnalysisInfo->HashPos();
  if (hashPositions != 0) {
    Write(" hashfull ", Keyword);
    // A share in permille: HashNew 3 of 8 positions gives 375. The product is formed in 128 bits
    // so that the factor 1000 cannot overflow it.
    Write(std::to_string(DivideRoundHalfUp(__int128{1000} * FAnalysisInfo->HashNew(), hashPositions)), Value);
  }
  WriteLine("", Value);
}

void TUCIEngineOutput::DrawDepth() {
  if (FAnalysisInfo == nullptr) return;
  WriteBlock(*this, [&] {
    Write("info depth ", Keyword);
    Write(std::to_string(FAnalysisInfo->Depth()), Value);
    WriteStatisticsTail();
  });
}

void TUCIEngineOutput::DrawNodes() {
  if (FAnalysisInfo == nullptr) return;
  WriteBlock(*this, [&] {
    Write("info", Keyword);
    WriteStatisticsTail();
  });
}

// The difference is in clock ticks: 1.4 seconds round to 1 and fail, 1.5 round to 2 and pass.
// FAnalysisInfo must be set, which DrawGated has checked.
bool TUCIEngineOutput::LongAgo(TTimeSpan since) {
  const auto frequency = static_cast<std::int64_t>(MainTimer().Frequency());
  return frequency > 0 && DivideRoundHalfUp(FAnalysisInfo->SearchTime() - since, frequency) >= 2;
}

void TUCIEngineOutput::CurrentMoveLine() {
  std::lock_guard lock(OutputLock());
  // The values are read and compared with the lock already held, so the search thread and the
  // timer cannot both find the same move new and write it twice.
  const int index = FAnalysisInfo->CurrentMoveIndex();
  const std::string move = FAnalysisInfo->CurrentMove();
  // Before the search reaches its first root move there is no current move to name (UCI numbers
  // the moves from 1, and "0000" is no move of the position).
  if (index < 0 || move.empty()) return;
  if (index == FLastCurrentMoveIndex && move == FLastCurrentMove) return;
  FLastDrawMove1Time = FAnalysisInfo->SearchTime();
  FLastCurrentMoveIndex = index;
  FLastCurrentMove = move;
  WriteBlock(*this, [&] {
    Write("info currmove ", Keyword);
    Write(move, Value);
    Write(" currmovenumber ", Keyword);
    WriteLine(std::to_string(index + 1), Value);
  });
}

void TUCIEngineOutput::SelDepthLine() {
  std::lock_guard lock(OutputLock());
  const int selDepth = FAnalysisInfo->SelDepth();
  if (selDepth == FLastDrawSelDepth) return;
  FLastDrawSelDepth = selDepth;
  // The time moves only when a line is written. An unchanged depth lets it age, so that the next
  // change between ticks can pass LongAgo.
  FLastDrawSelDepthTime = FAnalysisInfo->SearchTime();
  WriteBlock(*this, [&] {
    Write("info depth ", Keyword);
    Write(std::to_string(FAnalysisInfo->Depth()), Value);
    Write(" seldepth ", Keyword);
    WriteLine(std::to_string(selDepth), Value);
  });
}

// lastTime has to stay a reference: a copy would be taken before the lock, and a tick could write
// a line in between. On change wins over every second, and with both off nothing is written.
void TUCIEngineOutput::DrawGated(bool onChange, bool everySecond, const TTimeSpan& lastTime,
                                 void (TUCIEngineOutput::*line)()) {
  if (FAnalysisInfo == nullptr) return;
  if (onChange) {
    (this->*line)();
  } else if (everySecond) {
    // Between the ticks a change is shown only when the last line is old enough.
    std::lock_guard lock(OutputLock());
    if (LongAgo(lastTime)) (this->*line)();
  }
}

void TUCIEngineOutput::DrawMove1() {
  DrawGated(ShowCurrentMoveOnChange(), ShowCurrentMoveEverySecond(), FLastDrawMove1Time,
            &TUCIEngineOutput::CurrentMoveLine);
}

void TUCIEngineOutput::DrawSelDepth() {
  DrawGated(ShowSelectiveDepthOnChange(), ShowSelectiveDepthEverySecond(), FLastDrawSelDepthTime,
            &TUCIEngineOutput::SelDepthLine);
}

void TUCIEngineOutput::OneSecond() {
  if (FAnalysisInfo == nullptr) return;
  // The outer block keeps the lock across all the lines, and each call opens its own block inside
  // it. The tick does not ask LongAgo, but a move or depth already shown is still left out.
  WriteBlock(*this, [&] {
    DrawNodes();
    if (ShowCurrentMoveEverySecond()) CurrentMoveLine();
    if (ShowSelectiveDepthEverySecond()) SelDepthLine();
  });
}

void TUCIEngineOutput::ShowBestMove() {
  WriteBlock(*this, [&] {
    // Without analysis info this writes nothing, yet the "bestmove" line still follows, with the
    // null move.
    DrawNodes();
    const std::string move = FAnalysisInfo != nullptr ? FAnalysisInfo->BestMove() : std::string();
    // The reply is asked for only when there is a move, so " ponder " cannot follow the null move.
    const std::string ponder = FAnalysisInfo != nullptr && !move.empty() ? FAnalysisInfo->PonderMove() : std::string();
    Write("bestmove ", Keyword);
    if (ponder.empty()) {
      WriteLine(move.empty() ? NullMoveStr() : move, Value);
    } else {
      Write(move, Value);
      Write(" ponder ", Keyword);
      WriteLine(ponder, Value);
    }
  });
}

void TUCIEngineOutput::DoImportMove() { throw Exception("Do not call DoImpportMove in UCI protocol."); }

void TUCIEngineOutput::DrawAMoves() {
  if (FAnalysisInfo == nullptr) return;
  const std::shared_ptr<const TAnalysis> record = FAnalysisInfo->GetActualAnalysis();
  // UCI knows only centipawns and mates: a line without a score yet (a search stopped before its
  // first move was valued) or with an infinite one (a side without a king) is not shown; its move
  // still comes with "bestmove".
  if (!record) return;
  // A root without a legal move: the game is over, and its record, without moves, holds the
  // result: mated (a mate in no moves, "mate 0") or stalemated (a draw).
  if (record->Status.VariationCut == TVariationCut::vcGameFinished && record->Moves.empty()) {
    WriteBlock(*this, [&] {
      Write("info depth ", Keyword);
      Write(std::to_string(record->Depth), Value);
      Write(" score ", Keyword);
      WriteLine(record->Status.Score <= ScoreLoseLimit ? std::string("mate 0")
                                                       : ScoreToStr(record->Status.Score, record->Status.ScoreBound),
                Value);
    });
    return;
  }
  if (!IsCentipawnOrMate(record->Status.Score)) return;
  std::string line;
  for (const std::string& move : record->Moves) line += (line.empty() ? "" : " ") + move;
  WriteBlock(*this, [&] {
    Write("info depth ", Keyword);
    Write(std::to_string(record->Depth), Value);
    Write(" seldepth ", Keyword);
    Write(std::to_string(record->SelDepth), Value);
    Write(" multipv ", Keyword);
    Write(std::to_string(std::max<int>(1, record->Status.MultiPv)), Value);
    // Time, nodes and speed come from the record, not from the live counters, so they belong to
    // the depth and score beside them. Unlike the statistics tail, the speed is written even
    // without elapsed time, as 0.
    Write(" time ", Keyword);
    Write(std::to_string(TimeSpanToMilliseconds(record->ElapsedTime)), Value);
    Write(" nodes ", Keyword);
    Write(std::to_string(record->Nodes), Value);
    Write(" nps ", Keyword);
    Write(std::to_string(NodesPerSecond(record->Nodes, record->ElapsedTime)), Value);
    Write(" score ", Keyword);
    Write(ScoreToStr(record->Status.Score, record->Status.ScoreBound), Value);
    Write(" pv ", Keyword);
    WriteLine(line, Value);
  });
}

void TUCIEngineOutput::DrawCurrLine(const std::string& line) {
  WriteBlock(*this, [&] {
    Write("info currline ", Keyword);
    WriteLine(line, Value);
  });
}
