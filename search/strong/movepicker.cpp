/*
 * Hands out a node's moves through a state machine: the constructor chooses the first stage, and
 * each call of Next resumes at the stored stage, passing through empty ones until it has a move.
 * All generated moves share one list, with the noisy ones in front, the losing ones among them
 * packed to the very start, and the quiet ones appended behind. The table move and the killers are
 * checked up front and handed out before their group is generated, so later stages must skip them
 * to avoid duplicates. The board is held by reference and has to be back at the node's position
 * whenever Next is called.
 */
#include "search/strong/movepicker.h"

#include "search/strong/search_params.h"
#include "search/strong/see.h"

namespace strong {

// The killers are read here once, so later changes to the history's killers do not affect this
// node. The continuations array is kept by pointer and must outlive the picker.
TMovePicker::TMovePicker(const TBoard& board, const THistory& history, TMove tableMove, const TMove* killers,
                         const TContinuation* const* continuations) noexcept
    : FBoard(board), FHistory(history), FContinuations(continuations), FStage(TableMove) {
  FTableMove = board.IsPseudoLegal(tableMove) ? tableMove : NoMove;
  // Killers are quiet moves; a capture here is handed out with the captures.
  auto quietHere = [&](TMove move) {
    return move != FTableMove && board.IsPseudoLegal(move) && !board.IsTactical(move) ? move : NoMove;
  };
  FKiller1 = quietHere(killers[0]);
  // Compared with the first killer as accepted, so that two equal killers are not handed out
  // twice. If the first was rejected, an equal second fails the same test.
  FKiller2 = killers[1] != FKiller1 ? quietHere(killers[1]) : NoMove;
}

// Leaves the killers at NoMove and the continuations null, so quiet evasions are scored by the
// main history alone.
TMovePicker::TMovePicker(const TBoard& board, const THistory& history, TMove tableMove) noexcept
    : FBoard(board), FHistory(history), FStage(QTableMove) {
  // Out of check the capture search wants only noisy moves, the table's included.
  const bool wanted =
      board.IsPseudoLegal(tableMove) && (board.InCheck() || board.IsCapture(tableMove) ||
                                         (KindOf(tableMove) == PromotionMove && PromotionType(tableMove) == Queen));
  FTableMove = wanted ? tableMove : NoMove;
}

// Only the victim and the promotion piece count, not the capturing piece. Equal scores keep the
// generator's order, in which pawn captures come first.
void TMovePicker::ScoreNoisy() noexcept {
  for (int k = FIndex; k < FList.Count; ++k) {
    const TMove move = FList.Moves[k];
    const int captured = FBoard.CapturedType(move);
    int score = NoisyVictimWeight * SeeValue[captured];
    if (KindOf(move) == PromotionMove) score += NoisyVictimWeight * SeeValue[PromotionType(move)];
    FList.Scores[k] = score;
  }
}

// Adds up to three scores, each within 16384 either way, so a sum can reach 49152: too large for
// the tables' 16 bits, hence the int.
void TMovePicker::ScoreQuiet() noexcept {
  const TColor side = FBoard.SideToMove();
  for (int k = FIndex; k < FList.Count; ++k) {
    const TMove move = FList.Moves[k];
    const TPiece piece = FBoard.MovedPiece(move);
    const int to = ToSquare(move);
    int score = FHistory.Main(side, move);
    if (FContinuations != nullptr) {
      if (FContinuations[0] != nullptr) score += (*FContinuations[0])[piece][to];
      if (FContinuations[1] != nullptr) score += (*FContinuations[1])[piece][to];
    }
    FList.Scores[k] = score;
  }
}

// Only strictly lower scores are shifted, so ties keep their order: 3, 7, 7 becomes 7, 7, 3 with
// the two sevens as they were. Entries before first are not touched.
void TMovePicker::Sort(int first) noexcept {
  for (int k = first + 1; k < FList.Count; ++k) {
    const TMove move = FList.Moves[k];
    const int score = FList.Scores[k];
    int j = k - 1;
    for (; j >= first && FList.Scores[j] < score; --j) {
      FList.Moves[j + 1] = FList.Moves[j];
      FList.Scores[j + 1] = FList.Scores[j];
    }
    FList.Moves[j + 1] = move;
    FList.Scores[j + 1] = score;
  }
}

TMove TMovePicker::Next() noexcept {
  for (;;) {
    switch (FStage) {
      case TableMove:
        FStage = GenerateNoisyMoves;
        if (FTableMove != NoMove) return FTableMove;
        break;
      case GenerateNoisyMoves:
        GenerateNoisy(FBoard, FList);
        ScoreNoisy();
        Sort(0);
        FStage = GoodNoisy;
        break;
      case GoodNoisy:
        while (FIndex < FList.Count) {
          const TMove move = FList.Moves[FIndex++];
          if (move == FTableMove) continue;
          // The exchange is judged only now, for the move about to be handed out.
          if (!SeeAtLeast(FBoard, move, 0)) {
            // FIndex has already moved past this move, so FBadEnd is always behind it and the
            // write lands on a slot already read. If the second and fourth of four moves lose,
            // they end up in slots 0 and 1, still in order of score.
            FList.Moves[FBadEnd++] = move;
            continue;
          }
          return move;
        }
        FStage = FirstKiller;
        break;
      case FirstKiller:
        FStage = SecondKiller;
        // Killers are handed out even after SkipQuiets, which acts only on the generated quiet
        // moves.
        if (FKiller1 != NoMove) return FKiller1;
        break;
      case SecondKiller:
        FStage = GenerateQuietMoves;
        if (FKiller2 != NoMove) return FKiller2;
        break;
      case GenerateQuietMoves:
        FQuietStart = FList.Count;
        // Set before generating, because GenerateQuiet appends and ScoreQuiet starts at FIndex.
        // The noisy moves put aside at the front must survive until the last stage.
        FIndex = FList.Count;
        GenerateQuiet(FBoard, FList);
        // With quiets skipped already, only checks will be handed out, so scoring and sorting are
        // saved and they come in generation order.
        if (!FSkipQuiets) {
          ScoreQuiet();
          Sort(FQuietStart);
        }
        FStage = Quiet;
        break;
      case Quiet:
        while (FIndex < FList.Count) {
          const TMove move = FList.Moves[FIndex++];
          if (IsSpecial(move) || (FSkipQuiets && !FBoard.GivesCheck(move))) continue;
          return move;
        }
        FIndex = 0;
        FStage = BadNoisy;
        break;
      case BadNoisy:
        // The table move needs no test here, as it was dropped before anything was put aside.
        if (FIndex < FBadEnd) return FList.Moves[FIndex++];
        FStage = Done;
        break;
      case Done: return NoMove;
      case QTableMove:
        FStage = FBoard.InCheck() ? QGenerateEvasions : QGenerateNoisy;
        if (FTableMove != NoMove) return FTableMove;
        break;
      case QGenerateNoisy:
        GenerateNoisy(FBoard, FList);
        ScoreNoisy();
        Sort(0);
        FStage = QNoisy;
        break;
      case QNoisy:
        while (FIndex < FList.Count) {
          const TMove move = FList.Moves[FIndex++];
          if (move != FTableMove) return move;
        }
        FStage = Done;
        break;
      case QGenerateEvasions: {
        GenerateNoisy(FBoard, FList);
        ScoreNoisy();
        // Noisy and quiet evasions are scored on different scales but sorted as one list, so the
        // quiet part is remembered to be shifted down by QuietEvasionOffset. FIndex serves as
        // ScoreQuiet's starting point in between and must return to 0 before the moves are handed
        // out.
        const int quietStart = FList.Count;
        GenerateQuiet(FBoard, FList);
        // Quiet evasions after every noisy one, by their history.
        FIndex = quietStart;
        ScoreQuiet();
        for (int k = quietStart; k < FList.Count; ++k) FList.Scores[k] -= QuietEvasionOffset;
        FIndex = 0;
        Sort(0);
        FStage = QEvasions;
        break;
      }
      case QEvasions:
        while (FIndex < FList.Count) {
          const TMove move = FList.Moves[FIndex++];
          if (move != FTableMove) return move;
        }
        FStage = Done;
        break;
    }
  }
}

}  // namespace strong
