/*
 * Turns text files of chess positions with game results into two sets of sparse evaluation
 * coefficients, one to fit on and one held out. Lines are counted first, because the size of a
 * held-out block depends on the total, and then read again in chunks. Within a chunk each thread
 * parses its own range of lines, plays each position out to a quiet one, traces the evaluation
 * there and stores the nonzero terms in its own slice. The calling thread then joins the slices in
 * line order, so the threads share no set while they work.
 */
#include "tools/tune/tune_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <thread>

#include "core/rutiny.h"
#include "platform/files.h"
#include "search/strong/movegen.h"
#include "search/strong/score.h"

namespace tune {

namespace {

// The result is a view into the caller's text. '\r' counts as blank because the files are opened
// in binary mode, where a line may still end with it.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// A result in any of its written forms, as White's half points; -1 when unknown.
int HalfPoints(std::string_view text) {
  text = Trim(text);
  if (text == "1.0" || text == "1" || text == "1-0") return 2;
  if (text == "0.5" || text == "1/2" || text == "1/2-1/2") return 1;
  if (text == "0.0" || text == "0" || text == "0-1") return 0;
  return -1;
}

// The words of a text, split at blanks.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t start = 0; start < text.size();) {
    start = text.find_first_not_of(" \t", start);
    if (start == std::string_view::npos) break;
    // At the last word find_first_of gives npos, which min turns into the end of the text.
    const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
    words.push_back(text.substr(start, end - start));
    start = end;
  }
  return words;
}

