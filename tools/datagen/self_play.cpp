#include "tools/datagen/self_play.h"

#include <algorithm>
#include <cstdlib>
#include <random>

#include "core/rutiny.h"
#include "search/strong/draw_rules.h"
#include "search/strong/movegen.h"
#include "search/strong/score.h"
#include "tools/book/notation.h"

namespace datagen {

namespace {

using strong::TBoard;
using strong::TMove;
using strong::TMoveList;

// An opening drawn this many times without success is played as it is.
constexpr int MaxOpeningDraws = 1000;

// A game's position with what the rules need of its past: the keys since the last capture or
// pawn move (oldest first, the current position not among them) and the fifty-move counter.
struct TGameState {
  Tpozice Pozice = ZakladniPozice;
  std::vector<std::uint64_t> Keys;
  int Halfmoves = 0;
  int Ply = 0;
  std::vector<TTah1> Moves;

  void Play(const TBoard& board, TMove move) {
    const bool irreversible = board.IsCapture(move) || strong::TypeOf(board.MovedPiece(move)) == strong::Pawn;
    if (irreversible) {
      Keys.clear();
      Halfmoves = 0;
    } else {
      Keys.push_back(board.Key());
      ++Halfmoves;
    }
    const TTah1 tah = strong::ToTah1(move, board.SideToMove());
    Moves.push_back(tah);
    ProvedTah(Pozice, tah);
    ++Ply;
  }
  int Fullmove() const noexcept { return 1 + Ply / 2; }
  std::string Fen() const {
    return PoziceNaFEN(Pozice) + " " + std::to_string(Halfmoves) + " " + std::to_string(Fullmove());
  }
};

// How the game stands by the rules before the side to move moves; Stopped means it goes on.
TGameEnd EndByRules(const TBoard& board, const TMoveList& legal, const TGameState& state, int& whiteHalfPoints) {
  whiteHalfPoints = 1;
  if (legal.Count == 0) {
    if (!board.InCheck()) return TGameEnd::Stalemate;
    whiteHalfPoints = board.SideToMove() == strong::White ? 0 : 2;
    return TGameEnd::Mate;
  }
  switch (strong::DrawByRules(board, state.Keys, state.Halfmoves, 100, 2)) {
    case strong::TRuleDraw::None: return TGameEnd::Stopped;
    case strong::TRuleDraw::FiftyMoves: return TGameEnd::FiftyMoves;
    case strong::TRuleDraw::Repetition: return TGameEnd::Repetition;
    case strong::TRuleDraw::DeadDraw: return TGameEnd::DeadDraw;
  }
  return TGameEnd::Stopped;
}

// Centipawns from thousandths, rounded to the nearest.
int Centipawns(int thousandths) noexcept {
  return thousandths >= 0 ? (thousandths + 5) / 10 : -((-thousandths + 5) / 10);
}

}  // namespace

TSelfPlayGame PlayGame(strong::TQuickSearch& search, const TSelfPlaySettings& settings, std::uint64_t seed,
                       const std::atomic<bool>& stop, const TOpeningFilter& newOpening) {
  TSelfPlayGame game;
  std::mt19937_64 random(seed);
  search.NewGame();
  TBoard board;
  TMoveList legal;
  // Step 1. The opening: random plies until one gives a balanced game that has not been played.
  TGameState state;
  strong::TQuickSearch::TResult first;
  for (int draw = 1;; ++draw) {
    if (stop.load(std::memory_order_relaxed)) return game;
    state = TGameState{};
    bool playable = true;
    for (int ply = 0; ply < settings.RandomPlies && playable; ++ply) {
      board.Set(state.Pozice);
      strong::GenerateLegal(board, legal);
      playable = legal.Count > 0;
      if (playable) state.Play(board, legal.Moves[random() % static_cast<std::uint64_t>(legal.Count)]);
    }
    if (!playable) continue;
    board.Set(state.Pozice);
    strong::GenerateLegal(board, legal);
    int unused = 0;
    if (EndByRules(board, legal, state, unused) != TGameEnd::Stopped) continue;
    if (draw < MaxOpeningDraws && newOpening && settings.RandomPlies > 0 && !newOpening(board.Key())) continue;
    first = search.Search(state.Pozice, state.Keys, state.Halfmoves, settings.Nodes);
    if (draw < MaxOpeningDraws && std::abs(first.Score) > settings.OpeningLimit) continue;
    break;
  }
  game.RandomPlies = state.Ply;
  // Step 2. The game: search, keep the position when it is quiet, adjudicate, move.
  int winPlies = 0, winSign = 0, drawPlies = 0;
  for (bool searched = true;; searched = false) {
    if (stop.load(std::memory_order_relaxed)) return game;
    board.Set(state.Pozice);
    strong::GenerateLegal(board, legal);
    game.End = EndByRules(board, legal, state, game.WhiteHalfPoints);
    if (game.End != TGameEnd::Stopped) break;
    if (state.Fullmove() > settings.MaxMoves) {
      game.End = TGameEnd::MoveLimit;
      break;
    }
    const strong::TQuickSearch::TResult result =
        searched ? first : search.Search(state.Pozice, state.Keys, state.Halfmoves, settings.Nodes);
    const int white = board.SideToMove() == strong::White ? result.Score : -result.Score;
    if (!board.InCheck() && !board.IsTactical(result.Move) && !strong::IsMateScore(result.Score))
      game.Positions.push_back({state.Fen(), Centipawns(white)});
    // Adjudication by the streak of scores.
    const int sign = white >= settings.WinScore ? 1 : white <= -settings.WinScore ? -1 : 0;
    winPlies = sign != 0 && sign == winSign ? winPlies + 1 : (sign != 0 ? 1 : 0);
    winSign = sign;
    drawPlies = state.Fullmove() > settings.DrawFromMove && std::abs(white) <= settings.DrawScore ? drawPlies + 1 : 0;
    if (winPlies >= settings.WinPlies) {
      game.End = TGameEnd::AdjudicatedWin;
      game.WhiteHalfPoints = winSign > 0 ? 2 : 0;
      break;
    }
    if (drawPlies >= settings.DrawPlies) {
      game.End = TGameEnd::AdjudicatedDraw;
      game.WhiteHalfPoints = 1;
      break;
    }
    state.Play(board, result.Move);
  }
  game.Moves = std::move(state.Moves);
  return game;
}

const char* ResultText(int whiteHalfPoints) noexcept {
  return whiteHalfPoints == 2 ? "1-0" : whiteHalfPoints == 0 ? "0-1" : "1/2-1/2";
}

const char* EndText(TGameEnd end) noexcept {
  switch (end) {
    case TGameEnd::Mate: return "checkmate";
    case TGameEnd::Stalemate: return "stalemate";
    case TGameEnd::Repetition: return "threefold repetition";
    case TGameEnd::FiftyMoves: return "fifty-move rule";
    case TGameEnd::DeadDraw: return "insufficient material";
    case TGameEnd::AdjudicatedWin: return "adjudicated: decisive score";
    case TGameEnd::AdjudicatedDraw: return "adjudicated: drawn score";
    case TGameEnd::MoveLimit: return "adjudicated: move limit";
    case TGameEnd::Stopped: return "stopped";
  }
  return "?";
}

std::string PositionLines(const TSelfPlayGame& game, std::size_t limit) {
  static constexpr const char* Results[] = {"0.0", "0.5", "1.0"};
  std::string text;
  const std::size_t count = std::min(limit, game.Positions.size());
  for (std::size_t k = 0; k < count; ++k)
    text += game.Positions[k].Fen + " | " + Results[game.WhiteHalfPoints] + " | " +
            std::to_string(game.Positions[k].Score) + "\n";
  return text;
}

std::string GameToPgn(const TSelfPlayGame& game, std::uint64_t round) {
  const std::string result = ResultText(game.WhiteHalfPoints);
  const bool decided = game.End == TGameEnd::Mate || game.End == TGameEnd::Stalemate ||
                       game.End == TGameEnd::Repetition || game.End == TGameEnd::FiftyMoves ||
                       game.End == TGameEnd::DeadDraw;
  std::string text = "[Event \"Quorlin self-play\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"" +
                     std::to_string(round) + "\"]\n[White \"Quorlin\"]\n[Black \"Quorlin\"]\n[Result \"" + result +
                     "\"]\n[Termination \"" + (decided ? "normal" : "adjudication") + "\"]\n\n";
  // Movetext wrapped before 80 columns.
  std::string line;
  auto word = [&](const std::string& item) {
    if (!line.empty() && line.size() + 1 + item.size() > 79) {
      text += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + item;
  };
  Tpozice pozice = ZakladniPozice;
  for (std::size_t ply = 0; ply < game.Moves.size(); ++ply) {
    if (ply % 2 == 0) word(std::to_string(ply / 2 + 1) + ".");
    word(TahNaSAN(game.Moves[ply], pozice));
    if (static_cast<int>(ply) + 1 == game.RandomPlies) word("{random opening}");
    ProvedTah(pozice, game.Moves[ply]);
  }
  word("{" + std::string(EndText(game.End)) + "}");
  word(result);
  return text + line + "\n\n";
}

}  // namespace datagen
