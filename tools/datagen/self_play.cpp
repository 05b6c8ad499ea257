/*
 * Plays one game of the engine against itself, collects the positions worth learning from, and
 * writes games as record lines or PGN. PlayGame first draws a random opening, then on every ply
 * asks EndByRules, searches, may keep the position, asks TAdjudicator and plays the move.
 * TGameState is the truth about the game; the board is only a view of it and must be set again
 * after each Play. Kept records get the real result after the loop, and GameToPgn replays Moves
 * from Start.
 */
#include "tools/datagen/self_play.h"

#include <algorithm>
#include <cstdlib>
#include <random>

#include "core/rutiny.h"
#include "search/strong/draw_rules.h"
#include "search/strong/movegen.h"
#include "search/strong/score.h"
#include "tools/book/notation.h"
#include "tools/datagen/record_file.h"

namespace datagen {

namespace {

using strong::TBoard;
using strong::TMove;
using strong::TMoveList;

// An opening drawn this many times without success is played as it is.
constexpr int MaxOpeningDraws = 1000;

// The ply of the game at the start position (0 at move 1 with White to move).
int StartPly(const TStartPosition& start) noexcept {
  // Move 12 with Black to move is ply 2 * 11 + 1 = 23, and TGameState::Fullmove turns it back: 1 +
  // 23 / 2 = 12.
  return 2 * (start.Fullmove - 1) + ((start.Pozice.stav.b & bBilyTahne) ? 0 : 1);
}

// A game's position with what the rules need of its past: the keys since the last capture or
// pawn move (oldest first, the current position not among them) and the fifty-move counter.
struct TGameState {
  Tpozice Pozice = ZakladniPozice;
  std::vector<std::uint64_t> Keys;
  int Halfmoves = 0;
  int Ply = 0;  // of the game, counted from move 1 with White to move
  std::vector<TTah1> Moves;

  TGameState() = default;
  explicit TGameState(const TStartPosition& start)
      : Pozice(start.Pozice), Halfmoves(start.Halfmoves), Ply(StartPly(start)) {}

