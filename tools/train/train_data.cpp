/*
 * Loads packed training records, refuses malformed ones and turns them into samples for the
 * trainer. TRecordFiles first measures its files and lays them end to end under one running index,
 * then passes each record through RecordFault; Read later maps a range of that index back to the
 * files. MakeSample unpacks a record into two feature lists and takes its target from
 * RecordTarget, which FitScale also uses to compare scores with results.
 */
#include "tools/train/train_data.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

#include "search/strong/nnue/features.h"
#include "tools/command_line.h"

namespace train {

namespace {

// The files hold the struct's bytes as they lie in memory, so a change to its layout changes the
// file format.
constexpr std::size_t RecordSize = sizeof(datagen::TTrainingRecord);
// Records read and checked at a time.
constexpr std::uint64_t ReadBlock = 1 << 16;

std::ifstream OpenFile(const std::string& name) {
  std::ifstream input(name, std::ios::binary);
  if (!input) throw tools::EBadInput("cannot read '" + name + "'");
  return input;
}

// Here first counts from the start of this file, not over all files. A short read sets the
// stream's fail state, so a block that is only partly there throws.
void ReadRecords(std::ifstream& input, const std::string& name, std::uint64_t first, std::uint64_t count,
                 datagen::TTrainingRecord* records) {
  input.seekg(static_cast<std::streamoff>(first * RecordSize));
  input.read(reinterpret_cast<char*>(records), static_cast<std::streamsize>(count * RecordSize));
  if (!input) throw tools::EBadInput("cannot read '" + name + "'");
}

}  // namespace

// An empty string means the record is sound. The piece count is tested first because the loop
// below has room for 32 entries.
std::string RecordFault(const datagen::TTrainingRecord& record) {
  const int pieces = __builtin_popcountll(record.Occupied);
  if (pieces > 32) return std::to_string(pieces) + " pieces";
  if (record.Result > 2) return "result " + std::to_string(record.Result);
  // Only the five low bits of the state may be set.
  if ((record.State & ~31) != 0 || record.EnPassant > datagen::RecordNoEnPassant) return "a bad state byte";
  int kings[2] = {0, 0};
  for (int index = 0; index < 32; ++index) {
    // Two pieces share a byte, the even index in the low half: index 5 is the high half of byte 2.
    const int nibble = (index & 1) ? record.Pieces[index / 2] >> 4 : record.Pieces[index / 2] & 15;
    if (index >= pieces) {
      // Unused entries must be zero: with 30 pieces, both halves of byte 15.
      if (nibble != 0) return "a piece past the last occupied square";
      continue;
    }
    // The low three bits are the kind and the fourth is the colour, 0 for white, which indexes the
    // king count below.
    const int kind = nibble & 7;
    if (kind < strong::Pawn || kind > strong::King) return "piece code " + std::to_string(nibble);
    if (kind == strong::King) ++kings[nibble >> 3];
  }
  if (kings[0] != 1 || kings[1] != 1)
    return std::to_string(kings[0]) + " white and " + std::to_string(kings[1]) + " black kings";
  return {};
}

// Score and result are stored from White's view and turned to the side to move's. With Black to
// move, result 0 becomes 1.0 and result 1 stays 0.5. A resultWeight of 0.25, a result of 1.0 and a
// score term of 0.5 give 0.25 + 0.375 = 0.625.
double RecordTarget(const datagen::TTrainingRecord& record, double resultWeight, double scale) noexcept {
  const bool black = (record.State & datagen::RecordBlackToMove) != 0;
  const double score = black ? -record.Score : record.Score;
  const double result = black ? 1.0 - record.Result / 2.0 : record.Result / 2.0;
  return resultWeight * result + (1.0 - resultWeight) * Sigmoid(score / scale);
}

void MakeSample(const datagen::TTrainingRecord& record, double resultWeight, double scale, TSample& sample) noexcept {
  const strong::TColor us = (record.State & datagen::RecordBlackToMove) ? strong::Black : strong::White;
  int count = 0;
  // The n-th occupied square, counted from the lowest bit, belongs to the n-th piece entry;
  // clearing the lowest bit steps to the next. With squares 2 and 4 occupied, square 2 takes entry
  // 0 and square 4 entry 1. The bound on count keeps the writes inside the arrays even for a
  // record that was not checked.
  for (std::uint64_t occupied = record.Occupied; occupied != 0 && count < 32; occupied &= occupied - 1) {
    const int square = __builtin_ctzll(occupied);
    const int nibble = (count & 1) ? record.Pieces[count / 2] >> 4 : record.Pieces[count / 2] & 15;
    const auto piece = static_cast<strong::TPiece>(nibble);
    // Each piece is entered twice, in list 0 as the side to move sees it and in list 1 as the
    // opponent does; Forward relies on this order.
    sample.Features[0][count] = static_cast<std::uint16_t>(strong::nnue::FeatureIndex(us, piece, square));
    sample.Features[1][count] = static_cast<std::uint16_t>(strong::nnue::FeatureIndex(!us, piece, square));
    ++count;
  }
  sample.Count = static_cast<std::uint8_t>(count);
  sample.Target = static_cast<float>(RecordTarget(record, resultWeight, scale));
}

TRecordFiles::TRecordFiles(const std::vector<std::string>& files, int threads) {
  for (const std::string& name : files) {
    std::ifstream input = OpenFile(name);
    input.seekg(0, std::ios::end);
    const auto size = static_cast<std::uint64_t>(input.tellg());
    if (!input) throw tools::EBadInput("cannot read '" + name + "'");
    if (size % RecordSize != 0)
      throw tools::EBadInput("'" + name + "' is not a file of training records: its " + std::to_string(size) +
                             " bytes are not a whole number of " + std::to_string(RecordSize) + "-byte records");
    // The total so far is the file's first index: files of 100 and 50 records start at 0 and 100.
    // An empty file takes up no index.
    FFiles.push_back({name, FTotal, size / RecordSize});
    FTotal += size / RecordSize;
  }
  // Keeps every index over all the files within 32 unsigned bits.
  if (FTotal >= (std::uint64_t{1} << 32)) throw tools::EBadInput("more than 4294967295 records");
  // Every record checked, block by block on all threads; the first fault in the files' order is
  // the one reported.
  for (const TFile& file : FFiles) {
    // These are fresh for each file, and a file is finished before the next begins, so a fault in
    // an earlier file is reported first.
    std::atomic<std::uint64_t> nextBlock{0};
    std::mutex lock;
    // The file's count stands for no fault found, as no record has that index.
    std::uint64_t faultAt = file.Count;
    std::string fault;
    auto check = [&] {
      // Each thread opens its own stream, since seeking and reading share one position.
      std::ifstream input = OpenFile(file.Name);
      std::vector<datagen::TTrainingRecord> records(ReadBlock);
      for (;;) {
        // Each call claims a block no other thread gets. In a file of 100000 records the claims at
        // 0 and 65536 cover 65536 and 34464 records, and a claim at 131072 ends its thread.
        const std::uint64_t first = nextBlock.fetch_add(ReadBlock);
        if (first >= file.Count) return;
        const std::uint64_t count = std::min(ReadBlock, file.Count - first);
        ReadRecords(input, file.Name, first, count, records.data());
        for (std::uint64_t k = 0; k < count; ++k) {
          std::string why = RecordFault(records[k]);
          if (why.empty()) continue;
          std::lock_guard guard(lock);
          // Threads may meet faults in any order, so the lowest index wins. The rest of the block
          // can be skipped, as its records come later.
          if (first + k < faultAt) {
            faultAt = first + k;
            fault = std::move(why);
          }
          break;
        }
      }
    };
    std::exception_ptr failure;
    auto run = [&] {
      try {
        check();
      } catch (...) {
        // An exception that left a helper thread would end the program, so the first one is kept
        // here and rethrown after all threads are joined.
        std::lock_guard guard(lock);
        if (!failure) failure = std::current_exception();
      }
    };
    std::vector<std::thread> helpers;
    // The calling thread works too: 4 threads mean 3 helpers, and 1 means none.
    for (int k = 1; k < threads; ++k) helpers.emplace_back(run);
    run();
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
    // The message counts records from 1, the index from 0.
    if (faultAt < file.Count)
      throw tools::EBadInput("'" + file.Name + "', record " + std::to_string(faultAt + 1) + ": " + fault);
  }
}

// The range may span files. With files of 100 and 50 records, first 90 and count 30 take 10
// records from the end of one and 20 from the start of the next.
void TRecordFiles::Read(std::uint64_t first, std::uint64_t count,
                        std::vector<datagen::TTrainingRecord>& records) const {
  records.resize(count);
  std::uint64_t done = 0;
  for (const TFile& file : FFiles) {
    if (done == count) break;
    const std::uint64_t at = first + done;
    if (at >= file.First + file.Count || at < file.First) continue;
    const std::uint64_t part = std::min(count - done, file.First + file.Count - at);
    std::ifstream input = OpenFile(file.Name);
    ReadRecords(input, file.Name, at - file.First, part, records.data() + done);
    done += part;
  }
  // Thrown after records has been resized and perhaps partly filled, so its contents are not to be
  // used then.
  if (done != count) throw tools::EBadInput("records past the end of the files");
}

// Searches 50 to 4000 by golden section for the scale at which the score alone best predicts the
// result, by mean squared difference. This presumes that the error has a single minimum in that
// range.
double FitScale(const std::vector<datagen::TTrainingRecord>& records) {
  // Samples evenly to bound the cost: 2500000 records give a step of 2 and 1250000 samples.
  const std::size_t step = std::max<std::size_t>(1, records.size() / 1000000);
  auto error = [&](double scale) {
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t k = 0; k < records.size(); k += step, ++count) {
      // Weight 0 gives the target from the score alone, weight 1 from the result alone.
      const double difference = RecordTarget(records[k], 0.0, scale) - RecordTarget(records[k], 1.0, scale);
      sum += difference * difference;
    }
    return count == 0 ? 0.0 : sum / count;
  };
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  double low = 50, high = 4000;
  // The first probes are about 1558.8 and 2491.2.
  double left = high - ratio * (high - low), right = low + ratio * (high - low);
  double leftError = error(left), rightError = error(right);
  while (high - low > 0.5) {
    // The better probe shows which end to drop. By the golden ratio the kept probe falls where the
    // smaller interval needs one: with high at 2491.2 the new right is again 1558.8, and only
    // left, about 982.4, is evaluated. So each round costs one pass over the samples.
    if (leftError < rightError) {
      high = right;
      right = left;
      rightError = leftError;
      left = high - ratio * (high - low);
      leftError = error(left);
    } else {
      low = left;
      left = right;
      leftError = rightError;
      right = low + ratio * (high - low);
      rightError = error(right);
    }
  }
  return (low + high) / 2;
}

}  // namespace train
