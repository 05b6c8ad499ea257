// The engine's one channel to the outside: search progress, the best move, draw offers and
// free-text messages. The engine, the searcher and the stop manager only call this interface; each
// protocol supplies a concrete output that reads what it prints from the engine's analysis
// information.
//
// Callers: the message operations and ScoreToStr come from the command, search and timer threads;
// the drawing operations from the search thread; OneSecond and DrawCurrLine from the timer thread.
// A concrete output therefore makes each StartWrite ... StopWrite block safe against concurrent
// callers; this base holds no lock of its own.
#pragma once
#include <cstdint>
#include <string>

#include "engine/analysis_info.h"
#include "search/search_link.h"

// How a text is shown on a real console (colour only).
enum class TTextType : std::uint8_t { ccDebug, ccError, ccInfo, ccKeyword, ccValue, ccFalseValue, ccTrueValue };

class TEngineOutput : public TSearchOutput {
 public:
  // The text written where a move is missing; each concrete output sets it when created.
  const std::string& NullMoveStr() const noexcept { return FNullMoveStr; }

  // Opens an output block: the concrete output holds its lock until StopWrite, which is always
  // called, also when a write inside the block raised.
  virtual void StartWrite() = 0;
  virtual void StopWrite() = 0;
  virtual void Write(const std::string& text, TTextType textType) = 0;
  virtual void WriteLine(const std::string& text, TTextType textType) = 0;
  void TellGUIInfo(const std::string& message) override = 0;
  void TellGUIError(const std::string& message) override = 0;
  void TellGUIDebug(const std::string& message) override = 0;
  // The opponent offered a draw and the draw manager accepts.
  virtual void AcceptDraw() = 0;
  // After a search, before the move is made, when the draw manager decided to offer.
  virtual void OfferDraw() = 0;
  virtual void Resign() = 0;
  // A search begins (the analysis information was just cleared): reset per-search state.
  virtual void Start() = 0;
  // A new iteration has begun; the analysis information's depth already holds it.
  void DrawDepth() override = 0;
  void DrawSelDepth() override = 0;
  virtual void DrawNodes() = 0;
  // Once a second while a search runs, from the engine's timer thread.
  virtual void OneSecond() = 0;
  // The search has ended: report the best move, or NullMoveStr when there is none.
  virtual void ShowBestMove() = 0;
  // The engine is about to play its move itself.
  virtual void DoImportMove() = 0;
  // The search moved on to another root move (current move and index of the analysis information).
  void DrawMove1() override = 0;
  virtual void DrawRefutation() = 0;
  // A new analysis record was added; the one to show is the actual record.
  void DrawAMoves() override = 0;
  // The current search line, moves from the root separated by blanks.
  virtual void DrawCurrLine(const std::string& line) = 0;
  // The protocol's text for a score on the reported scale with its bound.
  std::string ScoreToStr(std::int16_t score, TScoreBound bound) override = 0;

 protected:
  void SetNullMoveStr(const std::string& value) { FNullMoveStr = value; }

 private:
  std::string FNullMoveStr;
};

// Runs body between the output's StartWrite and StopWrite; the block is closed also when body
// raises.
template <class TBody>
void WriteBlock(TEngineOutput& output, TBody&& body) {
  output.StartWrite();
  try {
    body();
  } catch (...) {
    output.StopWrite();
    throw;
  }
  output.StopWrite();
}
