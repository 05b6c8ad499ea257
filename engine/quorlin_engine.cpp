#include "engine/quorlin_engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "core/ohodnot.h"
#include "core/partie.h"
#include "core/perft.h"
#include "core/rutiny.h"
#include "core/rychle.h"
#include "search/strong/evaluate.h"
#include "support/exceptions.h"

TNewThread::TNewThread(TProcedure procedure, std::string name)
    : TKwThread(std::move(name)), FExecuteProcedure(std::move(procedure)) {}

TNewThread::~TNewThread() { TerminateAndWaitFor(); }

void TNewThread::Execute() {
  TKwThread::Execute();
  if (FExecuteProcedure) FExecuteProcedure(*this);
}

namespace {

// The move number field of a FEN (its sixth), 1 when it is missing or no number.
int FullmoveOfFen(const std::string& text) {
  std::istringstream fields(text);
  std::string field;
  for (int index = 0; index < 6 && fields >> field; ++index) {
    if (index < 5) continue;
    if (field.empty() || field.size() > 6 ||
        !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return 1;
    return std::max(1, std::stoi(field));
  }
  return 1;
}

// Whether the move is one of the position's legal moves.
bool IsLegal(const Tpozice& pozice, const TTah1& tah) {
  TTahy legal;
  GenerujTahy(pozice, legal);
  for (int k = 1; k <= legal.poctah; ++k)
    if (legal.t[k].p1 == tah.p1 && legal.t[k].p2 == tah.p2 && legal.t[k].promena == tah.promena) return true;
  return false;
}

// An option of the engine's own table, never required.
template <class TOption>
std::unique_ptr<TOption> Option(const std::string& name, const std::string& description) {
  auto option = std::make_unique<TOption>();
  option->SetShortcut(name);
  option->SetDescription(description);
  option->SetRequireCheck(rcOptional);
  return option;
}

// A number option of the engine's own table.
std::unique_ptr<TNumericalIntervalArgument> SpinOption(const std::string& name, const std::string& description,
                                                       std::int64_t minimum, std::int64_t maximum, std::int64_t value) {
  auto option = Option<TNumericalIntervalArgument>(name, description);
  option->GetNumericalInterval().SetMinimalValue(minimum);
  option->GetNumericalInterval().SetMaximalValue(maximum);
  option->SetDefaultValue(value);
  option->SetDefault();
  return option;
}

}  // namespace

TQuorlinEngine::TQuorlinEngine() {
  FMyslitel = std::make_unique<TMyslitel>();
  FMyslitel->SetOptions(FCommonOptions.get());
  FMyslitel->SetStopManager(FStopManager.get());
  FMyslitel->SetAnalysisInfo(FAnalysisInfo.get());
  // The book asks the filter too, before the search is prepared.
  FMyslitel->SetRootMoves(FRootMoves.get());
  FAspirationWindowSize = SpinOption("Aspiration Window Size", "[centi pawn] Aspiration Window Size.", 0, 10000, 250);
  FOptions->Add(FAspirationWindowSize.get());
  // The strong search and its two options, after the options every engine of the family has.
  FSilnyMyslitel = std::make_unique<TSilnyMyslitel>();
  FSilnyMyslitel->SetOptions(FCommonOptions.get());
  FSilnyMyslitel->SetStopManager(FStopManager.get());
  FSilnyMyslitel->SetAnalysisInfo(FAnalysisInfo.get());
  FSearchKind = Option<TComboArgument>(
      "Search",
      "Classic: the engine's own search, as it has always played. Strong: a modern alpha-beta search with a "
      "transposition table (see Hash); much stronger. Takes effect from the next search.");
  FSearchKind->SetCaptions({"Classic", "Strong"});
  FSearchKind->SetDefaultValue(SearchClassic);
  FSearchKind->SetDefault();
  // The strong search plays its best move unless asked otherwise: choosing it switches random play
  // off, and a user who wants variety switches it on again afterwards.
  FSearchKind->SetOnChange([this](TCustomArgument&) {
    if (FSearchKind->GetValue() == SearchStrong) FCommonOptions->RandomPlay().SetValue(false);
  });
  FOptions->Add(FSearchKind.get());
  FHash =
      SpinOption("Hash", "[MB] Size of the transposition table of the strong search; the classic search ignores it.", 1,
                 4096, static_cast<std::int64_t>(TSilnyMyslitel::DefaultHashMegaBytes));
  FHash->SetOnChange([this](TCustomArgument&) {
    // While a strong search runs the table is left to it; the next search takes the new size.
    std::size_t old = 0;
    bool refused = false;
    WithIdleTable([&] {
      old = FSilnyMyslitel->Table().SizeMegaBytes();
      refused = !ApplyHashSettings();
    });
    if (!refused) return;
    // Refused: the option shows the size the table kept (that change finds nothing to do).
    const std::int64_t wanted = FHash->GetValue();
    FHash->SetValue(static_cast<std::int64_t>(old != 0 ? old : TSilnyMyslitel::DefaultHashMegaBytes));
    throw EInvalidOperation("Hash: " + std::to_string(wanted) + " MB cannot be allocated; the table keeps " +
                            std::to_string(FSilnyMyslitel->Table().SizeMegaBytes()) + " MB.");
  });
  FOptions->Add(FHash.get());
  FThreads = SpinOption("Threads",
                        "Threads of the strong search: they share its transposition table; the first keeps the clock "
                        "and chooses the move. Takes effect from the next search; the classic search ignores it.",
                        1, TSilnyMyslitel::MaxThreads, 1);
  FOptions->Add(FThreads.get());
  FMultiPv = SpinOption("MultiPV",
                        "Best lines the strong search reports, each with its score, the best first; the move played "
                        "is that of the first line, and above one line Random Play is left aside. The classic "
                        "search ignores it.",
                        1, TSilnyMyslitel::MaxLines, 1);
  FOptions->Add(FMultiPv.get());
  FPonder = Option<TSwitchArgument>(
      "Ponder",
      "Thinking on the opponent's time: the strong search ponders on the reply it expects, which it names with its "
      "move. The classic search answers a ponder request with an ordinary search.");
  FPonder->SetDefaultValue(false);
  FPonder->SetDefault();
  FPonder->SetOnChange([this](TCustomArgument&) { FPonderOn.store(FPonder->GetValue()); });
  FOptions->Add(FPonder.get());
  FClearHash = Option<TButtonArgument>(
      "Clear Hash",
      "Empties the strong search's transposition table and histories; a running search keeps them, and the next "
      "one starts empty. The classic search keeps no table.");
  FClearHash->SetOnChange([this](TCustomArgument&) {
    FClearHashPending = true;
    WithIdleTable([this] { ApplyHashSettings(); });
  });
  FOptions->Add(FClearHash.get());
  FEvalFile = std::make_unique<TStringArgument>();
  FEvalFile->SetShortcut("Eval File");
  FEvalFile->SetDescription(
      "Weights of the strong evaluation, as quorlin-tune writes them with --text; empty: the built-in weights. "
      "Takes effect from the next strong search.");
  FEvalFile->SetRequireCheck(rcOptional);
  FEvalFile->SetOnChange([this](TCustomArgument&) {
    // As with Hash: a running strong search keeps its weights; the next search takes the file.
    std::string error;
    WithIdleTable([&] { ApplyEvalFile(error); });
    if (error.empty()) return;
    // Refused: the option shows the file in use again (that change finds nothing to do).
    FEvalFile->SetValue(FEvalFileInUse);
    throw EInvalidOperation(error);
  });
  FOptions->Add(FEvalFile.get());
  FChess960 = Option<TSwitchArgument>(
      "UCI_Chess960",
      "Chess960 (Fischer random chess): FEN castling fields as Shredder-FEN or X-FEN, castling written as the king "
      "taking its rook. A change starts from the start position; the book is left aside in Chess960 games.");
  FChess960->SetDefaultValue(false);
  FChess960->SetDefault();
  FChess960->SetOnChange([this](TCustomArgument&) {
    if (FChess960->GetValue() == RosadyPartie.Chess960) return;
    SetStartPos();
  });
  FOptions->Add(FChess960.get());
  FPozice = ZakladniPozice;
}

void TQuorlinEngine::SetRosady(const TRosady& rosady) {
  if (rosady == RosadyPartie) return;
  // The generators of a running search read the set-up: a search that still thinks about the
  // previous game is stopped and waited for first (it reports its move as any stopped search).
  FinishEndedSearch();
  JoinSearch();
  std::lock_guard lock(FBoardLock);
  RosadyPartie = rosady;
  // The stored root states hold move lists, which the set-up decides: the same board may castle
  // otherwise now.
  FMyslitel->MeziVypocet().SmazSeznam();
}

bool TQuorlinEngine::ApplyEvalFile(std::string& error) {
  const std::string file = FEvalFile->GetValue();
  if (file == FEvalFileInUse) return true;
  std::vector<strong::TScore> weights(std::begin(strong::DefaultWeights), std::end(strong::DefaultWeights));
  if (!file.empty()) {
    std::string reason;
    std::error_code failure;
    if (!std::filesystem::is_regular_file(file, failure)) {
      reason = "no such file";
    } else {
      std::ifstream input(file, std::ios::binary);
      std::ostringstream text;
      text << input.rdbuf();
      if (!input.good() && !input.eof())
        reason = "cannot read the file";
      else
        strong::LoadWeights(text.str(), weights.data(), reason);
    }
    if (!reason.empty()) {
      error =
          "Eval File: '" + file + "' refused: " + reason + "; the evaluation keeps " +
          (FEvalFileInUse.empty() ? std::string("its built-in weights") : "the weights of '" + FEvalFileInUse + "'") +
          ".";
      return false;
    }
  }
  std::copy(weights.begin(), weights.end(), strong::Weights);
  // The table and the pawn caches hold scores of the old weights.
  FSilnyMyslitel->ClearHash();
  FEvalFileInUse = file;
  return true;
}

void TQuorlinEngine::WithIdleTable(const std::function<void()>& change) {
  // The search thread marks the table as its own under the same lock when it starts a ponder
  // search by itself.
  std::lock_guard lock(FPonderLock);
  if (!FStrongSearchActive.load(std::memory_order_acquire)) change();
}

bool TQuorlinEngine::ApplyHashSettings() {
  const auto wanted = static_cast<std::size_t>(FHash->GetValue());
  strong::TTranspositionTable& table = FSilnyMyslitel->Table();
  if (table.SizeMegaBytes() != wanted) {
    if (!FSilnyMyslitel->SetHashMegaBytes(wanted)) return false;
    FClearHashPending = false;
  }
  if (FClearHashPending) {
    FSilnyMyslitel->ClearHash();
    FClearHashPending = false;
  }
  return true;
}

void TQuorlinEngine::NewGame() {
  TInternalEngine::NewGame();
  FClearHashPending = true;
  WithIdleTable([this] { ApplyHashSettings(); });
}

bool TQuorlinEngine::CanPonder() const { return FSearchKind->GetValue() == SearchStrong; }

bool TQuorlinEngine::OffersPonderMove() const { return FStrongRunning.load(std::memory_order_acquire); }

void TQuorlinEngine::PrepareLevels(TCustomLevel* level) {
  TInternalEngine::PrepareLevels(level);
  // A clock's plan lets no iteration begin once half the average time is used. Each of the
  // classic search's iterations takes many times all those before it; the strong search's about
  // as long as those before it together, so it may begin one later and still end near the
  // average: its average is half again as long, within two thirds of the maximal time. (A ponder
  // search that the opponent's move turns into an ordinary one is the strong search's.)
  const bool strong = FStrongSearchActive.load(std::memory_order_acquire) || FSearchKind->GetValue() == SearchStrong;
  if (auto* clock = dynamic_cast<TTimeControlLevel*>(level); clock != nullptr && strong)
    clock->SetAverageTime(std::min(clock->AverageTime() * 3 / 2, clock->MaximalTime() * 2 / 3));
}

std::string TQuorlinEngine::GetCurrentLine() {
  return FStrongRunning.load(std::memory_order_acquire) ? FSilnyMyslitel->CurrentLine() : FMyslitel->CurrentLine();
}

TQuorlinEngine::~TQuorlinEngine() {
  JoinSearch();
  FMyslitel.reset();
  FSilnyMyslitel.reset();
  SmazPartii(FPartie);
}

Tpozice TQuorlinEngine::Pozice() const {
  std::lock_guard lock(FBoardLock);
  return FPozice;
}

int TQuorlinEngine::MovesPlayed() const {
  std::lock_guard lock(FBoardLock);
  int count = 0;
  for (PJednoPartie node = FPartie; node != nullptr; node = node->l) ++count;
  return count;
}

// Of the moves played since the position was set, the side to move made half (rounded down:
// when the count is odd, the other side made the first move and one more).
std::uint32_t TQuorlinEngine::GetOwnMovesPlayed() const { return static_cast<std::uint32_t>(MovesPlayed() / 2); }

// The move number of the position set (its FEN's, else 1) and the moves played since.
std::uint32_t TQuorlinEngine::GetGameMoveNumber() const {
  return static_cast<std::uint32_t>(FStartFullmove.load() - 1 + Clocks().Fullmove);
}

bool TQuorlinEngine::UsesStrongClockPlan() const { return FSearchKind->GetValue() == SearchStrong; }

std::int32_t TQuorlinEngine::StrongRandomTolerance() const {
  if (!FCommonOptions->RandomPlay().GetValue() || GetGameMoveNumber() > RandomOpeningMoves) return 0;
  return static_cast<std::int32_t>(std::min<std::int64_t>(10 * FCommonOptions->RandomValue().GetValue(), 1000));
}

bool TQuorlinEngine::Searching() const {
  std::lock_guard lock(FDoneLock);
  return FSearchRunning;
}

void TQuorlinEngine::JoinSearch() {
  if (!FEngineThread) return;
  {
    std::lock_guard lock(FPonderLock);
    FPonderForbidden = true;
    FStopManager->Abort();
  }
  ReleaseSearchThread();
}

void TQuorlinEngine::ReleaseSearchThread() {
  FEngineThread->WaitFor();
  FEngineThread.reset();
  std::lock_guard lock(FPonderLock);
  FPonderForbidden = false;
}

void TQuorlinEngine::FinishEndedSearch() {
  // The search thread's own DoBestMove plays the move: it never waits for itself.
  if (std::this_thread::get_id() == FSearchThreadId.load()) return;
  if (!FEngineThread) return;
  {
    std::lock_guard lock(FPonderLock);
    // A search still thinking is left alone: it works on its own copies.
    if (!FEngineThread->GetFinished() && FAnalysisInfo->ElapsedTimeStopwatch().GetIsRunning()) return;
    FPonderForbidden = true;
  }
  ReleaseSearchThread();
}

void TQuorlinEngine::DoMove(const std::string& move) {
  FinishEndedSearch();
  std::lock_guard lock(FBoardLock);
  const bool black = (FPozice.stav.b & bBilyTahne) == 0;
  const TTah1 tah = TextNaTahVPozici(move, FPozice);
  if (!IsLegal(FPozice, tah)) throw EConvertError("Illegal move: " + move);
  PridejDoPartie(FPartie, DoplnTah(tah, FPozice));
  ProvedTah(FPozice, tah);
  SetSideToMove(black ? 0 : 1);
}

void TQuorlinEngine::SetPositionFromStringSpecific(const std::string& text, int& sideToMove) {
  FinishEndedSearch();
  // An unknown piece letter or a castling field the game cannot have raises before anything
  // changes: the position, the record, the fifty-move counter and the root-move filter stay as
  // they were.
  Tpozice pozice{};
  TRosady rosady = StandardniRosady;
  rosady.Chess960 = FChess960->GetValue();
  const std::string complaints = CtiFEN(text, pozice, rosady);
  TInternalEngine::SetPositionFromStringSpecific(text, sideToMove);
  SetRosady(rosady);
  {
    std::lock_guard lock(FBoardLock);
    SmazPartii(FPartie);
    FPozice = pozice;
    sideToMove = (FPozice.stav.b & bBilyTahne) ? 0 : 1;
  }
  FStartFullmove = FullmoveOfFen(text);
  // One error per complaint: a protocol line never carries a line break.
  for (std::size_t start = 0; start < complaints.size();) {
    std::size_t end = complaints.find('\n', start);
    if (end == std::string::npos) end = complaints.size();
    if (end > start && FOutput) FOutput->TellGUIError(complaints.substr(start, end - start));
    start = end + 1;
  }
}

void TQuorlinEngine::SetStartPos() {
  FinishEndedSearch();
  TRosady rosady = StandardniRosady;
  rosady.Chess960 = FChess960->GetValue();
  SetRosady(rosady);
  std::lock_guard lock(FBoardLock);
  SmazPartii(FPartie);
  SetSideToMove(0);
  FPozice = ZakladniPozice;
  PultahuDoRemizy = 100;
  FStartFullmove = 1;
}

std::uint64_t TQuorlinEngine::Perft(Tpozice& pozice, int depth) {
  TMeziData stav;
  FMyslitel->MeziVypocet().DejInfo(pozice, stav);
  if (depth < 1) return 1;
  if (depth < 2) return stav.Tahy.poctah;
  std::uint64_t leaves = 0;
  for (int k = 1; k <= stav.Tahy.poctah; ++k) {
    const TTah2 tah2 = DoplnTah(stav.Tahy.t[k], pozice);
    ProvedTah(pozice, stav.Tahy.t[k]);
    leaves += Perft(pozice, depth - 1);
    VratTah(pozice, tah2);
  }
  return leaves;
}

void TQuorlinEngine::GetPerft(int depth) {
  // The walk recurses once per ply; a depth no walk could ever finish would only exhaust the stack.
  if (depth > MaxHloubkaPerftu)
    throw EArgumentOutOfRangeException("Perft depth must not exceed " + std::to_string(MaxHloubkaPerftu) + ".");
  // The walk works on a copy: a search ending meanwhile may play its move on the engine's board.
  Tpozice pozice = Pozice();
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t leaves = Perft(pozice, depth);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The leaf count is the walk's result; a depth below 1 walks nothing and says nothing.
  if (FOutput && depth >= 1)
    FOutput->TellGUIInfo("Perft " + std::to_string(depth) + ": " + std::to_string(leaves) + " leaves");
  if (FOutput && FOutput->DebugMode()) {
    char text[160];
    std::snprintf(text, sizeof text, "Perft %d: %llu leaves in %.3f s (%.0f leaves per second)", depth,
                  static_cast<unsigned long long>(leaves), seconds,
                  seconds > 0 ? static_cast<double>(leaves) / seconds : 0.0);
    FOutput->TellGUIDebug(text);
  }
}

bool TQuorlinEngine::WaitForCalculationDone(std::int64_t milliseconds) {
  std::unique_lock lock(FDoneLock);
  return FDone.wait_for(lock, std::chrono::milliseconds(std::max<std::int64_t>(0, milliseconds)),
                        [this] { return !FSearchRunning; });
}

void TQuorlinEngine::PrepareSearcher() {
  FMyslitel->SetAnalysisInfo(FAnalysisInfo.get());
  FMyslitel->SetStopManager(FStopManager.get());
  FMyslitel->SetEngineOutput(FOutput.get());
  std::lock_guard lock(FBoardLock);
  FMyslitel->SetPozice(FPozice);
  FMyslitel->SetPartie(FPartie);
}

void TQuorlinEngine::PrepareStrongSearcher() {
  FSilnyMyslitel->SetAnalysisInfo(FAnalysisInfo.get());
  FSilnyMyslitel->SetStopManager(FStopManager.get());
  FSilnyMyslitel->SetEngineOutput(FOutput.get());
  FSilnyMyslitel->SetRootMoves(FRootMoves.get());
  std::lock_guard lock(FBoardLock);
  FSilnyMyslitel->SetPozice(FPozice);
  FSilnyMyslitel->SetPartie(FPartie);
}

void TQuorlinEngine::BookMoves() {
  TInternalEngine::BookMoves();
  // The book holds standard chess only.
  if (RosadyPartie.Chess960) return;
  FinishEndedSearch();
  PrepareSearcher();
  FMyslitel->BookMoves();
}

void TQuorlinEngine::Start() {
  // Step 1. A search whose end has begun is waited for; a running one refuses the start. A search
  // told to stop ends at its next node: an interface that sends "stop" and at once a new "go"
  // gets the new search, not a refusal.
  WaitForStoppingSearch();
  FinishEndedSearch();
  // A thread left now was thinking when asked (a search, or a ponder search after the engine's own
  // move): refused as the framework refuses it, decided here once, so that no second search can
  // begin beside one that ends in the meantime.
  if (FEngineThread) throw EInvalidOperation("Engine is running.");
  TInternalEngine::Start();
  // Step 2. The searcher's settings and its own copies of the position and the record.
  FMyslitel->SetAspirationWindowSize(static_cast<std::int16_t>(FAspirationWindowSize->GetValue()));
  FMyslitel->SetRootMoves(FRootMoves.get());
  PrepareSearcher();
  // The option "Search" chooses the searcher for this search; the strong one first takes the
  // table's new size or a new game's clearing (a size that cannot be had keeps the old table),
  // and the number of threads and of lines. A position the strong engine cannot stand for (no
  // king, a pawn on the last rank) goes to the classic searcher, which takes any position.
  const bool strong = FSearchKind->GetValue() == SearchStrong && TSilnyMyslitel::CanSearch(Pozice());
  if (strong) {
    if (!ApplyHashSettings() && FOutput)
      FOutput->TellGUIError("Hash: " + std::to_string(FHash->GetValue()) + " MB cannot be allocated; the table keeps " +
                            std::to_string(FSilnyMyslitel->Table().SizeMegaBytes()) + " MB.");
    FSilnyMyslitel->SetThreadCount(static_cast<int>(FThreads->GetValue()));
    FSilnyMyslitel->SetMultiPv(static_cast<int>(FMultiPv->GetValue()));
    if (std::string error; !ApplyEvalFile(error)) {
      FEvalFile->SetValue(FEvalFileInUse);
      if (FOutput) FOutput->TellGUIError(error);
    }
    PrepareStrongSearcher();
    FSilnyMyslitel->SetRandomTolerance(StrongRandomTolerance());
  }
  FStrongRunning.store(strong, std::memory_order_release);
  FStrongSearchActive.store(strong, std::memory_order_release);
  // Step 3. The search thread; Start returns at once.
  {
    std::lock_guard lock(FDoneLock);
    FSearchRunning = true;
  }
  FEngineThread = std::make_unique<TNewThread>([this, strong](TNewThread&) { Search(strong); });
  FEngineThread->Start();
}

void TQuorlinEngine::WaitForStoppingSearch() {
  if (std::this_thread::get_id() == FSearchThreadId.load()) return;
  if (!FEngineThread) return;
  {
    std::lock_guard lock(FPonderLock);
    if (!FStopManager->Stopped()) return;
    FPonderForbidden = true;
  }
  ReleaseSearchThread();
}

void TQuorlinEngine::CancelSearch() {
  if (!FEngineThread) return;
  {
    std::lock_guard lock(FPonderLock);
    FPonderForbidden = true;
    FDiscardBestMove.store(true, std::memory_order_release);
    FStopManager->Abort();
  }
  ReleaseSearchThread();
  FDiscardBestMove.store(false, std::memory_order_release);
}

namespace {

struct TQuorlinGame : TGameSnapshot {
  Tpozice Pozice{};
  std::vector<TTah2> Tahy;  // the game record, oldest move first
  std::int64_t PultahuDoRemizy = 100;
  int SideToMove = 0;
  int StartFullmove = 1;
  TRosady Rosady = StandardniRosady;
};

}  // namespace

void TQuorlinEngine::ProtocolOptionsAdded() {
  for (TCustomArgument* option :
       std::initializer_list<TCustomArgument*>{FSearchKind.get(), FHash.get(), FThreads.get(), FMultiPv.get(),
                                               FPonder.get(), FClearHash.get(), FEvalFile.get(), FChess960.get()})
    FOptions->MoveToEnd(option);
}

std::unique_ptr<TGameSnapshot> TQuorlinEngine::SaveGame() const {
  auto game = std::make_unique<TQuorlinGame>();
  std::lock_guard lock(FBoardLock);
  game->Pozice = FPozice;
  for (PJednoPartie node = FPartie; node != nullptr; node = node->l) game->Tahy.push_back(node->t2);
  std::reverse(game->Tahy.begin(), game->Tahy.end());
  game->PultahuDoRemizy = PultahuDoRemizy.load();
  game->SideToMove = SideToMove();
  game->StartFullmove = FStartFullmove.load();
  game->Rosady = RosadyPartie;
  return game;
}

void TQuorlinEngine::RestoreGame(const TGameSnapshot& snapshot) {
  const auto& game = dynamic_cast<const TQuorlinGame&>(snapshot);
  FinishEndedSearch();
  SetRosady(game.Rosady);
  std::lock_guard lock(FBoardLock);
  SmazPartii(FPartie);
  for (const TTah2& tah : game.Tahy) PridejDoPartie(FPartie, tah);
  FPozice = game.Pozice;
  PultahuDoRemizy = game.PultahuDoRemizy;
  SetSideToMove(game.SideToMove);
  FStartFullmove = game.StartFullmove;
}

void TQuorlinEngine::Search(bool strong) {
  FSearchThreadId = std::this_thread::get_id();
  RunSearch(strong);
  // The ponder searches that follow the engine's own moves, as long as the opponent's move turns
  // each into the search of the next move.
  while (strong && StartPonderSearch()) RunSearch(true);
  FSearchThreadId = std::thread::id();
  {
    std::lock_guard lock(FDoneLock);
    FSearchRunning = false;
  }
  FDone.notify_all();
}

void TQuorlinEngine::RunSearch(bool strong) {
  // Step 1.
  try {
    if (strong) {
      FSilnyMyslitel->DejTah();
    } else {
      FMyslitel->DejTah();
    }
  } catch (const std::exception& error) {
    // Step 2.
    FOutput->TellGUIError(error.what());
  }
  FStrongSearchActive.store(false, std::memory_order_release);
  // Step 3. The best move in every case, then the end of the keep-awake request.
  try {
    DoBestMove();
  } catch (const std::exception& error) {
    FOutput->TellGUIError(error.what());
  }
  try {
    OnStop();
  } catch (const std::exception& error) {
    FOutput->TellGUIError(error.what());
  }
}

bool TQuorlinEngine::StartPonderSearch() {
  // Step 1. Only right after the engine played its own move, with pondering asked for and a
  // reply in line 1.
  if (!PonderAfterMove() || !FPonderOn.load() || !FMovePlayed.load()) return false;
  const std::string reply = FAnalysisInfo->PonderMove();
  if (reply.empty()) return false;
  std::lock_guard lock(FPonderLock);
  // Step 2. A command that waits for this thread or cancels its search wants no new search.
  if (FPonderForbidden || FDiscardBestMove.load()) return false;
  // Step 3. The searcher's own copy: the board after the reply, which must be legal there (a
  // line's moves always are; a reply that is not is not pondered on).
  try {
    std::lock_guard boardLock(FBoardLock);
    const TTah1 tah = TextNaTah(reply, (FPozice.stav.b & bBilyTahne) == 0);
    if (!IsLegal(FPozice, tah)) return false;
    Tpozice after = FPozice;
    ProvedTah(after, tah);
    // A position the strong search hands to the classic one is not pondered on.
    if (!TSilnyMyslitel::CanSearch(after)) return false;
    PridejDoPartie(FPartie, DoplnTah(tah, FPozice));
    FSilnyMyslitel->SetPozice(after);
    try {
      FSilnyMyslitel->SetPartie(FPartie);
    } catch (...) {
      OdeberZPartie(FPartie);
      throw;
    }
    OdeberZPartie(FPartie);
  } catch (const std::exception&) {
    return false;
  }
  // Step 4. A search starts as Start starts one, without the book and without planning the levels,
  // which count only from the opponent's move. Nothing else runs now, so the start is granted.
  TCommonEngine::Start();
  FStopRequested.store(false);
  FMovePlayed.store(false);
  FAnalysisInfo->SetPonderedMove(reply);
  FOutput->Start();
  FStopManager->Start();
  FPonderPhase = TPonderPhase::ppPondering;
  FStopManager->SetPondering(true);
  FAnalysisInfo->ElapsedTimeStopwatch().Restart();
  FOneSecondTimer->SetEnabled(true);
  FStrongSearchActive.store(true, std::memory_order_release);
  return true;
}

void TQuorlinEngine::Undo() {
  FinishEndedSearch();
  TInternalEngine::Undo();
  std::lock_guard lock(FBoardLock);
  if (FPartie == nullptr) {
    if (FOutput) FOutput->TellGUIError("No move for undo available.");
    return;
  }
  VratTah(FPozice, FPartie->t2);
  OdeberZPartie(FPartie);
  SetSideToMove((FPozice.stav.b & bBilyTahne) ? 0 : 1);
}

namespace {

// Thousandths of a pawn as pawns with a sign and two decimals: "+0.17", "-1.50", "0.00".
std::string Pawns(std::int32_t thousandths) {
  const std::int32_t hundredths = (thousandths >= 0 ? thousandths + 5 : thousandths - 5) / 10;
  char text[32];
  std::snprintf(text, sizeof text, "%s%d.%02d",
                hundredths > 0   ? "+"
                : hundredths < 0 ? "-"
                                 : "",
                std::abs(hundredths) / 100, std::abs(hundredths) % 100);
  return text;
}

}  // namespace

TQuorlinEngine::TClocks TQuorlinEngine::Clocks() const {
  std::lock_guard lock(FBoardLock);
  // The halfmove clock: the reversible moves at the head of the record, and before them, when
  // the record holds no irreversible move, the clock the position was set with.
  TClocks clocks;
  int played = 0;
  bool irreversible = false;
  Tpozice after = FPozice;
  for (PJednoPartie node = FPartie; node != nullptr; node = node->l) {
    ++played;
    if (!irreversible && JeNevratny(after.sch, node->t2)) irreversible = true;
    if (!irreversible) ++clocks.Halfmoves;
    VratTah(after, node->t2);
  }
  if (!irreversible) clocks.Halfmoves += std::max<std::int64_t>(0, 100 - PultahuDoRemizy.load());
  // Move numbers count from the position set, taken as move 1.
  const bool blackStarted = (after.stav.b & bBilyTahne) == 0;
  clocks.Fullmove = 1 + (played + (blackStarted ? 1 : 0)) / 2;
  return clocks;
}

std::string TQuorlinEngine::FenOfPosition() const {
  const TClocks clocks = Clocks();
  return PoziceNaFEN(Pozice()) + " " + std::to_string(clocks.Halfmoves) + " " +
         std::to_string(FStartFullmove.load() - 1 + clocks.Fullmove);
}

void TQuorlinEngine::StrongEvalToConsole(const Tpozice& pozice) {
  strong::TBoard board;
  board.Set(pozice);
  strong::TEvaluator evaluator;
  const strong::TEvalBreakdown breakdown = evaluator.Breakdown(board);
  FOutput->TellGUIInfo("Evaluation: " + Pawns(breakdown.Total) + " (White's view, strong evaluation" +
                       (breakdown.Special ? ": a known ending)" : ")"));
  if (breakdown.Special) return;
  auto row = [this](const char* name, const std::string& middlegame, const std::string& endgame) {
    char line[80];
    std::snprintf(line, sizeof line, "  %-14s %10s %8s", name, middlegame.c_str(), endgame.c_str());
    FOutput->TellGUIInfo(line);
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
    sum += value;
  }
  row("Sum", Pawns(sum.Mg), Pawns(sum.Eg));
  FOutput->TellGUIInfo("  Phase " + std::to_string(breakdown.Phase) + " of " + std::to_string(strong::MaxPhase) +
                       " (the middlegame's share), endgame scale " + std::to_string(breakdown.Scale) + " of " +
                       std::to_string(strong::NormalScale));
}

void TQuorlinEngine::EvalToConsole() {
  const Tpozice pozice = Pozice();
  // The strong search's evaluation when it is chosen and can judge the position (one king each).
  if (FSearchKind->GetValue() == SearchStrong && TSilnyMyslitel::CanSearch(pozice)) {
    // A file set since the last search is taken now, unless a search holds the table.
    std::string error;
    WithIdleTable([&] { ApplyEvalFile(error); });
    if (!error.empty()) {
      FEvalFile->SetValue(FEvalFileInUse);
      FOutput->TellGUIError(error);
    }
    StrongEvalToConsole(pozice);
    return;
  }
  const TRozpisOhodnoceni rozpis = RozpisOhodnoceni(pozice);
  if (rozpis.BezKrale) {
    FOutput->TellGUIInfo(std::string("Evaluation: ") + (rozpis.Celkem > 0 ? "+infinity" : "-infinity") +
                         " (White's view: a side has no king)");
    return;
  }
  FOutput->TellGUIInfo("Evaluation: " + Pawns(rozpis.Celkem) + " (White's view)");
  const std::pair<const char*, std::int32_t> terms[] = {
      {"Material", rozpis.Material},       {"Trading rule", rozpis.Vymena},    {"Pawn structure", rozpis.Pesci},
      {"Pieces and kings", rozpis.Figury}, {"Castling rights", rozpis.Rosada}, {"Bishop pair", rozpis.DvojiceStrelcu},
  };
  for (const auto& [name, value] : terms) {
    char line[64];
    std::snprintf(line, sizeof line, "  %-18s %8s", name, Pawns(value).c_str());
    FOutput->TellGUIInfo(line);
  }
}

void TQuorlinEngine::WriteBoardToConsole(const std::string& parameters) {
  const std::string fen = FenOfPosition();
  if (parameters == "fen") {
    FOutput->TellGUIInfo(fen);
    return;
  }
  const Tpozice pozice = Pozice();
  const std::string border = "  +---+---+---+---+---+---+---+---+";
  FOutput->TellGUIInfo(border);
  for (int rank = 7; rank >= 0; --rank) {
    std::string line = std::to_string(rank + 1) + " |";
    for (int file = 0; file < 8; ++file) {
      const std::int8_t piece = pozice.sch[file * 8 + rank];
      char letter = piece == 0 ? ' ' : " PNBRQK"[std::abs(piece) <= 6 ? std::abs(piece) : 0];
      if (piece < 0) letter = static_cast<char>(letter - 'A' + 'a');
      line += std::string(" ") + letter + " |";
    }
    FOutput->TellGUIInfo(line);
    FOutput->TellGUIInfo(border);
  }
  FOutput->TellGUIInfo("    a   b   c   d   e   f   g   h");
  std::string castling;
  for (auto [flag, letter] :
       {std::pair{bBileMaleRosada, 'K'}, {bBileVelkeRosada, 'Q'}, {bCerneMaleRosada, 'k'}, {bCerneVelkeRosada, 'q'}})
    if (pozice.stav.b & flag) castling += letter;
  FOutput->TellGUIInfo("FEN: " + fen);
  FOutput->TellGUIInfo(std::string("Side to move: ") + ((pozice.stav.b & bBilyTahne) ? "White" : "Black"));
  FOutput->TellGUIInfo("Castling rights: " + (castling.empty() ? std::string("-") : castling));
  FOutput->TellGUIInfo(std::string("En passant file: ") +
                       (pozice.stav.mimoch >= 0 && pozice.stav.mimoch <= 7
                            ? std::string(1, static_cast<char>('a' + pozice.stav.mimoch))
                            : std::string("-")));
  FOutput->TellGUIInfo("Halfmove clock: " + std::to_string(Clocks().Halfmoves));
}
