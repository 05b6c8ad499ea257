#include "engine/quorlin_engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>
#include <vector>

#include "core/partie.h"
#include "core/perft.h"
#include "core/rutiny.h"
#include "core/rychle.h"
#include "engine/console_displays.h"
#include "search/win_draw_loss.h"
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

// The move a text names in the position; raises "Illegal move: " + the text for one that is not
// legal there, and the reading's own error for one that is no move at all.
TTah1 LegalMove(const Tpozice& pozice, const std::string& move) {
  const TTah1 tah = TextNaTahVPozici(move, pozice);
  if (!IsLegal(pozice, tah)) throw EConvertError("Illegal move: " + move);
  return tah;
}

}  // namespace

TQuorlinEngine::TQuorlinEngine() {
  FMyslitel = std::make_unique<TMyslitel>();
  FMyslitel->SetOptions(FCommonOptions.get());
  FMyslitel->SetStopManager(FStopManager.get());
  FMyslitel->SetAnalysisInfo(FAnalysisInfo.get());
  // The book asks the filter too, before the search is prepared.
  FMyslitel->SetRootMoves(&FSearchRootMoves);
  for (TCustomArgument* option : FClassicOptions.All()) FOptions->Add(option);
  // The strong search and its options, after the options every engine of the family has.
  FSilnyMyslitel = std::make_unique<TSilnyMyslitel>();
  FStrongOptions = std::make_unique<TStrongOptions>(
      *FSilnyMyslitel, *FCommonOptions, [this](const std::function<void()>& change) { WithIdleTable(change); });
  for (TCustomArgument* option : FStrongOptions->All()) FOptions->Add(option);
  for (TCustomArgument* option : FGameOptions.All()) FOptions->Add(option);
  FPozice = ZakladniPozice;
}

void TQuorlinEngine::SetRosady(const TRosady& rosady) {
  if (rosady == RosadyPartie) return;
  // The generators of a running search read the set-up: a search that still thinks about the
  // previous game is stopped and waited for first (it reports its move as any stopped search).
  FinishEndedSearch();
  JoinSearch();
  {
    std::lock_guard lock(FBoardLock);
    RosadyPartie = rosady;
    // The stored root states hold move lists, which the set-up decides: the same board may castle
    // otherwise now.
    FMyslitel->MeziVypocet().SmazSeznam();
  }
  // So may the strong search's table, whose keys (the core's) leave the set-up out: it is emptied
  // as for a new game (outside the board's lock: a ponder start takes the ponder lock, then the
  // board's).
  FStrongOptions->NewGame();
}

void TQuorlinEngine::Chess960Changed() {
  if (FChess960.GetValue() == RosadyPartie.Chess960) return;
  SetStartPos();
}

void TQuorlinEngine::WithIdleTable(const std::function<void()>& change) {
  // The search thread marks the table as its own under the same lock when it starts a ponder
  // search by itself.
  std::lock_guard lock(FPonderLock);
  if (!FStrongSearchActive.load(std::memory_order_acquire)) change();
}

void TQuorlinEngine::NewGame() {
  TInternalEngine::NewGame();
  FStrongOptions->NewGame();
}

bool TQuorlinEngine::CanPonder() const { return FStrongOptions->StrongChosen(); }

bool TQuorlinEngine::OffersPonderMove() const { return FStrongRunning.load(std::memory_order_acquire); }

TSearcher& TQuorlinEngine::Searcher(bool strong) noexcept {
  if (strong) return *FSilnyMyslitel;
  return *FMyslitel;
}

