// What the engine writes to a WinBoard/XBoard interface (CECP):
//   thinking lines   "9 35 152 830 e2e4 e7e5" (depth, score, centiseconds, nodes, line), post mode
//   status line      "stat01: 150 900 9 17 30 g1f3", in answer to "."
//   the move         "move e2e4", and after a mating move the result "1-0 {White mates}"
//   scores           centipawns; mate in N moves 100000 + N, mated in N moves -100000 - N
//   messages         "# " + text for information and debug, "Error (" + text + ")" for errors
//   draws            "offer draw" (offering, or accepting the opponent's offer), "resign"
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/common_engine.h"
#include "protocols/protocol_engine_output.h"

class TWinBoardEngineOutput : public TProtocolEngineOutput {
 public:
  TWinBoardEngineOutput() { SetNullMoveStr("@@@@"); }

  // Post mode: whether thinking lines are written ("post" / "nopost"); on at creation.
  void SetEnabled(bool value) noexcept { FEnabled.store(value, std::memory_order_relaxed); }
  bool Enabled() const noexcept { return FEnabled.load(std::memory_order_relaxed); }
  // The engine whose side to move names the winner of a mating move (not owned).
  void SetEngine(const TCommonEngine* engine) noexcept { FEngine = engine; }

  void TellGUIInfo(const std::string& message) override { WriteBlockLine("# " + message, TTextType::ccInfo); }
  void TellGUIError(const std::string& message) override {
    WriteBlockLine("Error (" + message + ")", TTextType::ccError);
  }
  void TellGUIDebug(const std::string& message) override { WriteBlockLine("# " + message, TTextType::ccDebug); }
  void AcceptDraw() override { WriteBlockLine("offer draw", TTextType::ccKeyword); }
  void OfferDraw() override { WriteBlockLine("offer draw", TTextType::ccKeyword); }
  void Resign() override { WriteBlockLine("resign", TTextType::ccKeyword); }
  // "Hint: " + the move a ponder search assumes, when the search is one.
  void Start() override;
  void DrawDepth() override {}
  void DrawSelDepth() override {}
  // "stat01: " and time, nodes, depth, root moves left, root moves, current move.
  void DrawNodes() override;
  // The interface polls with "." instead.
  void OneSecond() override {}
  // Moves are announced by DoImportMove.
  void ShowBestMove() override {}
  // "move " + the best move, and the result line when that move mates. A search without a move
  // (its start refused, with the reason written already) announces nothing.
  void DoImportMove() override;
  // The result of a game that has ended on the board, as the protocol writes it: "1-0 {White
  // mates}" (XBoard takes no "result" in front of it from an engine).
  void GameResult(const std::string& result) { WriteBlockLine(result, TTextType::ccKeyword); }
  void DrawMove1() override {}
  void DrawRefutation() override {}
  // The thinking line of the actual analysis record, in post mode only.
  void DrawAMoves() override;
  void DrawCurrLine(const std::string& line) override { TellGUIInfo("Current line: " + line); }
  // Centipawns, mates in the protocol's convention (moves, not plies); the bound is shown by the
  // thinking line itself.
  std::string ScoreToStr(std::int16_t score, TScoreBound) override;

  // "Hint: " + the reply the engine expects to its own move (while it ponders: the move its search
  // assumes); nothing when it expects none.
  void ShowHint();
  // "tellusererror Illegal position (" + why + "): " + the FEN: the engine refuses a board no game
  // reaches, and the interface shows its user why.
  void IllegalPosition(const std::string& fen, const std::string& problem) {
    WriteBlockLine("tellusererror Illegal position (" + problem + "): " + fen, TTextType::ccError);
  }
  // "Illegal move: " + the move: the engine refuses a move of the interface, which takes it back.
  void IllegalMove(const std::string& move) { WriteBlockLine("Illegal move: " + move, TTextType::ccError); }
  // "pong " + the identifier.
  void Pong(const std::string& identifier);

  // Centiseconds of a span as the thinking line writes them: milliseconds rounded half up, then
  // tenths of those rounded half up.
  static std::int64_t ThinkingCentiseconds(TTimeSpan span);
  // Centiseconds as the status line writes them: milliseconds / 10 rounded half to even.
  static std::int64_t StatusCentiseconds(TTimeSpan span);

 private:
  // A block of a keyword and a value on one line.
  void WriteKeywordValue(const std::string& keyword, const std::string& value);

  std::atomic<bool> FEnabled{true};
  const TCommonEngine* FEngine = nullptr;
};
