// Helpers for talking UCI (or USI) to the built program as a chess interface does: a session that
// writes command lines and reads reply lines with a deadline on every read, and a referee that
// keeps the game's position with the chess core and judges the engine's moves.
#pragma once
#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/coty.h"
#include "core/partie.h"
#include "core/rutiny.h"
#include "core/rychle.h"
#include "e2e_support.h"

class TUciSession {
 public:
  using TClock = std::chrono::steady_clock;

  explicit TUciSession(const TempHome& home, const std::vector<std::string>& environment = {})
      : FProcess({ProgramPath()}, Merge(home.Environment(), environment), home.Path()) {}

  void Send(const std::string& line) { FProcess.Write(line + "\n"); }

  // Reads up to and including the first line that starts with the prefix; nothing when the
  // deadline or the end of output comes first. Every line read stays in the transcript.
  std::optional<std::string> WaitFor(const std::string& prefix, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = TClock::now() + timeout;
    FSkipped.clear();
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
      std::optional<std::string> line = FProcess.ReadLine(std::max(left, 0ms));
      if (!line) return std::nullopt;
      FTranscript.push_back(*line);
      if (line->rfind(prefix, 0) == 0) return line;
      FSkipped.push_back(*line);
    }
  }

  // "uci" (or "usi") and its identification block; the lines from "id name" to the reply.
  std::vector<std::string> Handshake(const std::string& command = "uci", const std::string& reply = "uciok") {
    Send(command);
    std::optional<std::string> last = WaitFor(reply);
    EXPECT_TRUE(last) << Transcript();
    std::vector<std::string> block;
    auto first = std::find_if(FTranscript.begin(), FTranscript.end(),
                              [](const std::string& line) { return line.rfind("id name ", 0) == 0; });
    block.assign(first, FTranscript.end());
    return block;
  }

  // Sends the line and answers how long the reply starting with the prefix took; nothing when it
  // did not come in time.
  std::optional<std::chrono::milliseconds> Timed(const std::string& line, const std::string& prefix,
                                                 std::chrono::milliseconds timeout = 10s) {
    const auto start = TClock::now();
    Send(line);
    if (!WaitFor(prefix, timeout)) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start);
  }

  // Closes the input (or sends a line first), reads to the end and waits for the exit code.
  std::optional<int> Finish(const std::string& lastLine = {}, std::chrono::milliseconds timeout = 10s) {
    if (!lastLine.empty()) Send(lastLine);
    FProcess.CloseInput();
    for (const std::string& line : Lines(FProcess.ReadAllOutput(timeout))) FTranscript.push_back(line);
    return FProcess.Wait(timeout);
  }

  // The lines read before the last line WaitFor found.
  const std::vector<std::string>& Skipped() const noexcept { return FSkipped; }
  int CountLines(const std::string& prefix) const {
    return static_cast<int>(std::count_if(FTranscript.begin(), FTranscript.end(),
                                          [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
  }
  const std::vector<std::string>& AllLines() const noexcept { return FTranscript; }
  std::string Transcript() const {
    std::string text;
    for (const std::string& line : FTranscript) text += line + "\n";
    return text;
  }
  platform::ChildProcess& Process() noexcept { return FProcess; }

 private:
  static std::vector<std::string> Merge(std::vector<std::string> base, const std::vector<std::string>& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
  }
  platform::ChildProcess FProcess;
  std::vector<std::string> FTranscript;
  std::vector<std::string> FSkipped;
};

// The moves after " pv " of an info line.
inline std::vector<std::string> PvMoves(const std::string& line) {
  const std::size_t at = line.find(" pv ");
  if (at == std::string::npos) return {};
  std::istringstream words(line.substr(at + 4));
  std::vector<std::string> moves;
  for (std::string move; words >> move;) moves.push_back(move);
  return moves;
}

// The move after "bestmove " (empty for another line).
inline std::string BestMoveOf(const std::string& line) {
  const std::string prefix = "bestmove ";
  if (line.rfind(prefix, 0) != 0) return {};
  std::string move = line.substr(prefix.size());
  return move.substr(0, move.find(' '));
}

// A game as the chess core sees it: the position, the legal moves and the end of the game.
class TReferee {
 public:
  TReferee() : FPozice(ZakladniPozice), FHistory{FPozice} {}
  explicit TReferee(const std::string& fen) {
    CtiFEN(fen, FPozice);
    FHistory.push_back(FPozice);
  }
  TReferee(const TReferee&) = delete;
  TReferee& operator=(const TReferee&) = delete;
  ~TReferee() { SmazPartii(FPartie); }

  bool WhiteToMove() const noexcept { return (FPozice.stav.b & bBilyTahne) != 0; }
  std::vector<std::string> LegalMoves() const {
    TTahy tahy;
    GenerujTahy(FPozice, tahy);
    std::vector<std::string> moves;
    for (int k = 1; k <= tahy.poctah; ++k) moves.push_back(TahNaText(tahy.t[k]));
    return moves;
  }
  bool IsLegal(const std::string& move) const {
    const std::vector<std::string> moves = LegalMoves();
    return std::find(moves.begin(), moves.end(), move) != moves.end();
  }
  // Plays a move known to be legal.
  void Play(const std::string& move) {
    const TTah1 tah = TextNaTah(move, !WhiteToMove());
    const TTah2 tah2 = DoplnTah(tah, FPozice);
    FReversible = JeNevratny(FPozice.sch, tah2) ? 0 : FReversible + 1;
    PridejDoPartie(FPartie, tah2);
    ProvedTah(FPozice, tah);
    FHistory.push_back(FPozice);
    FMoves.push_back(move);
  }
  // "1-0", "0-1", "1/2-1/2" when the game is over: mate, stalemate, the fifty-move rule, a third
  // repetition; empty while it goes on.
  std::string Result() const {
    if (LegalMoves().empty()) {
      TTahy tahy;
      const bool check = GenerujTahy(FPozice, tahy);
      if (!check) return "1/2-1/2";
      return WhiteToMove() ? "0-1" : "1-0";
    }
    if (FReversible >= 100) return "1/2-1/2";
    const int repeats = static_cast<int>(std::count_if(
        FHistory.begin(), FHistory.end(), [&](const Tpozice& pozice) { return StejnePozice(pozice, FPozice); }));
    return repeats >= 3 ? "1/2-1/2" : "";
  }
  // "position startpos moves ..." for the game so far.
  std::string PositionCommand() const {
    std::string command = "position startpos";
    if (!FMoves.empty()) command += " moves";
    for (const std::string& move : FMoves) command += " " + move;
    return command;
  }
  const std::vector<std::string>& Moves() const noexcept { return FMoves; }

 private:
  Tpozice FPozice{};
  PJednoPartie FPartie = nullptr;
  std::vector<Tpozice> FHistory;
  std::vector<std::string> FMoves;
  int FReversible = 0;
};
