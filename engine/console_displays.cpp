/*
 * Turns a position and its evaluation into lines of text and returns them, leaving the printing to
 * the caller. Numeric scores are formatted by one rounding helper, so the classic, tuned-term and
 * network reports use the same notation. The evaluators supply the breakdowns, and the code here
 * selects, labels and aligns their parts. The strong report loads the position into its own board
 * first, then branches to the network layout or the table of terms. The functions keep no state
 * between calls.
 */
#include "engine/console_displays.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/ohodnot.h"
#include "search/strong/evaluate.h"
#include "search/strong/nnue/simd.h"

std::string Pawns(std::int32_t thousandths) {
  // Rounds half away from zero, because integer division alone truncates: 15 becomes 20 / 10 = 2,
  // and -15 becomes -20 / 10 = -2.
  const std::int32_t hundredths = (thousandths >= 0 ? thousandths + 5 : thousandths - 5) / 10;
  char text[32];
  // The sign is taken from the rounded value and printed apart from the digits. So -4 rounds to 0
  // and shows "0.00" without a minus, while -50 gives -5 and keeps its minus as "-0.05", although
  // -5 / 100 is 0.
  std::snprintf(text, sizeof text, "%s%d.%02d",
                hundredths > 0   ? "+"
                : hundredths < 0 ? "-"
                                 : "",
                std::abs(hundredths) / 100, std::abs(hundredths) % 100);
  return text;
}

std::vector<std::string> BoardDisplay(const Tpozice& pozice, const std::string& fen, std::int64_t halfmoves) {
  std::vector<std::string> lines;
  const std::string border = "  +---+---+---+---+---+---+---+---+";
  lines.push_back(border);
  for (int rank = 7; rank >= 0; --rank) {
    std::string line = std::to_string(rank + 1) + " |";
    for (int file = 0; file < 8; ++file) {
      // Squares are stored file by file, with the rank as the low part of the index: e4 is 4 * 8 +
      // 3 = 35.
      const std::int8_t piece = pozice.sch[file * 8 + rank];
      // The absolute value selects the letter and the sign the colour: 2 shows "N" and -2 shows
      // "n".
      char letter = piece == 0 ? ' ' : " PNBRQK"[std::abs(piece) <= 6 ? std::abs(piece) : 0];
      if (piece < 0) letter = static_cast<char>(letter - 'A' + 'a');
      line += std::string(" ") + letter + " |";
    }
    lines.push_back(line);
    lines.push_back(border);
  }
  lines.push_back("    a   b   c   d   e   f   g   h");
  std::string castling;
  // The order of the pairs fixes the order of the output, so full rights read "KQkq" as in a FEN.
  for (auto [flag, letter] :
       {std::pair{bBileMaleRosada, 'K'}, {bBileVelkeRosada, 'Q'}, {bCerneMaleRosada, 'k'}, {bCerneVelkeRosada, 'q'}})
    if (pozice.stav.b & flag) castling += letter;
  lines.push_back("FEN: " + fen);
  lines.push_back(std::string("Side to move: ") + ((pozice.stav.b & bBilyTahne) ? "White" : "Black"));
  lines.push_back("Castling rights: " + (castling.empty() ? std::string("-") : castling));
  // Only 0 to 7 name a file, 4 giving "e"; a value outside that range shows "-".
  lines.push_back(std::string("En passant file: ") + (pozice.stav.mimoch >= 0 && pozice.stav.mimoch <= 7
                                                          ? std::string(1, static_cast<char>('a' + pozice.stav.mimoch))
                                                          : std::string("-")));
  lines.push_back("Halfmove clock: " + std::to_string(halfmoves));
  return lines;
}

