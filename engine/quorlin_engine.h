// The engine the program runs: the framework's internal engine joined to the chess core. It keeps
// its own position and game record, owns the searcher, and runs each search on a thread of its
// own so that the command thread stays free for "stop" and the like.
//
// Threads: the command thread owns the position and the game record. A search works on the
// searcher's own copies. The search thread ends with DoBestMove, which (when the engine plays by
// itself) makes the engine's move on the engine's board; every command-thread operation that
// touches the board therefore first waits for a search that is already ending, so that the
// interface's reply to the move never overtakes the move itself.
//
// Pondering on its own (WinBoard's "hard"): after playing its move, the strong search's thread
// goes straight on to a ponder search in the position after the reply it expects, so no command
// can slip in between the move and the pondering. The start of that search and every command
// that waits for the search thread decide under FPonderLock: a command that waits (or cancels)
// first forbids the new search, so it never waits for a search that no level will end.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/coty.h"
#include "core/rosady.h"
#include "engine/internal_engine.h"
#include "engine/option_set.h"
#include "engine/strong_options.h"
#include "search/myslitel.h"
#include "search/searcher.h"
#include "search/strong/silny_myslitel.h"
#include "shell/kw_thread.h"

// A thread that runs one procedure, for the searches.
class TNewThread : public TKwThread {
 public:
  using TProcedure = std::function<void(TNewThread&)>;
  explicit TNewThread(TProcedure procedure, std::string name = "Search");
  ~TNewThread() override;

 protected:
  void Execute() override;

 private:
  TProcedure FExecuteProcedure;
};

class TQuorlinEngine : public TInternalEngine {
 public:
  TQuorlinEngine();
  ~TQuorlinEngine() override;

  // Refuses a move that is not legal in the position: "Illegal move: " + the text; the position,
  // the record and the side to move stay as they were.
  void DoMove(const std::string& move) override;
  std::string RootMoveText(const std::string& move) const override;
  void SetPositionFromStringSpecific(const std::string& text, int& sideToMove) override;
  void SetStartPos() override;
  // The perft walk of the position: reports the leaves ("Perft 4: 197281 leaves"), and in debug
  // mode also the time and the rate.
  void GetPerft(int depth) override;
  bool WaitForCalculationDone(std::int64_t milliseconds) override;
  void Start() override;
  void CancelSearch() override;
  void WaitForStoppingSearch() override;
  // The options of the strong search (strong_options.h) and UCI_Chess960 are listed after every
  // option of the family, the protocol's included.
  void ProtocolOptionsAdded() override;
  std::unique_ptr<TGameSnapshot> SaveGame() const override;
  void RestoreGame(const TGameSnapshot& snapshot) override;
  void BookMoves() override;
  int GetDefaultMoveCount() override { return 35; }
  std::uint32_t GetOwnMovesPlayed() const override;
  std::uint32_t GetGameMoveNumber() const override;
  // Whenever the option "Search" is Strong, and for a strong ponder search that the opponent's
  // move turns into an ordinary one.
  bool UsesStrongClockPlan() const override;
  // Random play varies the strong search's move only in the opening: up to this move of each side.
  static constexpr std::uint32_t RandomOpeningMoves = 10;
  // The random tolerance the strong search gets (thousandths of a pawn): "Random Value", at most a
  // pawn, while "Random Play" is on and the game is in its first RandomOpeningMoves moves; else 0.
  std::int32_t StrongRandomTolerance() const;
  void Undo() override;
  void EvalToConsole() override;
  void WriteBoardToConsole(const std::string& parameters) override;
  std::string GetCurrentLine() override;
  // A new game: besides the base's work, the strong search forgets its table and history.
  void NewGame() override;
  // Pondering and the expected reply: the strong search only.
  bool CanPonder() const override;
  bool OffersPonderMove() const override;

  // Whether a search thread is running (it may be ending already).
  bool Searching() const;
  // A copy of the engine's position.
  Tpozice Pozice() const override;
  // The whole FEN of the engine's position; the move number goes on from the position set's.
  std::string FenOfPosition() const;
  struct TClocks {
    std::int64_t Halfmoves = 0;
    int Fullmove = 1;
  };
  TClocks Clocks() const;
  // The number of moves in the engine's game record.
  int MovesPlayed() const;
  TMyslitel& Myslitel() noexcept { return *FMyslitel; }
  TNumericalIntervalArgument& AspirationWindowSize() noexcept { return FAspirationWindowSize; }
  TSilnyMyslitel& SilnyMyslitel() noexcept { return *FSilnyMyslitel; }
  // The strong search's options, "Search" (which searcher runs) among them.
  TStrongOptions& StrongOptions() noexcept { return *FStrongOptions; }
  // The option "UCI_Chess960": whether the games are Chess960; a change starts from the start
  // position.
  TSwitchArgument& Chess960() noexcept { return FChess960; }