// Digits only, so a sign, a "-" field or an operation name such as "hmvc" is not a number.
bool IsNumber(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool ReadFen(std::string_view fen, Tpozice& position, std::string& error) {
  const std::vector<std::string_view> words = Words(fen);
  if (words.size() != 4 && words.size() != 6) {
    error = "a FEN has four or six fields, not " + std::to_string(words.size());
    return false;
  }
  // CtiFEN can complain by its returned text or by an exception; both end up here, and only the
  // first line is passed on, so that an error stays on one line.
  std::string complaints;
  try {
    complaints = CtiFEN(fen, position);
  } catch (const std::exception& exception) {
    complaints = exception.what();
  }
  if (!complaints.empty()) {
    error = "unreadable FEN: " + complaints.substr(0, complaints.find('\n'));
    return false;
  }
  if (!strong::TBoard::Representable(position)) {
    error =
        "not a position of chess (each side one king, no pawn on the first or last rank, the side not to move "
        "not in check)";
    return false;
  }
  return true;
}

// The form is chosen by the first mark found: a '|', then " c9 ", then a closing ']'. Result and
// score are checked before the FEN, so a line with several faults reports the earliest of these.
// error is set only for Bad.
TLineKind ParseLine(std::string_view line, TSample& sample, std::string& error) {
  line = Trim(line);
  if (line.empty() || line.front() == '#') return TLineKind::Empty;
  // LoadFiles reuses one sample for many lines; without the reset a score would carry over to a
  // line that has none.
  sample = TSample{};
  std::string_view fen, result, score;
  if (const std::size_t bar = line.find('|'); bar != std::string_view::npos) {
    // FEN | result | score
    fen = line.substr(0, bar);
    result = line.substr(bar + 1);
    // "FEN | 1-0 | 35" gives the result " 1-0 " and the score "35". With a single bar score stays
    // empty and HasScore false, while a second bar with nothing after it is an error.
    if (const std::size_t second = result.find('|'); second != std::string_view::npos) {
      score = Trim(result.substr(second + 1));
      result = result.substr(0, second);
      if (score.empty()) {
        error = "no score after the second '|'";
        return TLineKind::Bad;
      }
    }
  } else if (const std::size_t c9 = line.find(" c9 "); c9 != std::string_view::npos) {
    // EPD: the position's fields (and clocks) up to the first operation, the result quoted.
    const std::vector<std::string_view> words = Words(line.substr(0, c9));
    // The clocks are taken only if the fifth and sixth words are both numbers; in "... w - - hmvc
    // 0; c9 ..." the fifth is not, so four fields remain.
    std::size_t fields = std::min<std::size_t>(words.size(), 4);
    if (words.size() >= 6 && IsNumber(words[4]) && IsNumber(words[5])) fields = 6;
    if (fields > 0) {
      // The words are views into line, so the span from the start of the first to the end of the
      // last is the FEN with its blanks.
      const char* end = words[fields - 1].data() + words[fields - 1].size();
      fen = std::string_view(words[0].data(), static_cast<std::size_t>(end - words[0].data()));
    }
    const std::size_t open = line.find('"', c9);
    // With no opening quote close becomes npos too, so the one test below catches either missing
    // quote.
    const std::size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
    if (close == std::string_view::npos) {
      error = "c9 without a quoted result";
      return TLineKind::Bad;
    }
    result = line.substr(open + 1, close - open - 1);
  } else if (line.back() == ']' && line.rfind('[') != std::string_view::npos) {
    const std::size_t open = line.rfind('[');
    fen = line.substr(0, open);
    // The 2 stands for both brackets: in "FEN [0.5]" size is 9 and open 4, which leaves 3
    // characters from index 5.
    result = line.substr(open + 1, line.size() - open - 2);
  } else {
    error = "no result (expected \"FEN | result | score\", \"FEN c9 \\\"1-0\\\";\" or \"FEN [1.0]\")";
    return TLineKind::Bad;
  }
  sample.WhiteHalfPoints = HalfPoints(result);
  if (sample.WhiteHalfPoints < 0) {
    error = "unknown result '" + std::string(Trim(result)) + "'";
    return TLineKind::Bad;
  }
  if (!score.empty()) {
    // The whole text must be the number: "35cp" stops early and "+35" is refused, since from_chars
    // takes no plus sign. The bound also keeps the score within the 16 bits that Add stores.
    const auto [end, failed] = std::from_chars(score.data(), score.data() + score.size(), sample.Score);
    if (failed != std::errc() || end != score.data() + score.size() || std::abs(sample.Score) > 30000) {
      error = "unreadable score '" + std::string(score) + "' (centipawns within +-30000)";
      return TLineKind::Bad;
    }
    sample.HasScore = true;
  }
  if (!ReadFen(Trim(fen), sample.Position, error)) return TLineKind::Bad;
  return TLineKind::Sample;
}

// A position owns the run of Count coefficients that starts at First. It is pushed only after all
// its terms fit, and a refusal cuts the terms already added, so false leaves the set as it was.
bool TTuneSet::Add(const strong::TTrace& trace, const TSample& sample) {
  TPosition position{};
  position.First = static_cast<std::uint32_t>(FCoefficients.size());
  const std::size_t before = FCoefficients.size();
  for (int index = 0; index < strong::ParameterCount; ++index) {
    const float coefficient = trace.Coefficient[index];
    if (coefficient == 0.0f) continue;
    const double scaled = std::round(static_cast<double>(coefficient) * CoefficientUnit);
    if (std::abs(scaled) > 32767) {
      FCoefficients.resize(before);
      return false;
    }
    // The index and the position's Count are kept in 16 bits, so ParameterCount must not exceed
    // 65535.
    FCoefficients.push_back({static_cast<std::uint16_t>(index), static_cast<std::int16_t>(scaled)});
  }
  position.Count = static_cast<std::uint16_t>(FCoefficients.size() - before);
  position.Phase = static_cast<std::uint8_t>(trace.Phase);
  position.Scale = static_cast<std::uint8_t>(trace.Scale);
  position.WhiteHalfPoints = static_cast<std::uint8_t>(sample.WhiteHalfPoints);
  position.HasScore = sample.HasScore;
  position.Score = static_cast<std::int16_t>(sample.Score);
  FPositions.push_back(position);
  return true;
}

// First is an index into the set's own coefficients, so it moves by the number already here: with
// 100 present, a First of 7 becomes 107. The limit is checked before anything changes. other must
// be a different set, as both vectors grow while it is read.
void TTuneSet::Append(const TTuneSet& other) {
  const std::size_t offset = FCoefficients.size();
  if (offset + other.FCoefficients.size() > UINT32_MAX) throw ETuneInput("too many positions for one fit");
  FCoefficients.insert(FCoefficients.end(), other.FCoefficients.begin(), other.FCoefficients.end());
  for (TPosition position : other.FPositions) {
    position.First += static_cast<std::uint32_t>(offset);
    FPositions.push_back(position);
  }
}

TQuietTracer::TQuietTracer(const strong::TSharedWeights& weights) : FSearch(1, weights), FEvaluator(weights) {}

// The coefficients describe the position at the end of the quiet line, not the one given.
// Checkmate and stalemate both give NoMove, before any search. The search and FPv are members, so
// one tracer serves one thread at a time.
TQuietTracer::TOutcome TQuietTracer::Trace(const Tpozice& pozice, strong::TTrace& trace) {
  strong::TBoard board;
  board.Set(pozice);
  strong::TMoveList legal;
  strong::GenerateLegal(board, legal);
  if (legal.Count == 0) return TOutcome::NoMove;
  if (strong::IsMateScore(FSearch.QuietLine(pozice, FPv))) return TOutcome::Mate;
  // board still holds the given position here, which is where the line starts.
  for (const strong::TMove move : FPv) board.DoMove(move);
  FEvaluator.Trace(board, trace);
  return trace.Fixed ? TOutcome::KnownEnding : TOutcome::Traced;
}

// body gets adjoining ranges that rise with the thread number, and may run at the same time on
// several threads, so it should write only to what belongs to its number.
void ParallelFor(std::size_t count, int threads, const std::function<void(std::size_t, std::size_t, int)>& body) {
  // Never more threads than items; a count of 0 still calls body once, on the caller's thread,
  // with an empty range.
  threads = std::max(1, std::min<int>(threads, static_cast<int>(std::max<std::size_t>(count, 1))));
  if (threads == 1) {
    body(0, count, 0);
    return;
  }
  std::vector<std::thread> workers;
  for (int k = 0; k < threads; ++k) {
    // One range's end is the next one's begin, so nothing is skipped or repeated: 10 items on 3
    // threads give 0-3, 3-6 and 6-10.
    const std::size_t begin = count * static_cast<std::size_t>(k) / static_cast<std::size_t>(threads);
    const std::size_t end = count * static_cast<std::size_t>(k + 1) / static_cast<std::size_t>(threads);
    workers.emplace_back([&body, begin, end, k] { body(begin, end, k); });
  }
  for (std::thread& worker : workers) worker.join();
}

namespace {

std::uint64_t CountLines(const std::string& file) {
  constexpr std::uint64_t AnySize = ~std::uint64_t{0};
  if (const platform::ReadRefusal refusal = platform::RegularFileRefusal(file, AnySize);
      refusal != platform::ReadRefusal::None)
    throw ETuneInput("cannot read '" + file + "': " + platform::ReadRefusalText(refusal, AnySize));
  std::ifstream input(file, std::ios::binary);
  if (!input) throw ETuneInput("cannot read '" + file + "'");
  std::vector<char> buffer(1 << 20);
  std::uint64_t lines = 0;
  // Starting at '\n' makes an empty file count 0 lines. A last line without a newline adds one, so
  // "a\nb" and "a\nb\n" both count 2, as getline would read them.
  char last = '\n';
  // The last, partly filled block makes read fail, yet its bytes still count; gcount tells it from
  // the real end.
  while (input.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || input.gcount() > 0) {
    const auto got = static_cast<std::size_t>(input.gcount());
    lines +=
        static_cast<std::uint64_t>(std::count(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got), '\n'));
    last = buffer[got - 1];
  }
  if (input.bad()) throw ETuneInput("cannot read '" + file + "'");
  return lines + (last != '\n' ? 1 : 0);
}

// What one thread made of its part of a chunk of lines.
struct TSlice {
  TTuneSet Training, HeldOut;
  TLoadReport Report;
  std::vector<std::pair<std::uint64_t, std::string>> Bad;  // line number, reason
};

}  // namespace