std::vector<std::string> ClassicEvalDisplay(const Tpozice& pozice) {
  const TRozpisOhodnoceni rozpis = RozpisOhodnoceni(pozice);
  // Without a king only the sign of the total is used, and the terms are left out.
  if (rozpis.BezKrale)
    return {std::string("Evaluation: ") + (rozpis.Celkem > 0 ? "+infinity" : "-infinity") +
            " (White's view: a side has no king)"};
  std::vector<std::string> lines{"Evaluation: " + Pawns(rozpis.Celkem) + " (White's view)"};
  const std::pair<const char*, std::int32_t> terms[] = {
      {"Material", rozpis.Material},       {"Trading rule", rozpis.Vymena},    {"Pawn structure", rozpis.Pesci},
      {"Pieces and kings", rozpis.Figury}, {"Castling rights", rozpis.Rosada}, {"Bishop pair", rozpis.DvojiceStrelcu},
  };
  for (const auto& [name, value] : terms) {
    char line[64];
    // Names are padded on the right and values on the left; with two decimals in every value, the
    // decimal points line up.
    std::snprintf(line, sizeof line, "  %-18s %8s", name, Pawns(value).c_str());
    lines.push_back(line);
  }
  return lines;
}

namespace {

// The net's evaluation: its output and what the layer of endgame knowledge made of it.
std::vector<std::string> NetworkEvalDisplay(strong::TEvaluator& evaluator, const strong::TBoard& board,
                                            const std::string& inUse) {
  const strong::TNetworkBreakdown breakdown = evaluator.NetworkBreakdown(board);
  // Dereferenced unchecked: the caller must have found UsesNetwork() true.
  const strong::nnue::TNetwork& network = *evaluator.Source().Network;
  std::vector<std::string> lines{"Evaluation: " + Pawns(breakdown.Total) + " (White's view, strong evaluation by " +
                                 inUse + ")"};
  lines.push_back("  Net            " + std::to_string(network.Hidden) + " wide, " +
                  strong::nnue::SimdName(strong::nnue::BestSimd()) +
                  (network.Description.empty() ? std::string() : ": " + network.Description));
  lines.push_back("  Output         " + Pawns(breakdown.Output));
  // A known ending takes precedence, so the scale is looked at only when the ending is not
  // special.
  lines.push_back(std::string("  Endgame layer  ") + (breakdown.Special ? "a known ending"
                                                      : breakdown.Scale != strong::NormalScale
                                                          ? "a drawn ending, scale " + std::to_string(breakdown.Scale) +
                                                                " of " + std::to_string(strong::NormalScale)
                                                          : "nothing to add"));
  return lines;
}

}  // namespace

std::vector<std::string> StrongEvalDisplay(const Tpozice& pozice, const strong::TEvalSource& eval,
                                           const std::string& inUse) {
  strong::TBoard board;
  board.Set(pozice);
  strong::TEvaluator evaluator(eval);
  if (eval.UsesNetwork()) return NetworkEvalDisplay(evaluator, board, inUse);
  const strong::TEvalBreakdown breakdown = evaluator.Breakdown(board);
  std::vector<std::string> lines{"Evaluation: " + Pawns(breakdown.Total) + " (White's view, strong evaluation by " +
                                 inUse + (breakdown.Special ? ": a known ending)" : ")")};
  if (breakdown.Special) return lines;
  // The heading, the terms and the sum share this format, which keeps their columns aligned.
  auto row = [&lines](const char* name, const std::string& middlegame, const std::string& endgame) {
    char line[80];
    std::snprintf(line, sizeof line, "  %-14s %10s %8s", name, middlegame.c_str(), endgame.c_str());
    lines.push_back(line);
  };
  row("Term", "Middlegame", "Endgame");
  const std::pair<const char*, strong::TScore> terms[] = {
      {"Material", breakdown.Material}, {"Pawns", breakdown.Pawns},       {"Passed pawns", breakdown.Passed},
      {"Pieces", breakdown.Pieces},     {"Mobility", breakdown.Mobility}, {"King safety", breakdown.KingSafety},
      {"Threats", breakdown.Threats},   {"Tempo", breakdown.Tempo},
  };
  strong::TScore sum;
  for (const auto& [name, value] : terms) {
    row(name, Pawns(value.Mg), Pawns(value.Eg));
    // Adds the unrounded scores, so the sum may differ from the rows as displayed: two terms of 4
    // each show "0.00", but their sum of 8 shows "+0.01".
    sum += value;
  }
  row("Sum", Pawns(sum.Mg), Pawns(sum.Eg));
  lines.push_back("  Phase " + std::to_string(breakdown.Phase) + " of " + std::to_string(strong::MaxPhase) +
                  " (the middlegame's share), endgame scale " + std::to_string(breakdown.Scale) + " of " +
                  std::to_string(strong::NormalScale));
  return lines;
}
