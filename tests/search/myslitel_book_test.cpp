// The searcher's book request: loading once, the messages, and the moves reported.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/rutiny.h"
#include "search/knihovna.h"
#include "search/myslitel.h"

namespace {

namespace fs = std::filesystem;

// One reported analysis, cut down to what the tests compare: the first move of its line, the score
// with its bound, and the number of moves.
struct TAnalyza {
  std::string tah;
  std::int16_t skore;
  TScoreBound mez;
  int tahu;
};

class TAnalyzy : public TSearchAnalysisInfo {
 public:
  void SetDepth(int depth) override { FDepth.Set(depth); }
  int AnalysisCount() const noexcept override { return static_cast<int>(Zaznamy.size()); }
  void SetMoveCount(int) noexcept override {}
  void SetCurrentMove(int, const std::string&) override {}
  void SetChangedMove(bool) noexcept override {}
  void SetBadMove(bool) noexcept override {}
  void AddAnalysis(const TSubtreeStatus& status, std::span<const std::string> moves, int highIndex) override {
    // The interface passes the index of the last move, so a line of one move arrives as 0 and is
    // stored as 1. An empty span has no element 0 to read, hence the test before it.
    Zaznamy.push_back({moves.empty() ? "" : moves[0], status.Score, status.ScoreBound, highIndex + 1});
  }
  std::vector<TAnalyza> Zaznamy;
};

// Keeps each kind of message in its own list, so a test can require that one kind was sent and
// another was not.
class TVystup : public TSearchOutput {
 public:
  void TellGUIInfo(const std::string& message) override { Info.push_back(message); }
  void TellGUIError(const std::string& message) override { Chyby.push_back(message); }
  void TellGUIDebug(const std::string& message) override { Ladeni.push_back(message); }
  void DrawDepth() override {}
  void DrawSelDepth() override {}
  void DrawMove1() override {}
  void DrawAMoves() override {}
  std::string ScoreToStr(std::int16_t score, TScoreBound) override { return std::to_string(score); }
  std::vector<std::string> Info, Chyby, Ladeni;
};

class TStop : public TSearchStopManager {
 public:
  void UpdateStopNode() override {}
  void UpdateStopMove() override {}
  void UpdateStopAnalysis() override {}
  void UpdateStopDepth() override {}
  bool InfiniteAnalysis() const noexcept override { return false; }
};

class TVolby : public TSearchOptions {
 public:
  std::int64_t SearchContempt() override { return 0; }
  bool SearchRandomPlay() override { return false; }
  std::int64_t SearchRandomValue() override { return 0; }
  std::string SearchBookFile() override { return Kniha; }
  std::string Kniha;
};

// Builds one book record in memory. The position comes from the FEN, and the moves fill the five
// slots in order; moves past the fifth are not stored.
TKnihData Zaznam(const std::string& fen, const std::vector<std::string>& tahy, const std::string& nazev) {
  TKnihData data{};
  EXPECT_EQ(CtiFEN(fen, data.Pozice), "");
  // Text such as "c7c5" does not say who moves, so the side is read from the position: a cleared
  // bBilyTahne bit means Black.
  const bool cerny = (data.Pozice.stav.b & bBilyTahne) == 0;
  for (std::size_t slot = 0; slot < 5; ++slot)
    data.Tahy[slot] = slot < tahy.size() ? TextNaTah(tahy[slot], cerny) : TTah1{PrazdnySlot, PrazdnySlot, 0};
  // The name is stored as a length and its characters, without a terminator. It must fit in znaky;
  // the bytes after it stay zero from the initialization of data.
  data.Nazev.delka = static_cast<std::uint8_t>(nazev.size());
  std::memcpy(data.Nazev.znaky, nazev.data(), nazev.size());
  return data;
}

// The tests use these same strings for the record in the book and for the position looked up, so
// both go through CtiFEN with identical castling and en passant fields.
const std::string Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const std::string PoE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

class BookMoves : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number keeps test processes that run at the same time from writing and removing
    // one another's book.
    FSoubor = fs::temp_directory_path() / ("quorlin-BookMoves-" + std::to_string(std::random_device{}()) + ".dat");
    // Sorted by key: the position after 1.e4 comes before the start position. The start holds a
    // move that is not legal there, as a damaged book might.
    const TKnihData zaznamy[] = {Zaznam(PoE4, {"c7c5"}, ""), Zaznam(Start, {"e2e4", "e2e5", "d2d4"}, "Start")};
    // The book is the plain memory image of the records, one after another, without a header. The
    // stream is a temporary, so it is flushed and closed at the end of this statement, before a
    // search can open the file.
    std::ofstream(FSoubor, std::ios::binary).write(reinterpret_cast<const char*>(zaznamy), sizeof zaznamy);
    // Setting the name does not load the book; that waits for the first BookMoves call, so a test
    // can still choose another file after SetUp.
    FVolby.Kniha = FSoubor.string();
    FMyslitel.SetAnalysisInfo(&FAnalyzy);
    FMyslitel.SetEngineOutput(&FVystup);
    FMyslitel.SetOptions(&FVolby);
    FMyslitel.SetStopManager(&FStop);
  }
  void TearDown() override { fs::remove(FSoubor); }
  void Pozice(const std::string& fen) {
    Tpozice pozice;
    // A failed ASSERT_EQ leaves just this helper; the calling test goes on with the position set
    // before.
    ASSERT_EQ(CtiFEN(fen, pozice), "");
    FMyslitel.SetPozice(pozice);
  }

  // FMyslitel holds pointers to the four objects above it. Members are destroyed in reverse order,
  // so it must stay last to go before them.
  fs::path FSoubor;
  TAnalyzy FAnalyzy;
  TVystup FVystup;
  TStop FStop;
  TVolby FVolby;
  TMyslitel FMyslitel;
};

}  // namespace

