/*
 * Registers the WinBoard commands and coordinates the engine's search with the board and the play
 * state. Commands derived from TWinBoardProtocolLink get a pointer back to the protocol, through
 * which they can reach its shared operations. ChangeBoard wraps a change between cancelling the
 * search and, in analyze mode, starting it again; ChangeRootMoves uses it when analysis is on.
 * PonderHit takes the other path and keeps a matching ponder search alive. TXBoardCommand puts all
 * this in place, output first and protocol second.
 */
#include "protocols/winboard_protocol.h"

#include "protocols/console_engine.h"
#include "protocols/winboard_commands.h"
#include "protocols/winboard_level_commands.h"
#include "support/exceptions.h"

void TWinBoardProtocol::SetAnalyzeMode(bool value) {
  TCommonProtocol::SetAnalyzeMode(value);
  // The three pointers are null until Initialize has added the commands, so the mode can be set
  // before that.
  if (FAnalyzeCommand != nullptr) FAnalyzeCommand->SetEnabled(!value);
  if (FGoCommand != nullptr) FGoCommand->SetEnabled(!value);
  if (FExitCommand != nullptr) FExitCommand->SetEnabled(value);
}

void TWinBoardProtocol::Initialize() {
  TCommonProtocol::Initialize();
  // The engine ponders on its own after its moves (when its option asks for that): the protocol
  // has no command that starts a ponder search.
  FInternalEngine->SetPonderAfterMove(true);
  // Commands that change the board or the play state learn the protocol before they are added.
  auto add = [this](auto command) {
    // Not every command has the link, hence the cast. It must come before the move below, which
    // empties the pointer.
    if (auto* link = dynamic_cast<TWinBoardProtocolLink*>(command.get())) link->SetWinBoardProtocol(this);
    return AddCommand(std::move(command));
  };
  add(std::make_unique<TProtoVerCommand>());
  add(std::make_unique<TNewCommand>());
  add(std::make_unique<TAcceptedCommand>());
  add(std::make_unique<TRejectedCommand>());
  add(std::make_unique<TVariantCommand>());
  add(std::make_unique<TRandomCommand>());
  add(std::make_unique<TForceCommand>());
  FAnalyzeCommand = add(std::make_unique<TAnalyzeCommand>());
  FGoCommand = add(std::make_unique<TWinBoardGoCommand>());
  FExitCommand = add(std::make_unique<TWinBoardExitCommand>());
  // Matches the initial state, in which analyze mode is off; SetAnalyzeMode switches the three
  // commands from then on.
  FExitCommand->SetEnabled(false);
  add(std::make_unique<TPlayOtherCommand>());
  add(std::make_unique<TLevelCommand>());
  add(std::make_unique<TStCommand>());
  add(std::make_unique<TSdCommand>());
  add(std::make_unique<TNpsCommand>());
  add(std::make_unique<TTimeCommand>());
  add(std::make_unique<TOTimCommand>());
  add(std::make_unique<TUserMoveCommand>());
  add(std::make_unique<TQuestionMarkCommand>());
  add(std::make_unique<TPingCommand>());
  add(std::make_unique<TDrawCommand>());
  add(std::make_unique<TResultCommand>());
  add(std::make_unique<TSetBoardCommand>());
  add(std::make_unique<THintCommand>());
  add(std::make_unique<TBkCommand>());
  add(std::make_unique<TUndoCommand>());
  add(std::make_unique<TRemoveCommand>());
  add(std::make_unique<THardCommand>());
  add(std::make_unique<TEasyCommand>());
  add(std::make_unique<TPostCommand>());
  add(std::make_unique<TNoPostCommand>());
  add(std::make_unique<TNameCommand>());
  add(std::make_unique<TRatingCommand>());
  add(std::make_unique<TICSCommand>());
  add(std::make_unique<TComputerCommand>());
  add(std::make_unique<TPauseCommand>());
  add(std::make_unique<TResumeCommand>());
  add(std::make_unique<TOptionCommand>());
  add(std::make_unique<TExcludeCommand>());
  add(std::make_unique<TIncludeCommand>());
  add(std::make_unique<TExcludeAllCommand>());
  add(std::make_unique<TIncludeAllCommand>());
  add(std::make_unique<TDotCommand>());
  add(std::make_unique<TMemoryCommand>());
  add(std::make_unique<TCoresCommand>());
  add(std::make_unique<TEditCommand>());
  add(std::make_unique<TSetScoreCommand>());
  add(std::make_unique<TEGTPathCommand>());
}