 private:
  // The searcher the option "Search" chose for a search.
  TSearcher& Searcher(bool strong) noexcept;
  // The search procedure on the search thread, with the strong searcher or the classic one: the
  // search, then (strong only) the ponder searches that follow the engine's own moves.
  void Search(bool strong);
  // One search to its end: the searcher, the best move, the end of the keep-awake request.
  void RunSearch(TSearcher& searcher);
  // On the search thread, after the engine played its move: starts a ponder search in the
  // position after the reply it expects, unless pondering is off, there is no legal reply, or a
  // command waits for the thread. True when the search is armed.
  bool StartPonderSearch();
  // Waits for the search thread, which a caller has forbidden (under FPonderLock) to start a
  // ponder search, and releases it.
  void ReleaseSearchThread();
  // Runs a change of the strong search's table unless a strong search uses the table.
  void WithIdleTable(const std::function<void()>& change);
  // Hands the searcher the framework objects, a copy of the root-move filter, the position and
  // the record. Only while no search thread runs.
  void PrepareSearcher(TSearcher& searcher);
  // Waits for a search whose end has begun (its stopwatch stopped) and releases its thread.
  void FinishEndedSearch();
  // Waits for the search thread, whatever it does, and releases it.
  void JoinSearch();
  // The perft walk: the moves of each position from the root-state store; returns the leaves.
  std::uint64_t Perft(Tpozice& pozice, int depth);
  // Makes the set-up the game's castling set-up; a search that still runs is cancelled first.
  void SetRosady(const TRosady& rosady);
  // The option UCI_Chess960 changed: a new game of the other kind from the start position.
  void Chess960Changed();
  // Every line to the console.
  void ToConsole(const std::vector<std::string>& lines);

  std::unique_ptr<TMyslitel> FMyslitel;
  // The search's own copy of the root-move filter, taken when a search or the book is prepared:
  // the commands that follow "go" (a new game, a position, the next "go") change the engine's
  // filter, never the one a running search reads. Written only while no search thread runs, or
  // by the search thread itself.
  TRootMoves FSearchRootMoves;
  // Guards the position, the record and the side to move: the search thread's DoBestMove may
  // play the engine's move while the command thread reads the board.
  mutable std::mutex FBoardLock;
  Tpozice FPozice{};
  PJednoPartie FPartie = nullptr;
  std::atomic<std::thread::id> FSearchThreadId{};
  std::unique_ptr<TNewThread> FEngineThread;
  // The classic search's own option.
  TOptionSet FClassicOptions;
  TNumericalIntervalArgument& FAspirationWindowSize =
      FClassicOptions.Number("Aspiration Window Size", "[centi pawn] Aspiration Window Size.", 0, 10000, 250);
  std::unique_ptr<TSilnyMyslitel> FSilnyMyslitel;
  std::unique_ptr<TStrongOptions> FStrongOptions;
  // The options of the game itself, whichever search plays it.
  TOptionSet FGameOptions;
  TSwitchArgument& FChess960 = FGameOptions.Switch(
      "UCI_Chess960",
      "Chess960 (Fischer random chess): FEN castling fields as Shredder-FEN or X-FEN, castling written as the king "
      "taking its rook. A change starts from the start position; the book is left aside in Chess960 games.",
      false, [this] { Chess960Changed(); });
  // Set under FPonderLock by a command that waits for the search thread or cancels its search:
  // the thread starts no ponder search; cleared when the thread is gone.
  bool FPonderForbidden = false;
  // Set by the command thread when it starts a strong search, cleared by the search thread when
  // the search is done with the table; the table is changed only while it is clear.
  std::atomic<bool> FStrongSearchActive{false};
  // Which searcher the running search uses (for the current line).
  std::atomic<bool> FStrongRunning{false};
  // The move number of the position set (a FEN's sixth field), from which the game's moves count.
  std::atomic<int> FStartFullmove{1};

  // Signalled when a search procedure has run to its end.
  mutable std::mutex FDoneLock;
  std::condition_variable FDone;
  bool FSearchRunning = false;
};