  // The board must show Pozice as it is before the move: the capture test, the moved piece, the
  // side and the key are all read from it. Play changes Pozice but not the board.
  void Play(const TBoard& board, TMove move) {
    const bool irreversible = board.IsCapture(move) || strong::TypeOf(board.MovedPiece(move)) == strong::Pawn;
    if (irreversible) {
      // No position from before a capture or pawn move can come back, so the past keys are
      // dropped. Keys can be shorter than Halfmoves when the start position brings its own
      // counter.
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
};

// How the game stands by the rules before the side to move moves; Stopped means it goes on.
TGameEnd EndByRules(const TBoard& board, const TMoveList& legal, const TGameState& state, int& whiteHalfPoints) {
  // A draw unless mate is found below; PlayGame relies on this value at the move limit too.
  whiteHalfPoints = 1;
  // Having no legal move is tested before the draw rules, so a mate given on the ply that fills
  // the fifty-move counter still counts as mate.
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
  // Integer division cuts towards zero, so the half is added to the magnitude: 1234 gives 123,
  // 1235 gives 124 and -1235 gives -124.
  return thousandths >= 0 ? (thousandths + 5) / 10 : -((-thousandths + 5) / 10);
}

}  // namespace

TGameEnd TAdjudicator::Add(int whiteScore, int fullmove, int& whiteHalfPoints) noexcept {
  const bool mate = strong::IsMateScore(whiteScore);
  int sign = whiteScore >= FSettings.WinScore ? 1 : whiteScore <= -FSettings.WinScore ? -1 : 0;
  // A mate score sets the side by its sign alone, even if WinScore were set above the mate scores.
  if (mate) sign = whiteScore > 0 ? 1 : -1;
  // The streak goes on only for the same side. At a WinScore of 20000, the scores 21000, 20500,
  // -20000, 0 give streaks of 1, 2, 1, 0.
  FWinPlies = sign != 0 && sign == FWinSign ? FWinPlies + 1 : (sign != 0 ? 1 : 0);
  FWinSign = sign;
  // One score outside the margin, or a move number not yet past DrawFromMove, sets the count back
  // to 0. With the defaults the first ply that counts is in move 41.
  FDrawPlies = fullmove > FSettings.DrawFromMove && std::abs(whiteScore) <= FSettings.DrawScore ? FDrawPlies + 1 : 0;
  // A found mate ends the game at once, whatever the streak. whiteHalfPoints is written only when
  // the game ends here or below.
  if (mate || FWinPlies >= FSettings.WinPlies) {
    whiteHalfPoints = sign > 0 ? 2 : 0;
    return TGameEnd::AdjudicatedWin;
  }
  if (FDrawPlies >= FSettings.DrawPlies) {
    whiteHalfPoints = 1;
    return TGameEnd::AdjudicatedDraw;
  }
  return TGameEnd::Stopped;
}

TSelfPlayGame PlayGame(strong::TQuickSearch& search, const TSelfPlaySettings& settings, std::uint64_t seed,
                       const std::atomic<bool>& stop, const TStartPosition& start) {
  TSelfPlayGame game;
  std::mt19937_64 random(seed);
  search.NewGame();
  TBoard board;
  TMoveList legal;
  // Step 1. The opening: random plies from the start until they give a balanced game that goes on.
  // Without random plies, or after many draws, the opening is played as it is.
  TGameState state;
  strong::TQuickSearch::TResult first;
  for (int draw = 1;; ++draw) {
    if (stop.load(std::memory_order_relaxed)) return game;
    // Without random plies every draw would give the same opening, so the first is final.
    const bool last = draw >= MaxOpeningDraws || settings.RandomPlies == 0;
    // The state starts over but the generator runs on, so the next draw picks other moves.
    state = TGameState(start);
    bool playable = true;
    for (int ply = 0; ply < settings.RandomPlies && playable; ++ply) {
      board.Set(state.Pozice);
      strong::GenerateLegal(board, legal);
      playable = legal.Count > 0;
      // The remainder of the raw generator output is used because the standard fixes that output
      // for a seed, while the results of its distributions differ between libraries. The count is
      // above 0 here, so the division is defined.
      if (playable) state.Play(board, legal.Moves[random() % static_cast<std::uint64_t>(legal.Count)]);
    }
    // Play left the board one ply behind; the rule check, the search and OpeningKey need the
    // position after the opening.
    board.Set(state.Pozice);
    strong::GenerateLegal(board, legal);
    int unused = 0;
    if (!playable || EndByRules(board, legal, state, unused) != TGameEnd::Stopped) {
      // `first` may be unset here, but Step 2 makes the same rule check on the same state and
      // leaves before using it.
      if (last) break;  // Step 2 ends the game before its first search
      continue;
    }
    first = search.Search(state.Pozice, state.Keys, state.Halfmoves, settings.Nodes);
    // The limit itself is allowed: with 1500, a score of -1500 is kept and 1501 is drawn again.
    if (!last && std::abs(first.Score) > settings.OpeningLimit) continue;
    break;
  }
  game.Start = start;
  // Can be less than the setting when the last draw ran into a position without legal moves.
  game.RandomPlies = static_cast<int>(state.Moves.size());
  game.OpeningKey = board.Key();
  // Step 2. The game: search, keep the position when it is quiet, adjudicate, move.
  TAdjudicator adjudicator(settings);
  // The first pass reuses the search made for the opening's balance, so that position is not
  // searched twice.
  for (bool searched = true;; searched = false) {
    // End is still Stopped at this point, because any other value has left the loop. The moves
    // have not been handed over to the game yet.
    if (stop.load(std::memory_order_relaxed)) return game;
    board.Set(state.Pozice);
    strong::GenerateLegal(board, legal);
    game.End = EndByRules(board, legal, state, game.WhiteHalfPoints);
    if (game.End != TGameEnd::Stopped) break;
    // With MaxMoves 400, move 400 is still played out and the game ends as a draw before move 401.
    if (state.Fullmove() > settings.MaxMoves) {
      game.End = TGameEnd::MoveLimit;
      break;
    }
    const strong::TQuickSearch::TResult result =
        searched ? first : search.Search(state.Pozice, state.Keys, state.Halfmoves, settings.Nodes);
    // The search scores from the side to move; the record and the adjudicator want White's view.
    const int white = board.SideToMove() == strong::White ? result.Score : -result.Score;
    TTrainingRecord record;
    // The result 1 only fills the field until the game is over. The position is kept before
    // adjudication, so the one whose score ends the game is kept as well.
    if (!board.InCheck() && !board.IsTactical(result.Move) && !strong::IsMateScore(result.Score) &&
        PackRecord(state.Pozice, state.Halfmoves, state.Fullmove(), Centipawns(white), 1, record))
      game.Positions.push_back(record);
    game.End = adjudicator.Add(white, state.Fullmove(), game.WhiteHalfPoints);
    if (game.End != TGameEnd::Stopped) break;
    state.Play(board, result.Move);
  }
  for (TTrainingRecord& record : game.Positions) record.Result = static_cast<std::uint8_t>(game.WhiteHalfPoints);
  game.Moves = std::move(state.Moves);
  return game;
}

const char* ResultText(int whiteHalfPoints) noexcept {
  return whiteHalfPoints == 2 ? "1-0" : whiteHalfPoints == 0 ? "0-1" : "1/2-1/2";
}

const char* EndText(TGameEnd end) noexcept {
  // Without a default case, compilers can warn when a new TGameEnd has no text.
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
  std::string text;
  const std::size_t count = std::min(limit, game.Positions.size());
  for (std::size_t k = 0; k < count; ++k) text += RecordLine(game.Positions[k]);
  return text;
}

std::string GameToPgn(const TSelfPlayGame& game, std::uint64_t round) {
  const std::string result = ResultText(game.WhiteHalfPoints);
  // Ends by the rules of chess are marked normal; the score adjudications and the move limit are
  // marked adjudication.
  const bool decided = game.End == TGameEnd::Mate || game.End == TGameEnd::Stalemate ||
                       game.End == TGameEnd::Repetition || game.End == TGameEnd::FiftyMoves ||
                       game.End == TGameEnd::DeadDraw;
  std::string text = "[Event \"Quorlin self-play\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"" +
                     std::to_string(round) + "\"]\n[White \"Quorlin\"]\n[Black \"Quorlin\"]\n[Result \"" + result +
                     "\"]\n[Termination \"" + (decided ? "normal" : "adjudication") + "\"]\n";
  // The clocks count too: the usual position with other counters still needs the FEN tag, or a
  // reader would number the moves wrongly.
  const bool standardStart =
      StejnePozice(game.Start.Pozice, ZakladniPozice) && game.Start.Halfmoves == 0 && game.Start.Fullmove == 1;
  if (!standardStart)
    text += "[SetUp \"1\"]\n[FEN \"" + PoziceNaFEN(game.Start.Pozice) + " " + std::to_string(game.Start.Halfmoves) +
            " " + std::to_string(game.Start.Fullmove) + "\"]\n";
  text += "\n";
  // Movetext wrapped before 80 columns.
  std::string line;
  auto word = [&](const std::string& item) {
    // The 1 is the blank before the item: after 75 characters an item of 3 fits exactly in 79, one
    // of 4 starts a new line. Comments in braces come as one item and are not split.
    if (!line.empty() && line.size() + 1 + item.size() > 79) {
      text += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + item;
  };
  Tpozice pozice = game.Start.Pozice;
  const int startPly = StartPly(game.Start);
  for (std::size_t ply = 0; ply < game.Moves.size(); ++ply) {
    const int gamePly = startPly + static_cast<int>(ply);
    // White's moves carry a number; Black's only at the start of the game, so a game from ply 23
    // opens with "12...".
    if (gamePly % 2 == 0)
      word(std::to_string(gamePly / 2 + 1) + ".");
    else if (ply == 0)
      word(std::to_string(gamePly / 2 + 1) + "...");
    // The notation depends on the position before the move, so it must be written before ProvedTah
    // plays it.
    word(TahNaSAN(game.Moves[ply], pozice));
    if (static_cast<int>(ply) + 1 == game.RandomPlies) word("{random opening}");
    ProvedTah(pozice, game.Moves[ply]);
  }
  word("{" + std::string(EndText(game.End)) + "}");
  word(result);
  // The blank line parts this game from the next one in a file.
  return text + line + "\n\n";
}

}  // namespace datagen
