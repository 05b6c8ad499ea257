#include "protocols/winboard_engine_output.h"

#include <algorithm>

void TWinBoardEngineOutput::WriteKeywordValue(const std::string& keyword, const std::string& value) {
  WriteBlock(*this, [&] {
    Write(keyword, TTextType::ccKeyword);
    WriteLine(value, TTextType::ccValue);
  });
}

std::int64_t TWinBoardEngineOutput::ThinkingCentiseconds(TTimeSpan span) {
  const std::int64_t milliseconds = TimeSpanToMilliseconds(span);
  return DivideRoundHalfUp(milliseconds, 10);
}

std::int64_t TWinBoardEngineOutput::StatusCentiseconds(TTimeSpan span) {
  const std::int64_t milliseconds = TimeSpanToMilliseconds(span);
  std::int64_t centiseconds = milliseconds / 10;
  std::int64_t remainder = milliseconds % 10;
  if (remainder < 0) {
    remainder += 10;
    --centiseconds;
  }
  if (remainder > 5 || (remainder == 5 && centiseconds % 2 != 0)) ++centiseconds;
  return centiseconds;
}

void TWinBoardEngineOutput::DrawNodes() {
  if (FAnalysisInfo == nullptr) {
    TellGUIError("No analysis available.");
    return;
  }
  TAnalysisInfo& info = *FAnalysisInfo;
  const int moveCount = info.MoveCount();
  const std::string fields = std::to_string(StatusCentiseconds(info.SearchTime())) + " " +
                             std::to_string(info.Nodes()) + " " + std::to_string(info.Depth()) + " " +
                             std::to_string(moveCount - info.CurrentMoveIndex() - 1) + " " + std::to_string(moveCount) +
                             " " + info.CurrentMove();
  WriteKeywordValue("stat01: ", fields);
}

void TWinBoardEngineOutput::DrawAMoves() {
  // Decided under the output lock: a line that "nopost" has turned off never follows the reply
  // to a later command.
  std::lock_guard lock(OutputLock());
  if (!Enabled() || FAnalysisInfo == nullptr) return;
  std::shared_ptr<const TAnalysis> record = FAnalysisInfo->GetActualAnalysis();
  if (!record) return;
  std::string line = std::to_string(record->Depth) + " " + ScoreToStr(record->Status.Score, record->Status.ScoreBound) +
                     " " + std::to_string(ThinkingCentiseconds(record->ElapsedTime)) + " " +
                     std::to_string(record->Nodes) + " " + FAnalysisInfo->ActualAnalysisToString(NullMoveStr());
  if (record->Status.ScoreBound == TScoreBound::sbLower) line += " ?";
  if (record->Status.ScoreBound == TScoreBound::sbUpper) line += " !";
  WriteBlockLine(line, TTextType::ccValue);
}

std::string TWinBoardEngineOutput::ScoreToStr(std::int16_t score, TScoreBound) {
  // Mate in p plies is N = (p + 1) / 2 moves: 100000 + N; being mated in p plies -100000 - N.
  if (score >= ScoreWinLimit && score < ScoreInfinity) return std::to_string(100000 + (ScoreInfinity - score + 1) / 2);
  if (score <= ScoreLoseLimit && score > -ScoreInfinity)
    return std::to_string(-100000 - (ScoreInfinity + score + 1) / 2);
  return std::to_string(score);
}

void TWinBoardEngineOutput::DoImportMove() {
  const std::string move = FAnalysisInfo != nullptr ? FAnalysisInfo->BestMove() : std::string();
  if (move.empty()) return;
  // A score of a mate in one ply means that this very move mates; the side to move is the
  // engine's own, as the move has not been made on its board yet.
  std::string result;
  if (FAnalysisInfo != nullptr && FEngine != nullptr) {
    std::shared_ptr<const TAnalysis> record = FAnalysisInfo->LastAnalysis();
    if (record && record->Status.Score == ScoreInfinity - 1)
      result = FEngine->SideToMove() == 0 ? "1-0 {White mates}" : "0-1 {Black mates}";
  }
  WriteBlock(*this, [&] {
    Write("move ", TTextType::ccKeyword);
    WriteLine(move, TTextType::ccValue);
    if (!result.empty()) WriteLine(result, TTextType::ccKeyword);
  });
}

void TWinBoardEngineOutput::Start() {
  // A ponder search names the move it assumes before its first thinking line, which then leaves
  // that move out, as the protocol allows.
  const std::string pondered = FAnalysisInfo != nullptr ? FAnalysisInfo->PonderedMove() : std::string();
  if (!pondered.empty()) WriteKeywordValue("Hint: ", pondered);
}

void TWinBoardEngineOutput::ShowHint() {
  std::string move;
  if (FAnalysisInfo != nullptr) {
    // While the engine ponders, the move it expects is the one its search assumes; otherwise the
    // reply in line 1 after its own move.
    move = FAnalysisInfo->PonderedMove();
    std::shared_ptr<const TAnalysis> record = FAnalysisInfo->LastAnalysis();
    // The record's line is as long as its move count says.
    if (move.empty() && record && std::min<std::size_t>(record->Status.MoveCount, record->Moves.size()) >= 2)
      move = record->Moves[1];
  }
  if (!move.empty()) WriteKeywordValue("Hint: ", move);
}

void TWinBoardEngineOutput::Pong(const std::string& identifier) { WriteKeywordValue("pong ", identifier); }