std::string TQuorlinEngine::GetCurrentLine() {
  return Searcher(FStrongRunning.load(std::memory_order_acquire)).CurrentLine();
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

bool TQuorlinEngine::UsesStrongClockPlan() const {
  // A ponder search that the opponent's move turns into an ordinary one is the strong search's,
  // whatever the option says by then.
  return FStrongSearchActive.load(std::memory_order_acquire) || FStrongOptions->StrongChosen();
}

std::int32_t TQuorlinEngine::StrongRandomTolerance() const {
  if (!FCommonOptions->RandomPlay().GetValue() || GetGameMoveNumber() > RandomOpeningMoves) return 0;
  return static_cast<std::int32_t>(std::min<std::int64_t>(10 * FCommonOptions->RandomValue().GetValue(), 1000));
}

bool TQuorlinEngine::Searching() const {
  std::lock_guard lock(FDoneLock);
  return FSearchRunning;
}

void TQuorlinEngine::StopForExit() {
  SetPonderAfterMove(false);
  if (Searching() || BestMoveHeld()) Stop();
  JoinSearch();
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
  const TTah1 tah = LegalMove(FPozice, move);
  PridejDoPartie(FPartie, DoplnTah(tah, FPozice));
  ProvedTah(FPozice, tah);
  SetSideToMove(black ? 0 : 1);
}

std::string TQuorlinEngine::RootMoveText(const std::string& move) const {
  std::lock_guard lock(FBoardLock);
  return TahNaText(LegalMove(FPozice, move));
}

void TQuorlinEngine::SetPositionFromStringSpecific(const std::string& text, int& sideToMove) {
  FinishEndedSearch();
  // An unknown piece letter or a castling field the game cannot have raises before anything
  // changes: the position, the record, the fifty-move counter and the root-move filter stay as
  // they were.
  Tpozice pozice{};
  TRosady rosady = StandardniRosady;
  rosady.Chess960 = FChess960.GetValue();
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
  rosady.Chess960 = FChess960.GetValue();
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

void TQuorlinEngine::PrepareSearcher(TSearcher& searcher) {
  FSearchRootMoves.SetState(FRootMoves->State());
  searcher.Connect(
      TSearchLinks{FAnalysisInfo.get(), FOutput.get(), FCommonOptions.get(), &FSearchRootMoves, FStopManager.get()});
  std::lock_guard lock(FBoardLock);
  searcher.SetGame(FPozice, FPartie, PultahuDoRemizy.load(std::memory_order_relaxed));
  FAnalysisInfo->SetMaterial(WdlMaterial(FPozice));
}

void TQuorlinEngine::BookMoves() {
  TInternalEngine::BookMoves();
  // The book holds standard chess only.
  if (RosadyPartie.Chess960) return;
  FinishEndedSearch();
  // The book is the classic searcher's, whichever search runs.
  PrepareSearcher(*FMyslitel);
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
  // Step 2. The option "Search" chooses the searcher for this search; the strong one first takes
  // its options (a table size or a file that cannot be had keeps what is in use) and the random
  // tolerance. A position the strong engine cannot stand for (no king, a pawn on the last rank)
  // goes to the classic searcher, which takes any position. Then the searcher's own copies of the
  // position and the record.
  FMyslitel->SetAspirationWindowSize(static_cast<std::int16_t>(FAspirationWindowSize.GetValue()));
  const bool strong = FStrongOptions->StrongChosen() && TSilnyMyslitel::CanSearch(Pozice());
  if (strong) {
    FStrongOptions->ApplyBeforeSearch(*FOutput);
    FSilnyMyslitel->SetRandomTolerance(StrongRandomTolerance());
  }
  PrepareSearcher(Searcher(strong));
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
  for (TCustomArgument* option : FStrongOptions->All()) FOptions->MoveToEnd(option);
  for (TCustomArgument* option : FGameOptions.All()) FOptions->MoveToEnd(option);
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
  RunSearch(Searcher(strong));
  // The ponder searches that follow the engine's own moves, as long as the opponent's move turns
  // each into the search of the next move.
  while (strong && StartPonderSearch()) RunSearch(*FSilnyMyslitel);
  FSearchThreadId = std::thread::id();
  {
    std::lock_guard lock(FDoneLock);
    FSearchRunning = false;
  }
  FDone.notify_all();
}

void TQuorlinEngine::RunSearch(TSearcher& searcher) {
  // Step 1.
  try {
    searcher.DejTah();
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
  if (!PonderAfterMove() || !FStrongOptions->PonderOn() || !FMovePlayed.load()) return false;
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
    // The filter was the last position's: every reply of the new one is searched.
    FSearchRootMoves.Clear();
    ProvedTah(after, tah);
    // A position the strong search hands to the classic one is not pondered on.
    if (!TSilnyMyslitel::CanSearch(after)) return false;
    PridejDoPartie(FPartie, DoplnTah(tah, FPozice));
    try {
      FSilnyMyslitel->SetGame(after, FPartie, PultahuDoRemizy.load(std::memory_order_relaxed));
      FAnalysisInfo->SetMaterial(WdlMaterial(after));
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

void TQuorlinEngine::ToConsole(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) FOutput->TellGUIInfo(line);
}

void TQuorlinEngine::EvalToConsole() {
  const Tpozice pozice = Pozice();
  // The strong search's evaluation when it is chosen and can judge the position (one king each).
  if (FStrongOptions->StrongChosen() && TSilnyMyslitel::CanSearch(pozice)) {
    FStrongOptions->ApplyEvalFileWhenIdle(*FOutput);
    ToConsole(StrongEvalDisplay(pozice, FSilnyMyslitel->Eval(), FStrongOptions->EvalInUse()));
    return;
  }
  ToConsole(ClassicEvalDisplay(pozice));
}

void TQuorlinEngine::WriteBoardToConsole(const std::string& parameters) {
  const std::string fen = FenOfPosition();
  if (parameters == "fen") {
    FOutput->TellGUIInfo(fen);
    return;
  }
  ToConsole(BoardDisplay(Pozice(), fen, Clocks().Halfmoves));
}