void LoadFiles(const std::vector<std::string>& files, int threads, const strong::TSharedWeights& weights,
               TTuneSet& training, TTuneSet& heldOut, TLoadReport& report,
               const std::function<void(const std::string&)>& complain) {
  // Step 1. The number of lines, for the held-out blocks.
  std::uint64_t total = 0;
  for (const std::string& file : files) total += CountLines(file);
  // A thousandth of the lines, rounded up, but at least HeldOutBlock: 5,000,001 lines give 5001 if
  // that is the larger.
  const std::uint64_t blockLines = std::max<std::uint64_t>(HeldOutBlock, (total + 999) / 1000);
  threads = std::max(1, threads);
  std::vector<std::unique_ptr<TQuietTracer>> tracers;
  for (int k = 0; k < threads; ++k) tracers.push_back(std::make_unique<TQuietTracer>(weights));
  // Step 2. Each file in chunks of lines; a chunk's lines are read, made quiet and traced by all
  // threads, and the slices joined in the order of the lines.
  constexpr std::size_t ChunkLines = 1 << 15;
  // lineIndex runs on over all files and places the held-out blocks; lineNumber restarts with each
  // file and serves the messages.
  std::uint64_t lineIndex = 0;
  for (const std::string& file : files) {
    std::ifstream input(file, std::ios::binary);
    if (!input) throw ETuneInput("cannot read '" + file + "'");
    std::uint64_t lineNumber = 0, complaints = 0;
    std::vector<std::string> chunk;
    for (bool more = true; more;) {
      chunk.clear();
      std::string text;
      while (chunk.size() < ChunkLines && std::getline(input, text)) chunk.push_back(std::move(text));
      // A full chunk may have more behind it. If the file ends exactly there, the next round is
      // empty and does no harm.
      more = chunk.size() == ChunkLines;
      if (input.bad()) throw ETuneInput("cannot read '" + file + "'");
      std::vector<TSlice> slices(static_cast<std::size_t>(threads));
      ParallelFor(chunk.size(), threads, [&](std::size_t begin, std::size_t end, int thread) {
        TSlice& slice = slices[static_cast<std::size_t>(thread)];
        TQuietTracer& tracer = *tracers[static_cast<std::size_t>(thread)];
        TSample sample;
        std::string error;
        auto trace = std::make_unique<strong::TTrace>();
        for (std::size_t k = begin; k < end; ++k) {
          const TLineKind kind = ParseLine(chunk[k], sample, error);
          if (kind == TLineKind::Empty) continue;
          if (kind == TLineKind::Bad) {
            ++slice.Report.Bad;
            // k counts from 0 within the chunk: the first line of the second chunk is 32768 + 0 +
            // 1 = 32769.
            slice.Bad.emplace_back(lineNumber + k + 1, error);
            continue;
          }
          switch (tracer.Trace(sample.Position, *trace)) {
            case TQuietTracer::TOutcome::NoMove: ++slice.Report.NoMove; continue;
            case TQuietTracer::TOutcome::Mate: ++slice.Report.Mates; continue;
            case TQuietTracer::TOutcome::KnownEnding: ++slice.Report.KnownEndings; continue;
            case TQuietTracer::TOutcome::Traced: break;
          }
          TTuneSet& set = (lineIndex + k) / blockLines % 10 == 9 ? slice.HeldOut : slice.Training;
          if (!set.Add(*trace, sample)) {
            ++slice.Report.Bad;
            slice.Bad.emplace_back(lineNumber + k + 1, "a term counts too often in this position");
          }
        }
      });
      // Ranges rise with the thread number, so this order is that of the lines. Slices of threads
      // that got no range are empty.
      for (TSlice& slice : slices) {
        training.Append(slice.Training);
        heldOut.Append(slice.HeldOut);
        report.Bad += slice.Report.Bad;
        report.NoMove += slice.Report.NoMove;
        report.Mates += slice.Report.Mates;
        report.KnownEndings += slice.Report.KnownEndings;
        // Every bad line is counted, but only the first MaxComplaints of each file are passed on.
        for (const auto& [number, reason] : slice.Bad)
          if (++complaints <= MaxComplaints) complain(file + ":" + std::to_string(number) + ": " + reason);
      }
      lineNumber += chunk.size();
      lineIndex += chunk.size();
    }
    if (complaints > MaxComplaints)
      complain(file + ": " + std::to_string(complaints - MaxComplaints) + " more bad lines not shown");
  }
  // Blank and comment lines are included, unlike in the other counts.
  report.Lines = lineIndex;
  if (training.Empty() && heldOut.Empty()) throw ETuneInput("no usable line in the input");
  // Only held-out lines were usable: the fit needs training positions.
  if (training.Empty()) std::swap(training, heldOut);
}

}  // namespace tune
