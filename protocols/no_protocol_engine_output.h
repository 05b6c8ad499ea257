// The output before a protocol is chosen: plain console lines. Messages are written as they are
// (errors on standard error, like every other console error); a search started from the console
// (the benchmark) reports each new principal variation and its best move as readable lines.
#pragma once
#include "protocols/protocol_engine_output.h"

class TNoProtocolEngineOutput : public TProtocolEngineOutput {
 public:
  TNoProtocolEngineOutput() { SetNullMoveStr("--"); }

  void TellGUIInfo(const std::string& message) override { WriteBlockLine(message, TTextType::ccInfo); }
  void TellGUIError(const std::string& message) override;
  void TellGUIDebug(const std::string& message) override { WriteBlockLine(message, TTextType::ccDebug); }
  void AcceptDraw() override { TellGUIInfo("I accept a draw!"); }
  void OfferDraw() override { TellGUIInfo("I offer a draw!"); }
  void Resign() override { TellGUIInfo("I resign!"); }
  void Start() override {}
  void DrawDepth() override {}
  void DrawSelDepth() override {}
  void DrawNodes() override;
  void OneSecond() override {}
  // "Best move: " and the move.
  void ShowBestMove() override;
  void DoImportMove() override {}
  void DrawMove1() override {}
  void DrawRefutation() override {}
  // "Depth 6/14  Score cp 25  Time 1.234 s  Nodes 1,234,567  NPS 1,000,000  PV e2e4 e7e5".
  void DrawAMoves() override;
  void DrawCurrLine(const std::string& line) override { TellGUIInfo("Current line: " + line); }
  std::string ScoreToStr(std::int16_t score, TScoreBound bound) override { return UciScoreToStr(score, bound); }
};