TEST_F(BookMoves, ReportsEveryLegalBookMoveAndTheVariant) {
  // Must precede the first BookMoves call, because the node count is reported when the book is
  // loaded.
  FVystup.SetDebugMode(true);
  Pozice(Start);
  FMyslitel.BookMoves();
  EXPECT_EQ(FVystup.Ladeni, std::vector<std::string>{"Book nodes: 2; Book depth: 2"});
  EXPECT_EQ(FVystup.Info, std::vector<std::string>{"Book variant: Start"});
  ASSERT_EQ(FAnalyzy.Zaznamy.size(), 2u);
  // A set makes the order of the reports irrelevant. The count of 2 checked above still catches a
  // move reported twice, and e2e5 from the record must be missing.
  std::set<std::string> tahy;
  for (const TAnalyza& analyza : FAnalyzy.Zaznamy) {
    tahy.insert(analyza.tah);
    EXPECT_EQ(analyza.skore, 0);
    EXPECT_EQ(analyza.mez, TScoreBound::sbExact);
    // Each book move is a report of its own with a line of one move, not one report listing them
    // all.
    EXPECT_EQ(analyza.tahu, 1);
  }
  EXPECT_EQ(tahy, (std::set<std::string>{"e2e4", "d2d4"}));

  // The book is loaded once; a nameless position sends no variant; an unknown one reports nothing.
  FVystup.Info.clear();
  FAnalyzy.Zaznamy.clear();
  Pozice(PoE4);
  FMyslitel.BookMoves();
  Pozice("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  FMyslitel.BookMoves();
  // Ladeni was not cleared with the other lists, so the one message is from the first call; a
  // second load would have added another.
  EXPECT_EQ(FVystup.Ladeni.size(), 1u);
  EXPECT_EQ(FVystup.Info, std::vector<std::string>{});
  ASSERT_EQ(FAnalyzy.Zaznamy.size(), 1u);
  EXPECT_EQ(FAnalyzy.Zaznamy[0].tah, "c7c5");
  EXPECT_EQ(FVystup.Chyby, std::vector<std::string>{});
}

TEST_F(BookMoves, AMissingBookIsEmptyAndQuiet) {
  // Replaces the name given in SetUp before anything is loaded. The file written there stays
  // unused, and TearDown still removes it.
  FVolby.Kniha = (fs::temp_directory_path() / "quorlin-no-such-book.dat").string();
  Pozice(Start);
  FMyslitel.BookMoves();
  // The library object exists even when its file does not, so it can be asked for its node count
  // after the call.
  EXPECT_EQ(FMyslitel.Knihovna()->NodeCount(), 0);
  EXPECT_TRUE(FVystup.Ladeni.empty());
  EXPECT_TRUE(FVystup.Info.empty());
  EXPECT_TRUE(FAnalyzy.Zaznamy.empty());
}