// A std::exception from DoMoves means the text was not playable; its message is dropped and the
// caller just gets false.
bool TWinBoardProtocol::UnknownCommand(const std::string& text) {
  try {
    FInternalEngine->DoMoves(text);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TWinBoardProtocol::Supports(const std::string& name) const {
  const std::string wanted = TCommands::LookupName(name);
  // The first command whose normalised shortcut matches decides, so one that is registered but
  // marked unsupported yields false, just like an absent one.
  for (const TCustomCommand* command : FCommands)
    if (TCommands::LookupName(command->Shortcut()) == wanted) return !command->IsUnsupported();
  return false;
}

void TWinBoardProtocol::CancelSearch() { FInternalEngine->CancelSearch(); }

void TWinBoardProtocol::StartAnalysis() {
  // Both settings must precede Start: an analysis must not play a move on the board when it stops,
  // and it has no time limit.
  FInternalEngine->SetDoMoveAfterStop(false);
  FInternalEngine->LevelManager().SetInfiniteAnalysis(true);
  FInternalEngine->Start();
}

void TWinBoardProtocol::ChangeBoard(const std::function<void()>& change) {
  CancelSearch();
  try {
    change();
  } catch (...) {
    // The analysis resumes before the exception goes on to the caller, so a refused change does
    // not leave analyze mode without a search.
    if (FAnalyzeMode) StartAnalysis();
    throw;
  }
  // The mode is read after the change has run, so a change that itself switches analyze mode
  // decides whether a search starts.
  if (FAnalyzeMode) StartAnalysis();
}

void TWinBoardProtocol::ChangeRootMoves(const std::function<void()>& change) {
  if (FAnalyzeMode) {
    ChangeBoard(change);
  } else {
    change();
  }
}

bool TWinBoardProtocol::PonderHit(const std::string& move) {
  // Up to the two early returns nothing has been altered, so the caller can still play the move in
  // the ordinary way after false.
  if (FAnalyzeMode || !FAutoPlay || !FInternalEngine->Pondering()) return false;
  // Compares texts, not moves: the reply has to be written as the engine writes its pondered move.
  if (!SameTextAscii(move, FInternalEngine->AnalysisInfo().PonderedMove())) return false;
  // The board follows the game at once; the search works on its own copy, where the move is made.
  FInternalEngine->DoMoves(move);
  // Set before the hit is reported, so that the search already knows it has to play its move when
  // it ends.
  FInternalEngine->SetDoMoveAfterStop(true);
  // If the ponder search could not go on, Start begins a new one; the board already holds the
  // opponent's move by then.
  if (FInternalEngine->PonderHit() != TInternalEngine::TPonderHit::phContinued) FInternalEngine->Start();
  return true;
}

TXBoardCommand::TXBoardCommand() : TProtocolCommand("TXBoardCommand") { SetDescription("Use the WinBoard interface."); }

void TXBoardCommand::ExecuteNoParam() {
  TInternalEngine* engine = FConsoleEngine->InternalEngine();
  // Step 1. The old output is freed: no search may be left writing to it.
  engine->CancelSearch();
  auto output = std::make_unique<TWinBoardEngineOutput>();
  // The output gets its analysis record and engine before the move into SetOutput, after which
  // this pointer is empty.
  output->SetAnalysisInfo(&engine->AnalysisInfo());
  output->SetEngine(engine);
  engine->SetOutput(std::move(output));
  // Step 2.
  FConsoleEngine->AssignProtocol(std::make_unique<TWinBoardProtocol>());
}

std::unique_ptr<TProtocolCommand> CreateXBoardCommand() { return std::make_unique<TXBoardCommand>(); }
