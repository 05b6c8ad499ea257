/*
 * Turns the state of the attached TAnalysisInfo into readable console lines, each built completely
 * first and then passed to TellGUIInfo, which writes it as a block of its own. Without an attached
 * info the node and variation lines are left out, but the best move line still appears with the
 * null move text. Errors take their own path to the log and CommonError.
 */
#include "protocols/no_protocol_engine_output.h"

#include "shell/output_info.h"
#include "support/format.h"

void TNoProtocolEngineOutput::DrawNodes() {
  if (FAnalysisInfo == nullptr) return;
  const TTimeSpan elapsed = FAnalysisInfo->SearchTime();
  const std::uint64_t nodes = FAnalysisInfo->Nodes();
  std::string text = "Time " + TimeSpanToString(elapsed) + " s  Nodes " + FormatThousands(nodes);
  // No rate at zero time, which would divide by zero. Adding 0.5 before the cast rounds: 500 nodes
  // in 0.3 s give 1,667.
  if (elapsed > 0)
    text += "  NPS " +
            FormatThousands(static_cast<std::uint64_t>(static_cast<double>(nodes) / TimeSpanToSeconds(elapsed) + 0.5));
  TellGUIInfo(text);
}

void TNoProtocolEngineOutput::ShowBestMove() {
  std::string move = FAnalysisInfo != nullptr ? FAnalysisInfo->BestMove() : std::string();
  TellGUIInfo("Best move: " + (move.empty() ? NullMoveStr() : move));
}

void TNoProtocolEngineOutput::DrawAMoves() {
  if (FAnalysisInfo == nullptr) return;
  std::shared_ptr<const TAnalysis> record = FAnalysisInfo->GetActualAnalysis();
  if (!record) return;
  std::string text = "Depth " + std::to_string(record->Depth) + "/" + std::to_string(record->SelDepth) + "  Score " +
                     ScoreToStr(record->Status.Score, record->Status.ScoreBound) + "  Time " +
                     TimeSpanToString(record->ElapsedTime) + " s  Nodes " +
                     FormatThousands(std::uint64_t{record->Nodes});
  if (record->ElapsedTime > 0) text += "  NPS " + FormatThousands(record->NodesPerSecond());
  text += "  PV " + FAnalysisInfo->ActualAnalysisToString(NullMoveStr());
  TellGUIInfo(text);
}

void TNoProtocolEngineOutput::TellGUIError(const std::string& message) {
  // The console's own error report: the log, and standard error in the error colour.
  WriteBlock(*this, [&] {
    // The qualified call only collects the text for the log; the plain WriteLine would also print
    // it on the console, next to CommonError's report.
    TLoggedEngineOutput::WriteLine(message, TTextType::ccError);
    CommonError(message);
  });
}
