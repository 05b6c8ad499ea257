// The net's inference: the file read back as written and every kind of damage refused with the net
// in use kept; the accumulator kept move by move equal to one summed from scratch after every kind
// of move and take-back; the AVX2 code equal to the scalar code; a position and its colour mirror
// evaluated alike; and the net built into a program by the build.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "search/strong/movegen.h"
#include "search/strong/nnue/accumulator.h"
#include "search/strong/nnue/embedded.h"
#include "search/strong/nnue/network.h"
#include "search/strong/nnue/output.h"
#include "tests/nnue_test_support.h"
#include "tests/position_mirror.h"

namespace strong::nnue {
std::string_view TestNetworkFile() noexcept;  // the build's test net, embedded as the default net is
}

namespace {

using namespace strong;
using namespace strong::nnue;

bool HasAvx2() { return BestSimd() == TSimd::Avx2; }

void PutU32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// The checksum made right again after a change to the header, so that the check behind it is
// the one that must refuse.
void Rechecksum(std::string& bytes) {
  const std::uint64_t checksum = Fnv1a(std::string_view(bytes).substr(ChecksumOffset + 8),
                                       Fnv1a(std::string_view(bytes).substr(0, ChecksumOffset)));
  std::memcpy(bytes.data() + ChecksumOffset, &checksum, sizeof checksum);
}

TEST(NnueNetwork, FileReadsBackAsWritten) {
  const TNetwork written = RandomNetwork(48, 1);
  const std::string bytes = SaveNetwork(written);
  EXPECT_EQ(bytes.size(), FileSize(48));
  EXPECT_TRUE(IsNetworkFile(bytes));
  EXPECT_FALSE(IsNetworkFile("pawn 100 120\n"));
  TNetwork read;
  std::string reason;
  ASSERT_TRUE(LoadNetwork(bytes, read, reason)) << reason;
  EXPECT_EQ(read.Hidden, 48);
  EXPECT_EQ(read.Description, written.Description);
  EXPECT_TRUE(read.FeatureWeights == written.FeatureWeights);
  EXPECT_TRUE(read.FeatureBias == written.FeatureBias);
  EXPECT_TRUE(read.OutputWeights == written.OutputWeights);
  EXPECT_EQ(read.OutputBias, written.OutputBias);
  EXPECT_EQ(SaveNetwork(read), bytes);
}

// A description is shown in protocol lines: what could end or colour a line is not let through.
TEST(NnueNetwork, DescriptionKeepsToPrintableCharacters) {
  TNetwork network = RandomNetwork(16, 2);
  network.Description = "gen 1\nbestmove a1a1\x1b[31m";
  std::string bytes = SaveNetwork(network);
  TNetwork read;
  std::string reason;
  ASSERT_TRUE(LoadNetwork(bytes, read, reason)) << reason;
  EXPECT_EQ(read.Description, "gen 1?bestmove a1a1?[31m");
  // A file written by another hand is cleaned as it is read.
  bytes[DescriptionOffset + 3] = '\r';
  Rechecksum(bytes);
  ASSERT_TRUE(LoadNetwork(bytes, read, reason)) << reason;
  EXPECT_EQ(read.Description.substr(0, 5), "gen?1");
}

struct TDamage {
  const char* Name;
  std::string (*Make)();
  const char* Reason;
};

std::string Good() { return SaveNetwork(RandomNetwork(32, 3)); }
std::string WithHeaderField(std::size_t offset, std::uint32_t value) {
  std::string bytes = Good();
  PutU32(bytes, offset, value);
  Rechecksum(bytes);
  return bytes;
}

const TDamage Damages[] = {
    {"TuningText", [] { return std::string("pawn 100 120\nknight 300 310\n"); }, "not a network file"},
    {"WrongMagic",
     [] {
       std::string b = Good();
       b[0] = 'X';
       return b;
     },
     "not a network file"},
    {"CutInTheHeader", [] { return Good().substr(0, 60); }, "cut short"},
    {"UnknownVersion", [] { return WithHeaderField(8, 2); }, "version 2 is not known"},
    {"OtherInputs", [] { return WithHeaderField(12, 769); }, "the shape 769-32-1 is not supported"},
    {"OddWidth", [] { return WithHeaderField(16, 40); }, "the shape 768-40-1 is not supported"},
    {"TooWide", [] { return WithHeaderField(16, 2048); }, "the shape 768-2048-1 is not supported"},
    {"TwoOutputs", [] { return WithHeaderField(20, 2); }, "the shape 768-32-2 is not supported"},
    {"WiderThanItsBytes", [] { return WithHeaderField(16, 48); }, "its shape needs"},
    {"OneByteMore", [] { return Good() + '\0'; }, "its shape needs"},
    {"OneByteLess",
     [] {
       std::string b = Good();
       b.pop_back();
       return b;
     },
     "its shape needs"},
    {"DamagedWeight",
     [] {
       std::string b = Good();
       b[HeaderSize + 1000] ^= 4;
       return b;
     },
     "checksum"},
    {"DamagedHeader",
     [] {
       std::string b = Good();
       b[24] ^= 1;
       return b;
     },
     "checksum"},
    {"Reserved", [] { return WithHeaderField(36, 1); }, "reserved"},
    {"NoQA", [] { return WithHeaderField(24, 0); }, "scales"},
    {"NoScale", [] { return WithHeaderField(32, 0); }, "scales"},
    // 32 pieces of the largest weights of neuron 5 would run past 16 bits.
    {"AccumulatorOverflow",
     [] {
       TNetwork network = RandomNetwork(32, 4);
       for (int feature = 0; feature < 40; ++feature) network.FeatureWeights[feature * 32 + 5] = -1100;
       return SaveNetwork(network);
     },
     "neuron 5 can reach 3"},
    {"OutputWeightPast16Bits",
     [] {
       TNetwork network = RandomNetwork(32, 5);
       network.OutputWeights[7] = 129;
       return SaveNetwork(network);
     },
     "output weight 7 (129) times QA 255"},
    {"OutputSumPast32Bits",
     [] {
       TNetwork network = RandomNetwork(256, 6, 400, 64);
       for (auto& weight : network.OutputWeights) weight = 100;
       return SaveNetwork(network);
     },
     "the output sum can reach"},
};

class NnueDamagedFile : public ::testing::TestWithParam<TDamage> {};

// Each damage refused with its reason, and the net that was loaded before stays as it was.
TEST_P(NnueDamagedFile, IsRefusedAndTheNetInUseStays) {
  const TNetwork inUse = RandomNetwork(64, 9);
  const std::string before = SaveNetwork(inUse);
  TNetwork network = inUse;
  std::string reason;
  EXPECT_FALSE(LoadNetwork(GetParam().Make(), network, reason));
  EXPECT_NE(reason.find(GetParam().Reason), std::string::npos) << reason;
  EXPECT_TRUE(SaveNetwork(network) == before) << "the net in use changed";
}

INSTANTIATE_TEST_SUITE_P(Nnue, NnueDamagedFile, ::testing::ValuesIn(Damages),
                         [](const auto& info) { return std::string(info.param.Name); });

// The accumulators of two stacks, one per kernel, against sums from scratch.
class TAccumulatorCheck {
 public:
  explicit TAccumulatorCheck(const TNetwork& network) : FNetwork(network) {
    FScalar.Bind(network, TSimd::Scalar);
    FVector.Bind(network, HasAvx2() ? TSimd::Avx2 : TSimd::Scalar);
  }
  void Reset(const TBoard& board) {
    FScalar.Reset(board);
    FVector.Reset(board);
  }
  void Do(TBoard& board, TMove move) {
    if (move == NullMove) {
      FScalar.PushNull();
      FVector.PushNull();
      board.DoNullMove();
    } else {
      FScalar.PushMove(board, move);
      FVector.PushMove(board, move);
      board.DoMove(move);
    }
  }
  void Undo(TBoard& board, TMove move) {
    if (move == NullMove)
      board.UndoNullMove();
    else
      board.UndoMove(move);
    FScalar.Pop();
    FVector.Pop();
  }
  // Both stacks' accumulators equal the sums from scratch; both evaluations equal the scalar
  // output of those sums.
  void Expect(const TBoard& board, const std::string& where) {
    std::vector<std::int16_t> fresh[2];
    for (const TColor perspective : {White, Black}) {
      fresh[perspective].resize(FNetwork.Hidden);
      RefreshAccumulator(FNetwork, board, perspective, TSimd::Scalar, fresh[perspective].data());
      const std::int16_t* scalar = FScalar.Values(board, perspective);
      const std::int16_t* vector = FVector.Values(board, perspective);
      ASSERT_TRUE(std::equal(fresh[perspective].begin(), fresh[perspective].end(), scalar))
          << where << " scalar, perspective " << perspective;
      ASSERT_TRUE(std::equal(fresh[perspective].begin(), fresh[perspective].end(), vector))
          << where << " vector, perspective " << perspective;
    }
    const TColor us = board.SideToMove();
    const int expected = OutputLayer(FNetwork, fresh[us].data(), fresh[!us].data(), TSimd::Scalar);
    ASSERT_EQ(FScalar.Evaluate(board), expected) << where;
    ASSERT_EQ(FVector.Evaluate(board), expected) << where;
  }
  int Depth() const { return FScalar.Depth(); }

