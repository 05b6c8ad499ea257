/*
 * Keeps the WinBoard play state in step with the engine's searches. Initialize fills the command
 * table and gives the commands that need it a link back to the protocol, through which they can
 * start, cancel or restart searches. ThinkAndMove and StartAnalysis start the same engine and
 * differ mainly in the flag that says whether a move is made when the search stops. ChangeBoard
 * wraps a change between cancelling and restarting, while PonderHit lets a running search continue
 * across a move. TXBoardCommand puts the output and the protocol in place.
 */
#include "protocols/winboard_protocol.h"

#include "engine/position_status.h"
#include "protocols/console_engine.h"
#include "protocols/parameter_scanner.h"
#include "protocols/winboard_commands.h"
#include "protocols/winboard_level_commands.h"
#include "support/exceptions.h"

void TWinBoardProtocol::SetAnalyzeMode(bool value) {
  TCommonProtocol::SetAnalyzeMode(value);
  // The pointer is null until Initialize has added the command, so the mode can also be set before
  // that.
  if (FGoCommand != nullptr) FGoCommand->SetEnabled(!value);
}

void TWinBoardProtocol::Initialize() {
  TCommonProtocol::Initialize();
  // The engine ponders on its own after its moves (when its option asks for that): the protocol
  // has no command that starts a ponder search.
  FInternalEngine->SetPonderAfterMove(true);
  // Commands that change the board or the play state learn the protocol before they are added.
  auto add = [this](auto command) {
    // A command without the link interface yields null here and is added without a link. The move
    // in the next line hands over ownership, so the link has to be set first.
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
  add(std::make_unique<TAnalyzeCommand>());
  // The table owns the command; this pointer is kept so that SetAnalyzeMode can enable and disable
  // it.
  FGoCommand = add(std::make_unique<TWinBoardGoCommand>());
  add(std::make_unique<TWinBoardExitCommand>());
  add(std::make_unique<TPlayOtherCommand>());
  add(std::make_unique<TLevelCommand>());
  add(std::make_unique<TStCommand>());
  add(std::make_unique<TSdCommand>());
  add(std::make_unique<TNpsCommand>());
  add(std::make_unique<TTimeCommand>());
  add(std::make_unique<TOTimCommand>());
  FUserMoveCommand = add(std::make_unique<TUserMoveCommand>());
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
  add(std::make_unique<TPonderCommand>());
  add(std::make_unique<TBookCommand>());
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

namespace {

// Coordinate notation: from-square, to-square and an optional promotion letter ("e7e8q").
bool IsCoordinateMove(const std::string& text) {
  // The length is checked first, which keeps the indexes below within the text. Only the form is
  // tested: "e7e8q" and even "a1a1" pass, while "e7e8k" fails on its last letter.
  if (text.size() != 4 && text.size() != 5) return false;
  auto file = [](char c) { return c >= 'a' && c <= 'h'; };
  auto rank = [](char c) { return c >= '1' && c <= '8'; };
  if (!file(text[0]) || !rank(text[1]) || !file(text[2]) || !rank(text[3])) return false;
  return text.size() == 4 || std::string("qrbnQRBN").find(text[4]) != std::string::npos;
}

}  // namespace

TCustomCommand* TWinBoardProtocol::CommandForUnknownLine(const std::string& shortcut,
                                                         const std::string& parameters) const {
  // A null result means that the line is not taken as a move. Text after the move is enough for
  // that, as is an interface that has accepted "usermove" and speaks version 2 or later.
  if (!BareMoves() || !parameters.empty() || !IsCoordinateMove(shortcut)) return nullptr;
  return FUserMoveCommand;
}

void TWinBoardProtocol::SetFeatureAccepted(const std::string& feature, bool accepted) {
  // Other features are ignored. A later rejection sets the flag back, and BareMoves then allows
  // bare moves again.
  if (SameTextAscii(TrimBlanks(feature), "usermove")) FUserMoveAccepted = accepted;
}

bool TWinBoardProtocol::Supports(const std::string& name) const {
  // Both sides go through LookupName, so they are compared in the same normalised form. The first
  // command that matches decides, even when it is an unsupported one.
  const std::string wanted = TCommands::LookupName(name);
  for (const TCustomCommand* command : FCommands)
    if (TCommands::LookupName(command->Shortcut()) == wanted) return !command->IsUnsupported();
  return false;
}

void TWinBoardProtocol::CancelSearch() { FInternalEngine->CancelSearch(); }

void TWinBoardProtocol::StartAnalysis() {
  // The flag may still be true from an earlier ThinkAndMove, so it is cleared before the search
  // starts; otherwise the analysis could end by playing a move.
  FInternalEngine->SetDoMoveAfterStop(false);
  FInternalEngine->LevelManager().SetInfiniteAnalysis(true);
  FInternalEngine->Start();
}

void TWinBoardProtocol::ThinkAndMove() {
  // A finished game is reported before any level is installed or search started, so neither
  // happens on such a board.
  if (const std::string result = BoardResultText(FInternalEngine->Pozice()); !result.empty()) {
    WinBoardOutputOf(FInternalEngine).GameResult(result);
    return;
  }
  InstallDefaultLevel(*FInternalEngine);
  FInternalEngine->SetDoMoveAfterStop(true);
  FInternalEngine->Start();
}

void TWinBoardProtocol::ChangeBoard(const std::function<void()>& change) {
  CancelSearch();
  try {
    change();
  } catch (...) {
    // The analysis resumes on whatever board the failed change left, and the exception still
    // reaches the caller.
    if (FAnalyzeMode) StartAnalysis();
    throw;
  }
  // The mode is read after the change, so a change that itself leaves analyze mode does not start
  // the analysis again.
  if (FAnalyzeMode) StartAnalysis();
}

void TWinBoardProtocol::ChangeRootMoves(const std::function<void()>& change) {
  // Outside analyze mode nothing is cancelled: a search already running goes on.
  if (FAnalyzeMode) {
    ChangeBoard(change);
  } else {
    change();
  }
}

bool TWinBoardProtocol::PonderHit(const std::string& move) {
  if (FAnalyzeMode || !FAutoPlay || !FInternalEngine->Pondering()) return false;
  // Letter case is ignored, so "E7E8Q" matches a pondered "e7e8q". On false nothing has been
  // changed yet, and the caller can play the move itself.
  if (!SameTextAscii(move, FInternalEngine->AnalysisInfo().PonderedMove())) return false;
  // The board follows the game at once; the search works on its own copy, where the move is made.
  FInternalEngine->DoMoves(move);
  // Set before PonderHit, so that the continued search ends with the engine's move being played.
  FInternalEngine->SetDoMoveAfterStop(true);
  // When the ponder search could not be continued, a new one starts on the board that already
  // holds the opponent's move; ThinkAndMove also covers the case where that move ended the game.
  // True is returned either way, as playing the move again would apply it twice.
  if (FInternalEngine->PonderHit() != TInternalEngine::TPonderHit::phContinued) ThinkAndMove();
  return true;
}

TXBoardCommand::TXBoardCommand() : TProtocolCommand("TXBoardCommand") { SetDescription("Use the WinBoard interface."); }

void TXBoardCommand::ExecuteNoParam() {
  TInternalEngine* engine = FConsoleEngine->InternalEngine();
  // Step 1. The old output is freed: no search may be left writing to it.
  engine->CancelSearch();
  auto output = std::make_unique<TWinBoardEngineOutput>();
  // The output is set up while this function still owns it; after the std::move below, the local
  // pointer is empty.
  output->SetAnalysisInfo(&engine->AnalysisInfo());
  output->SetEngine(engine);
  engine->SetOutput(std::move(output));
  // Step 2.
  FConsoleEngine->AssignProtocol(std::make_unique<TWinBoardProtocol>());
}

std::unique_ptr<TProtocolCommand> CreateXBoardCommand() { return std::make_unique<TXBoardCommand>(); }