 private:
  const TNetwork& FNetwork;
  TAccumulatorStack FScalar, FVector;
};

TMove MoveFromText(const TBoard& board, const std::string& text) {
  if (text == "null") return NullMove;
  TMoveList list;
  GenerateLegal(board, list);
  for (int k = 0; k < list.Count; ++k)
    if (MoveToText(list.Moves[k]) == text) return list.Moves[k];
  ADD_FAILURE() << text << " is not legal in " << board.Fen();
  return NoMove;
}

struct TMoveCase {
  const char* Name;
  const char* Fen;
  const char* Moves;
};

const TMoveCase MoveCases[] = {
    {"QuietAndDoubleSteps", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3 g8f6 e2e4 d7d5"},
    {"Captures", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "d5e6 b6d5 e4d5 h3g2 f3g2"},
    {"EnPassantWhite", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6 g8f6"},
    {"EnPassantBlack", "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR w KQkq - 0 1", "f2f4 e4f3 g1f3"},
    {"WhiteCastlesShort", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "e1g1 e8c8"},
    {"WhiteCastlesLong", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "e1c1 e8g8"},
    {"PromotionWithCapture", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", "d7c8q d8c8"},
    {"PromotionsTaking", "1n6/P7/7k/8/8/8/7p/K5N1 w - - 0 1", "a7b8r h2g1q b8b1"},
    {"UnderPromotionsTaking", "1n6/P7/7k/8/8/8/7p/K5N1 w - - 0 1", "a7b8n h2g1b b8d7 g1d4"},
    {"QuietPromotions", "8/P6k/8/8/8/8/p5K1/8 w - - 0 1", "a7a8b a2a1r a8d5 a1a5"},
    {"KnightAndRookPromotions", "8/P6k/8/8/8/8/p5K1/8 w - - 0 1", "a7a8r a2a1n a8a1 h7g6"},
    {"KingMoves", "8/8/4k3/8/8/3K4/8/8 b - - 0 1", "e6d5 d3c3 d5e4 c3d2"},
    {"KingTakes", "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "e1d2 e8e7"},
    {"NullMoves", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "null e8g8 null null e5f7"},
};

class NnueMoves : public ::testing::TestWithParam<TMoveCase> {};

// After each move (and each take-back on the way home) the kept accumulators are the fresh ones.
TEST_P(NnueMoves, KeepTheAccumulatorExact) {
  const TNetwork network = RandomNetwork(64, 11);
  TBoard board = NnueBoard(GetParam().Fen);
  TAccumulatorCheck check(network);
  check.Reset(board);
  check.Expect(board, "the start");
  std::vector<TMove> made;
  std::istringstream moves(GetParam().Moves);
  for (std::string text; moves >> text;) {
    const TMove move = MoveFromText(board, text);
    ASSERT_NE(move, NoMove);
    check.Do(board, move);
    made.push_back(move);
    check.Expect(board, "after " + text);
  }
  while (!made.empty()) {
    check.Undo(board, made.back());
    made.pop_back();
    check.Expect(board, "taken back to " + std::to_string(made.size()) + " moves");
  }
}

INSTANTIATE_TEST_SUITE_P(Nnue, NnueMoves, ::testing::ValuesIn(MoveCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Random walks as a search walks: moves, null moves and take-backs, a move tried again after its
// siblings (as a singular re-search does), runs of moves with no evaluation between (long lazy
// chains and refreshes), a net of 256 as the engine plays and of the narrowest width.
TEST(NnueAccumulator, RandomWalksStayExact) {
  for (const int hidden : {16, 256}) {
    const TNetwork network = RandomNetwork(hidden, 12 + hidden, 400, hidden > 128 ? 64 : 128);
    std::mt19937 random(hidden);
    for (const char* fen : NnuePositions) {
      TBoard board = NnueBoard(fen);
      TAccumulatorCheck check(network);
      check.Reset(board);
      std::vector<TMove> made;
      int unchecked = 0;
      for (int step = 0; step < 400; ++step) {
        TMoveList list;
        GenerateLegal(board, list);
        const unsigned roll = random() % 16;
        if ((list.Count == 0 || roll < 5) && !made.empty()) {
          const TMove move = made.back();
          check.Undo(board, move);
          made.pop_back();
          // Tried again: the node's entry must be as the first visit left it.
          if (roll == 0) {
            check.Do(board, move);
            made.push_back(move);
          }
        } else if (list.Count > 0 && made.size() + 1 < TAccumulatorStack::Capacity - 1) {
          const TMove move = roll == 5 && !board.InCheck() ? NullMove : list.Moves[random() % list.Count];
          check.Do(board, move);
          made.push_back(move);
        }
        // A stretch without evaluations now and then, up to past the longest update chain.
        if (unchecked > 0) {
          --unchecked;
          continue;
        }
        if (roll == 15) unchecked = static_cast<int>(random() % 12);
        check.Expect(board, std::string(fen) + ", step " + std::to_string(step) + ", " + board.Fen());
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

// More changes noted than a move makes: the entry is summed from scratch, not half updated.
TEST(NnueAccumulator, ChangesBeyondAMoveRefresh) {
  const TNetwork network = RandomNetwork(32, 13);
  TBoard board = NnueBoard("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  TAccumulatorStack stack;
  stack.Bind(network, TSimd::Scalar);
  stack.Reset(board);
  const TMove move = MoveFromText(board, "e1g1");
  stack.Push();
  // The castling's four changes and one more of no piece the board has.
  stack.Removed(MakePiece(White, King), 4);
  stack.Removed(MakePiece(White, Rook), 7);
  stack.Removed(MakePiece(White, Queen), 33);
  stack.Added(MakePiece(White, King), 6);
  stack.Added(MakePiece(White, Rook), 5);
  board.DoMove(move);
  std::vector<std::int16_t> fresh(network.Hidden);
  RefreshAccumulator(network, board, Black, TSimd::Scalar, fresh.data());
  EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), stack.Values(board, Black)));
}

// Accumulators far outside the clipped range and the largest output weights of either sign, where
// the vector code's 16-bit product c * w sits at its limit.
TEST(NnueOutput, VectorSumEqualsScalarSum) {
  if (!HasAvx2()) GTEST_SKIP() << "the processor has no AVX2";
  for (const int hidden : {16, 64, 128}) {
    TNetwork network = RandomNetwork(hidden, 14 + hidden);
    std::mt19937 random(hidden);
    std::vector<std::int16_t> us(hidden), them(hidden);
    for (int round = 0; round < 200; ++round) {
      for (int i = 0; i < hidden; ++i) {
        us[i] = static_cast<std::int16_t>(random());
        them[i] = static_cast<std::int16_t>(round % 2 ? random() % 300 : 255);
      }
      if (round % 3 == 0)
        for (auto& weight : network.OutputWeights) weight = random() % 2 ? 128 : -128;
      ASSERT_EQ(OutputSum(network, us.data(), them.data(), TSimd::Avx2),
                OutputSum(network, us.data(), them.data(), TSimd::Scalar))
          << hidden << ", round " << round;
      ASSERT_EQ(OutputLayer(network, us.data(), them.data(), TSimd::Avx2),
                OutputLayer(network, us.data(), them.data(), TSimd::Scalar));
    }
  }
}

// The refresh of crowded boards of every width's column blocks (16 and 48 have no block of 128).
TEST(NnueAccumulator, VectorRefreshEqualsScalarRefresh) {
  if (!HasAvx2()) GTEST_SKIP() << "the processor has no AVX2";
  std::mt19937 random(15);
  for (const int hidden : {16, 48, 128, 144, 512}) {
    const TNetwork network = RandomNetwork(hidden, 15 + hidden, 400, 32);
    for (int round = 0; round < 50; ++round) {
      Tpozice pozice;
      do pozice = NahodnaPozice(random);
      while (!TBoard::Representable(pozice));
      TBoard board;
      board.Set(pozice);
      for (const TColor perspective : {White, Black}) {
        std::vector<std::int16_t> scalar(hidden), vector(hidden);
        RefreshAccumulator(network, board, perspective, TSimd::Scalar, scalar.data());
        RefreshAccumulator(network, board, perspective, TSimd::Avx2, vector.data());
        ASSERT_EQ(scalar, vector) << hidden << " " << board.Fen();
      }
    }
  }
}

// The colour mirror (ranks flipped, colours and the side to move swapped) is the same position for
// the side to move: the same evaluation to the last centipawn, whatever the net.
TEST(NnueAccumulator, MirroredPositionsEvaluateAlike) {
  const TNetwork network = RandomNetwork(64, 16);
  TAccumulatorStack stack, mirrorStack;
  stack.Bind(network, BestSimd());
  mirrorStack.Bind(network, BestSimd());
  std::mt19937 random(16);
  std::vector<Tpozice> positions;
  for (const char* fen : NnuePositions) positions.push_back(NnueBoard(fen).ToPozice());
  while (positions.size() < 300) {
    const Tpozice pozice = NahodnaPozice(random);
    if (TBoard::Representable(pozice) && TBoard::Representable(ZrcadloBarev(pozice))) positions.push_back(pozice);
  }
  int compared = 0, differentFromOtherSide = 0;
  for (const Tpozice& pozice : positions) {
    TBoard board, mirror;
    board.Set(pozice);
    mirror.Set(ZrcadloBarev(pozice));
    stack.Reset(board);
    mirrorStack.Reset(mirror);
    const int score = stack.Evaluate(board);
    EXPECT_EQ(score, mirrorStack.Evaluate(mirror)) << board.Fen() << " against " << mirror.Fen();
    // The mirror of the pieces alone, with the same side to move, is another position.
    Tpozice flipped = ZrcadloBarev(pozice);
    flipped.stav.b ^= bBilyTahne;
    if (!TBoard::Representable(flipped)) continue;
    TBoard other;
    other.Set(flipped);
    mirrorStack.Reset(other);
    ++compared;
    if (mirrorStack.Evaluate(other) != score) ++differentFromOtherSide;
  }
  // Mirroring the pieces without swapping the side to move must change most evaluations, else the
  // test above would pass for a net that ignores the perspective.
  EXPECT_GT(differentFromOtherSide, compared * 9 / 10) << compared;
}

// The build made a net, embedded it as it embeds the default net, and the program holds exactly
// the file's bytes.
TEST(NnueEmbedded, ProgramHoldsTheFileTheBuildMade) {
  std::ifstream input(QUORLIN_EMBEDDED_TEST_NET, std::ios::binary);
  std::ostringstream file;
  file << input.rdbuf();
  ASSERT_FALSE(file.str().empty());
  EXPECT_EQ(std::string(TestNetworkFile()), file.str());
  TNetwork network;
  std::string reason;
  ASSERT_TRUE(LoadNetwork(TestNetworkFile(), network, reason)) << reason;
  EXPECT_EQ(network.Hidden, 32);
  // The embedded data are aligned as the build asked.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(TestNetworkFile().data()) % 64, 0u);
}

// The default net: the tree's net when it holds one, read once; else none, and why.
TEST(NnueEmbedded, DefaultNetIsTheEmbeddedOne) {
  std::string reason;
  const TNetwork* network = DefaultNetwork(&reason);
  if (EmbeddedNetworkFile().empty()) {
    EXPECT_EQ(network, nullptr);
    EXPECT_EQ(reason, "this build holds no net");
  } else {
    ASSERT_NE(network, nullptr) << reason;
    EXPECT_EQ(SaveNetwork(*network), std::string(EmbeddedNetworkFile()));
    EXPECT_EQ(DefaultNetwork(), network);
  }
}

}  // namespace
