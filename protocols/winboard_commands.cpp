/*
 * Carries out the commands an interface sends under the WinBoard protocol, from game control and
 * moves to options and root move selection. A command's Execute first hands its parameters to the
 * base class, then reads them and acts on FInternalEngine, on the protocol object or on the
 * WinBoard output. Work that touches the board or the root moves is mostly passed as a lambda to
 * FWinBoardProtocol's ChangeBoard or ChangeRootMoves, which keeps it in step with a running
 * search. Two flags in the protocol object, autoplay and analyze mode, link the commands: "new",
 * "force", "go", "playother", "analyze" and "exit" set them, and "usermove" reads them to decide
 * whether the engine answers. Bad parameters usually leave as exceptions, while refused moves and
 * impossible positions are reported through the output.
 */
#include "protocols/winboard_commands.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "core/generic_position.h"
#include "core/partie.h"
#include "core/rutiny.h"
#include "engine/position_status.h"
#include "protocols/parameter_scanner.h"
#include "protocols/winboard_features.h"
#include "protocols/winboard_protocol.h"
#include "support/exceptions.h"

TWinBoardEngineOutput& WinBoardOutputOf(TInternalEngine* engine) {
  // The cast yields null for an output of another kind as well as for none at all, so a missing
  // engine, a missing output and an output of another protocol all end in the same exception.
  auto* output = engine != nullptr ? dynamic_cast<TWinBoardEngineOutput*>(engine->Output()) : nullptr;
  if (output == nullptr) throw EInvalidOperation("The engine has no WinBoard output.");
  return *output;
}

namespace {

// The parts of a text between separators, empty parts left out.
std::vector<std::string> Words(const std::string& text, char separator = ' ') {
  std::vector<std::string> words;
  // For "e2e4  e7e5" with two blanks, the first round stores positions 0 to 3 and moves start to
  // 5; there end equals start, so the empty part is skipped; from 6 no blank is found and the rest
  // is stored. start then passes the size and ends the loop.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// Reads a FEN on the side and raises "Invalid position: " + the complaints of the position reader,
// so that such a text never reaches the board; returns why a board read without complaint cannot
// arise in a game (empty when it can). The reader also sets the counter towards the fifty-move
// rule, which keeps its value; no search may run meanwhile, as searches read it.
std::string CheckPosition(const std::string& fen) {
  const std::int64_t halfMoves = PultahuDoRemizy;
  Tpozice position{};
  TRosady castling = StandardniRosady;
  // The trial read uses the Chess960 setting of the current game, so that castling rights in the
  // FEN are judged by the same rules. It works on local copies, and neither the board nor the
  // castling data of the game is handed to the reader.
  castling.Chess960 = RosadyPartie.Chess960;
  std::string complaints;
  try {
    complaints = CtiFEN(fen, position, castling);
  } catch (...) {
    // The counter is global, so it has to be put back on this path too; otherwise a throwing
    // reader would leave the game with the counter of a text that was refused.
    PultahuDoRemizy = halfMoves;
    throw;
  }
  PultahuDoRemizy = halfMoves;
  if (!complaints.empty()) {
    std::string message;
    // The reader separates its complaints by line breaks, which would split the error message. Two
    // complaints "a" and "b" become "Invalid position: a; b".
    for (const std::string& complaint : Words(complaints, '\n')) message += (message.empty() ? "" : "; ") + complaint;
    throw EConvertError("Invalid position: " + message);
  }
  // A board read without complaint may still be one no game reaches.
  return PositionProblem(position);
}

// Sets the engine's Chess960 switch; false when the engine has none.
bool SetChess960(TInternalEngine& engine, bool on) {
  // The cast gives null both when no such option exists and when it is not a switch; callers see
  // false in either case and may try another way, as TVariantCommand does.
  auto* option = dynamic_cast<TSwitchArgument*>(engine.Options().FindByString(Chess960OptionName));
  if (option == nullptr) return false;
  option->SetValue(on);
  return true;
}

}  // namespace

// --- The kinds ------------------------------------------------------------------------------

TWinBoardEngineCommand::TWinBoardEngineCommand(const std::string& className, std::string syntax,
                                               const std::string& description)
    : TEngineCommand(className), FSyntax(std::move(syntax)) {
  SetDescription(description);
}

// Looked up at each call instead of being kept, so no reference survives when the engine is given
// another output object. It throws when the output is not WinBoard's.
TWinBoardEngineOutput& TWinBoardEngineCommand::Output() const { return WinBoardOutputOf(FInternalEngine); }

TWinBoardSimpleCommand::TWinBoardSimpleCommand(const std::string& className, const std::string& description)
    : TSimpleEngineCommand(className) {
  SetDescription(description);
}

TWinBoardEngineOutput& TWinBoardSimpleCommand::Output() const { return WinBoardOutputOf(FInternalEngine); }

// Supplies only name, syntax and description; what happens when such a command arrives is left to
// TUnsupportedCommand.
TWinBoardUnsupportedCommand::TWinBoardUnsupportedCommand(const std::string& className, std::string syntax,
                                                         const std::string& description)
    : TUnsupportedCommand(className), FSyntax(std::move(syntax)) {
  SetDescription(description);
}

// --- The play state -------------------------------------------------------------------------

TProtoVerCommand::TProtoVerCommand()
    : TWinBoardProtocolCommand("TProtoVerCommand", "[Protocol Version]",
                               "Set protocol version and get engine features and options.") {}

void TProtoVerCommand::Execute(const std::string& parameters) {
  TWinBoardEngineCommand::Execute(parameters);
  TParameterScanner scanner(parameters);
  // The version is stored before the features are gathered, since the gathering asks this same
  // protocol object what it supports. The clamp keeps a number outside int from being cut to an
  // unrelated value: 3000000000 becomes 2147483647.
  FWinBoardProtocol->SetProtocolVersion(
      static_cast<int>(std::clamp<std::int64_t>(scanner.ReadInteger(), INT_MIN, INT_MAX)));
  // The whole list is collected before a line is written: an option that cannot be described
  // leaves the interface without a half list.
  const TWinBoardFeatures features = CreateWinBoardFeatures(
      [this](const std::string& name) { return FWinBoardProtocol->Supports(name); }, FInternalEngine->Options());
  features.ExportToEngineOutput(Output());
}

TNewCommand::TNewCommand()
    : TWinBoardProtocolCommand("TNewCommand", "",
                               "Reset the board to the standard chess starting position. Leave force mode.") {}

void TNewCommand::Execute(const std::string& parameters) {
  TWinBoardEngineCommand::Execute(parameters);
  // The resets share one ChangeBoard call, so the search is dealt with once for the whole change
  // and not between the steps.
  FWinBoardProtocol->ChangeBoard([this] {
    FInternalEngine->LevelManager().ResetLevels();
    FInternalEngine->NewGame();
    // A new game is standard chess until a "variant" command follows.
    SetChess960(*FInternalEngine, false);
    // Must follow the switch above, so that the start position is set up with Chess960 already
    // off.
    FInternalEngine->SetStartPos();
  });
  // Only the flag is set here. The engine starts to think when a later "usermove" or "go" reaches
  // ThinkAndMove.
  FWinBoardProtocol->SetAutoPlay(true);
  // "random" toggles random play, and an interface that wants it sends "random" after every
  // "new": a new game starts with it off, so the toggle means the same in every game.
  FInternalEngine->CommonOptions().RandomPlay().SetValue(false);
}

TForceCommand::TForceCommand()
    : TWinBoardProtocolCommand("TForceCommand", "",
                               "Enter force mode: the engine plays neither colour. It checks and records the moves "
                               "it receives, and it never thinks or moves on its own.") {}

void TForceCommand::Execute(const std::string& parameters) {
  TWinBoardEngineCommand::Execute(parameters);
  // An analysis goes on: force mode does not leave analyze mode.
  if (!FWinBoardProtocol->AnalyzeMode()) FWinBoardProtocol->CancelSearch();
  // With the flag off, TUserMoveCommand still plays the moves it receives but returns before
  // ThinkAndMove.
  FWinBoardProtocol->SetAutoPlay(false);
}

TAnalyzeCommand::TAnalyzeCommand() : TWinBoardProtocolCommand("TAnalyzeCommand", "", "Enter analyze mode.") {}

void TAnalyzeCommand::Execute(const std::string& parameters) {
  TWinBoardEngineCommand::Execute(parameters);
  if (FWinBoardProtocol->AnalyzeMode()) {
    // Sent again while analysing: the analysis goes on (one that has ended starts again).
    if (!FInternalEngine->AnalysisInfo().ElapsedTimeStopwatch().GetIsRunning()) FWinBoardProtocol->StartAnalysis();
    return;
  }
  // The order matters: the search for a move ends first, then both flags take their new values,
  // and the analysis starts last, when the protocol object already describes analyze mode.
  FWinBoardProtocol->CancelSearch();
  FWinBoardProtocol->SetAutoPlay(false);
  FWinBoardProtocol->SetAnalyzeMode(true);
  FWinBoardProtocol->StartAnalysis();
}

TWinBoardGoCommand::TWinBoardGoCommand()
    : TWinBoardProtocolCommand("TWinBoardGoCommand", "",
                               "Leave force mode and play the colour on move: the engine thinks and then moves.") {
  // The command word is set by hand because the class name does not match it. The same holds for
  // "Exit", "?" and "."; commands such as TForceCommand need no such line.
  SetShortcut("Go");
}

void TWinBoardGoCommand::Execute(const std::string& parameters) {
  TWinBoardEngineCommand::Execute(parameters);
  // This kind of command accepts parameters, so stray ones have to be refused here. It happens
  // before any flag or search is touched, and a refused "go" therefore changes nothing.
  if (!parameters.empty()) throw EArgumentException("No parameters required.");
  // A ponder search works on the position after the expected reply, not on the board as it stands,
  // so its result is of no use for the move asked for now.
  if (FInternalEngine->Pondering()) FWinBoardProtocol->CancelSearch();
  FWinBoardProtocol->SetAutoPlay(true);
  FWinBoardProtocol->ThinkAndMove();
}

TWinBoardExitCommand::TWinBoardExitCommand()
    : TWinBoardProtocolCommand("TWinBoardExitCommand", "", "Leave analyze mode.") {
  SetShortcut("Exit");
}

void TWinBoardExitCommand::Execute(const std::string& parameters) {
  TWinBoardEngineCommand::Execute(parameters);
  // Outside analyze mode there is nothing to leave (a search of the engine's move goes on).
  if (!FWinBoardProtocol->AnalyzeMode()) return;
  // The flag falls before the search is cancelled, so whatever runs while the search ends already
  // finds analyze mode off.
  FWinBoardProtocol->SetAnalyzeMode(false);
  // The analysis has ended when the command returns, so the next command finds the engine idle.
  FWinBoardProtocol->CancelSearch();
  // Without this the level manager would stay on infinite analysis, and the next search for a move
  // would have no limit from the level.
  FInternalEngine->LevelManager().SetInfiniteAnalysis(false);
}

TPlayOtherCommand::TPlayOtherCommand()
    : TWinBoardProtocolCommand("TPlayOtherCommand", "",
                               "Leave force mode and play the colour not on move: the engine thinks after the "
                               "user's next move.") {}

void TPlayOtherCommand::Execute(const std::string& parameters) {
  TWinBoardEngineCommand::Execute(parameters);
  // No thinking starts here, unlike in TWinBoardGoCommand: the side on move is the user's, and the
  // flag takes effect when the next "usermove" arrives.
  FWinBoardProtocol->SetAutoPlay(true);
}

TUserMoveCommand::TUserMoveCommand()
    : TWinBoardProtocolCommand("TUserMoveCommand", "", "Do specified move or moves.") {}

// Takes one move or several. The moves are played inside ChangeBoard, all of them or none, and the
// engine answers afterwards only if they were accepted and the mode asks for it.
void TUserMoveCommand::Execute(const std::string& parameters) {
  TWinBoardEngineCommand::Execute(parameters);
  const std::vector<std::string> moves = Words(parameters);
  if (moves.empty()) throw EParseError({"Move"}, "");
  // A single move may be the one the engine is pondering on. PonderHit then deals with it
  // completely, so playing it again below would be wrong. A list of moves is not tried as a ponder
  // hit.
  if (moves.size() == 1 && FWinBoardProtocol->PonderHit(moves.front())) return;
  bool accepted = true;
  // The lambda captures locals by reference and accepted is read right after the call, so
  // ChangeBoard has to run it before returning and must not keep it for later.
  FWinBoardProtocol->ChangeBoard([&] {
    int played = 0;
    for (const std::string& move : moves) {
      try {
        FInternalEngine->DoMoves(move);
        // Counted only after DoMoves has succeeded, so the refused move itself is not undone. With
        // "e2e4 e7e5 e2e4" from the start position the third move throws while played is 2; two
        // Undo calls restore the board and only the third move is reported.
        ++played;
      } catch (const std::exception&) {
        // All or nothing: the moves before the refused one are taken back.
        for (; played > 0; --played) FInternalEngine->Undo();
        Output().IllegalMove(move);
        accepted = false;
        return;
      }
    }
  });
  // The return inside the lambda leaves only the lambda, so accepted carries the refusal out here.
  // In analyze mode the engine does not play a move, and with autoplay off it only records what it
  // received.
  if (!accepted || FWinBoardProtocol->AnalyzeMode() || !FWinBoardProtocol->AutoPlay()) return;
  FWinBoardProtocol->ThinkAndMove();
}

TQuestionMarkCommand::TQuestionMarkCommand()
    : TWinBoardSimpleCommand("TQuestionMarkCommand", "Stop calculating as soon as possible.") {
  SetShortcut("?");
}

// Stop lets the search finish with its best move, so the engine still plays. CancelSearch, used by
// "result" and "force", is for a search whose move is no longer wanted.
void TQuestionMarkCommand::ExecuteNoParam() { FInternalEngine->Stop(); }

TResultCommand::TResultCommand()
    : TWinBoardProtocolCommand("TResultCommand", "[ResultCode Comment]",
                               "The game has ended (result code and a comment on how); the engine stops thinking.") {}

void TResultCommand::Execute(const std::string& parameters) {
  TWinBoardEngineCommand::Execute(parameters);
  // Only the search ends. The board, the levels and the autoplay flag keep their values until
  // another command changes them.
  FWinBoardProtocol->CancelSearch();
}

TSetBoardCommand::TSetBoardCommand() : TWinBoardProtocolCommand("TSetBoardCommand", "[FEN]", "Set up position.") {}

// There are two ways to refuse. A FEN the reader complains about leaves as an exception from
// CheckPosition, while one that reads well but cannot arise in a game comes back as a text in
// problem and is answered with an illegal position line.
void TSetBoardCommand::Execute(const std::string& parameters) {
  TWinBoardEngineCommand::Execute(parameters);
  if (TrimBlanks(parameters).empty()) throw EParseError({"FEN"}, "");
  std::string problem;
  // The check stands inside ChangeBoard, not before it, because CheckPosition changes the global
  // counter for the fifty-move rule for a moment and so must not run beside a search.
  FWinBoardProtocol->ChangeBoard([&] {
    problem = CheckPosition(parameters);
    if (problem.empty()) FInternalEngine->SetPositionFromString(parameters);
  });
  // Refused as the protocol asks, in words the interface shows its user; the board stays.
  if (!problem.empty()) Output().IllegalPosition(TrimBlanks(parameters), problem);
}

TUndoCommand::TUndoCommand()
    : TWinBoardSimpleProtocolCommand("TUndoCommand", "Back up one move and only in analyze mode start analyzing.") {}

void TUndoCommand::ExecuteNoParam() {
  FWinBoardProtocol->ChangeBoard([this] { FInternalEngine->Undo(); });
}

TRemoveCommand::TRemoveCommand()
    : TWinBoardSimpleProtocolCommand("TRemoveCommand",
                                     "Retract a move. It sends this command only when the user is on move.") {}

// Takes back one move of each side, so the same player is on move again. After e2e4 e7e5, "remove"
// returns to the start position, while "undo" would leave e2e4 on the board. Both steps share one
// ChangeBoard call, so no search is started on the position between them.
void TRemoveCommand::ExecuteNoParam() {
  FWinBoardProtocol->ChangeBoard([this] {
    FInternalEngine->Undo();
    FInternalEngine->Undo();
  });
}

// --- Engine commands ------------------------------------------------------------------------

TFeatureAnswerCommand::TFeatureAnswerCommand(const std::string& className, bool accepted)
    : TWinBoardProtocolCommand(className, "", "May be sent in reply to the \"feature\" command."),
      FAccepted(accepted) {}

void TFeatureAnswerCommand::Execute(const std::string& parameters) {
  TWinBoardEngineCommand::Execute(parameters);
  // "accepted" and "rejected" run the same code; the flag given by the derived constructor is
  // their only difference.
  FWinBoardProtocol->SetFeatureAccepted(parameters, FAccepted);
}

TAcceptedCommand::TAcceptedCommand() : TFeatureAnswerCommand("TAcceptedCommand", true) {}

TRejectedCommand::TRejectedCommand() : TFeatureAnswerCommand("TRejectedCommand", false) {}

// Has no Execute of its own: like TICSCommand, it leaves the handling of its parameter to
// TCountOnlyCommand.
TNameCommand::TNameCommand()
    : TCountOnlyCommand("TNameCommand", "[UserName]", "Informs about engine opponent's name.") {}

TICSCommand::TICSCommand()
    : TCountOnlyCommand("TICSCommand", "[HostName]",
                        "Tells where the opponent plays: the host name of an Internet chess server, or \"-\" for "
                        "a local game.") {}

TVariantCommand::TVariantCommand()
    : TWinBoardEngineCommand("TVariantCommand", "[VariantName]", "Set specified game variant.") {}

void TVariantCommand::Execute(const std::string& parameters) {
  TWinBoardEngineCommand::Execute(parameters);
  // Only the first word counts. Without a blank, find returns npos and substr keeps the whole
  // text.
  const std::string name = parameters.substr(0, parameters.find(' '));
  // These two names are settings of one switch and not registered variants of their own. When the
  // engine has no such switch, SetChess960 returns false and the name goes on to the registry like
  // any other.
  if ((name == "fischerandom" || name == "normal") && SetChess960(*FInternalEngine, name == "fischerandom")) return;
  TGameVariant* variant = GameVariants().FindByName(name);
  if (variant == nullptr) throw EParseError({"VariantName"}, name);
  FInternalEngine->SetGameVariant(variant);
}

TRandomCommand::TRandomCommand()
    : TWinBoardSimpleCommand("TRandomCommand", "Toggles \"random\" mode. The \"new\" command sets random mode off.") {}

void TRandomCommand::ExecuteNoParam() {
  TSwitchArgument& randomPlay = FInternalEngine->CommonOptions().RandomPlay();
  randomPlay.SetValue(!randomPlay.GetValue());
}

TPingCommand::TPingCommand()
    : TWinBoardEngineCommand("TPingCommand", "[Id]",
                             "Replies by sending the string pong Id, where Id is the same string received.") {}

void TPingCommand::Execute(const std::string& parameters) {
  TWinBoardEngineCommand::Execute(parameters);
  // The text goes back as it came and is not read as a number, so the interface can match the
  // reply with its request.
  Output().Pong(parameters);
}

TDrawCommand::TDrawCommand()
    : TWinBoardSimpleCommand("TDrawCommand",
                             "The opponent offers a draw: the engine answers \"offer draw\" when it accepts and "
                             "says nothing otherwise.") {}

void TDrawCommand::ExecuteNoParam() { FInternalEngine->OpponentRequireDraw(); }

THintCommand::THintCommand() : TWinBoardSimpleCommand("THintCommand", "Asks for a hint.") {}

void THintCommand::ExecuteNoParam() { Output().ShowHint(); }

TBkCommand::TBkCommand() : TWinBoardSimpleCommand("TBkCommand", "Show book moves from this position, if any.") {}

void TBkCommand::ExecuteNoParam() {
  // The running stopwatch serves as the sign of a search in progress, as it does in
  // TAnalyzeCommand.
  if (FInternalEngine->AnalysisInfo().ElapsedTimeStopwatch().GetIsRunning())
    throw EInvalidOperation("Engine is running.");
  FInternalEngine->BookMoves();
}

THardCommand::THardCommand()
    : TWinBoardSimpleCommand(
          "THardCommand", "Turn on pondering (thinking on the opponent's time, also known as \"permanent brain\").") {}

// Only the option changes; this command starts no ponder search itself.
void THardCommand::ExecuteNoParam() { ApplyEngineOption(*FInternalEngine, "Ponder", "true"); }

namespace {

// "easy" and "ponder off": the option off, and a ponder search running now ends without a word.
void PonderingOff(TInternalEngine& engine, TWinBoardProtocol& protocol) {
  // The option goes off before the search is cancelled, so pondering is no longer wanted by the
  // time the search ends. A search for the engine's own move is left alone, since Pondering() is
  // false for it.
  ApplyEngineOption(engine, "Ponder", "false");
  if (engine.Pondering()) protocol.CancelSearch();
}

// "on" or "off", as Crafty's commands take them.
bool ReadOnOff(const std::string& parameters) {
  // Blanks around the word and its case do not matter. Anything else, an empty text included,
  // throws, and because callers read the word first, the option then keeps its value.
  const std::string word = TrimBlanks(parameters);
  if (SameTextAscii(word, "on")) return true;
  if (SameTextAscii(word, "off")) return false;
  throw EParseError({"on", "off"}, word);
}

}  // namespace

TEasyCommand::TEasyCommand()
    : TWinBoardSimpleProtocolCommand(
          "TEasyCommand", "Turn off pondering (thinking on the opponent's time, also known as \"permanent brain\").") {}

void TEasyCommand::ExecuteNoParam() { PonderingOff(*FInternalEngine, *FWinBoardProtocol); }

TPonderCommand::TPonderCommand()
    : TWinBoardProtocolCommand("TPonderCommand", "[on | off]",
                               "Pondering on or off, as \"hard\" and \"easy\" (a command of Crafty's that some "
                               "interfaces send).") {}

void TPonderCommand::Execute(const std::string& parameters) {
  TWinBoardEngineCommand::Execute(parameters);
  if (ReadOnOff(parameters)) {
    ApplyEngineOption(*FInternalEngine, "Ponder", "true");
  } else {
    PonderingOff(*FInternalEngine, *FWinBoardProtocol);
  }
}

TBookCommand::TBookCommand()
    : TWinBoardEngineCommand("TBookCommand", "[on | off]",
                             "The engine's own opening book on or off: the option \"Own Book\" (a command of "
                             "Crafty's that some interfaces send).") {}

void TBookCommand::Execute(const std::string& parameters) {
  TWinBoardEngineCommand::Execute(parameters);
  FInternalEngine->CommonOptions().OwnBook().SetValue(ReadOnOff(parameters));
}

TNumberOptionCommand::TNumberOptionCommand(const std::string& className, std::string syntax,
                                           const std::string& description, std::string option, std::string expected)
    : TWinBoardEngineCommand(className, std::move(syntax), description),
      FOption(std::move(option)),
      FExpected(std::move(expected)) {}

// Shared by "memory" and "cores", which differ only in the option name and in the word shown when
// the number cannot be read.
void TNumberOptionCommand::Execute(const std::string& parameters) {
  TWinBoardEngineCommand::Execute(parameters);
  const std::string text = TrimBlanks(parameters);
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be one number. "64 MB" fails because reading stops at the blank, a number
  // too large for 64 bits fails through error, and so does a leading "+", which from_chars does
  // not take.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) throw EParseError({FExpected}, text);
  // An option that exists but is not a numeric interval also gives null here and is reported as
  // not found.
  auto* option = dynamic_cast<TNumericalIntervalArgument*>(FInternalEngine->Options().FindByString(FOption));
  if (option == nullptr) throw EConvertError("Option '" + FOption + "' not found.");
  const TNumericalInterval& range = option->GetNumericalInterval();
  // A number out of range is no error: it is moved to the nearest limit. With a range of 1 to
  // 1024, 4096 becomes 1024 and 0 becomes 1.
  number = std::clamp(number, range.GetMinimalValue(), range.GetMaximalValue());
  ApplyEngineOption(*FInternalEngine, FOption, std::to_string(number));
}

TMemoryCommand::TMemoryCommand()
    : TNumberOptionCommand("TMemoryCommand", "[MegaBytes]",
                           "How much memory the engine may use, in megabytes: the size of the strong search's "
                           "transposition table (the option Hash).",
                           "Hash", "MegaBytes") {}

TCoresCommand::TCoresCommand()
    : TNumberOptionCommand("TCoresCommand", "[Cores]",
                           "How many processor cores the engine may use: the strong search's threads (the option "
                           "Threads), from the next search on.",
                           "Threads", "Cores") {}

TComputerCommand::TComputerCommand()
    : TNoEffectCommand("TComputerCommand", "The opponent is also a computer chess engine.") {}

TPostCommand::TPostCommand() : TWinBoardSimpleCommand("TPostCommand", "Turn on thinking/pondering output.") {}

// The switch sits in the output object, not in the engine, so it governs what is printed and
// leaves the search itself alone.
void TPostCommand::ExecuteNoParam() { Output().SetEnabled(true); }

TNoPostCommand::TNoPostCommand() : TWinBoardSimpleCommand("TNoPostCommand", "Turn off thinking/pondering output.") {}

void TNoPostCommand::ExecuteNoParam() { Output().SetEnabled(false); }

TRatingCommand::TRatingCommand()
    : TWinBoardEngineCommand("TRatingCommand", "[OwnRating OpponentRating]",
                             "The chess engine's own rating comes first, and if either opponent is not rated, his "
                             "rating is given as 0.") {}

void TRatingCommand::Execute(const std::string& parameters) {
  TWinBoardEngineCommand::Execute(parameters);
  TParameterScanner scanner(parameters);
  const std::int64_t own = scanner.ReadInteger();
  scanner.SkipBlanks();
  const std::int64_t opponent = scanner.ReadInteger();
  int contempt = 0;
  // Only the order of the ratings counts, not their distance: 2800 against 2500 gives -50 and 2500
  // against 2800 gives 50. Equal ratings, or a 0 for an unrated player, leave it at 0, which also
  // clears the value from an earlier opponent.
  if (own != 0 && opponent != 0 && own != opponent) contempt = own > opponent ? -50 : 50;
  Output().TellGUIInfo("Contemt value is " + std::to_string(contempt));
  FInternalEngine->CommonOptions().ContemptValue().SetValue(contempt);
}

TPauseCommand::TPauseCommand()
    : TWinBoardSimpleCommand("TPauseCommand", "Pause: the engine stops thinking and its clock until \"resume\".") {}

void TPauseCommand::ExecuteNoParam() { FInternalEngine->Pause(); }

TResumeCommand::TResumeCommand() : TWinBoardSimpleCommand("TResumeCommand", "Wake up engine from pause mode.") {}

void TResumeCommand::ExecuteNoParam() { FInternalEngine->Resume(); }

TOptionCommand::TOptionCommand() : TCommonSetOptionCommand("TOptionCommand") {
  SetDescription(
      "Changes the setting of the option \"Name\" defined by the engine (through an earlier feature command) to the "
      "given \"Value\".");
}

void TOptionCommand::Execute(const std::string& parameters) {
  TCommonSetOptionCommand::Execute(parameters);
  // Splits at the first "=", so a value may contain more of them: "Name=a=b" gives the value
  // "a=b". Without "=" the whole text is the name and the value stays empty, which suits options
  // that take none. Blanks are trimmed from the name but kept in the value.
  const std::size_t equals = parameters.find('=');
  const std::string name = TrimBlanks(std::string_view(parameters).substr(0, equals));
  const std::string value = equals == std::string::npos ? std::string() : parameters.substr(equals + 1);
  ApplyOption(name, value);
}

TExcludeCommand::TExcludeCommand()
    : TWinBoardProtocolCommand("TExcludeCommand", "[Move]", "Exclude \"Move\" for search.") {}

namespace {

// "exclude MOVE" and "include MOVE" name a legal move; "all" (as XBoard writes "exclude all")
// stands for every move.
bool CheckRootMoveParameter(TInternalEngine& engine, const std::string& parameters) {
  // True stands for all moves and false for one legal move. Everything else leaves by exception,
  // so callers have no third case to handle.
  const std::string word = TrimBlanks(parameters);
  if (SameTextAscii(word, "all")) return true;
  if (word.empty()) throw EParseError({"Move"}, word);
  if (!IsLegalMove(engine.Pozice(), word)) throw EConvertError("Illegal move: " + word);
  return false;
}

}  // namespace

void TExcludeCommand::Execute(const std::string& parameters) {
  TWinBoardEngineCommand::Execute(parameters);
  // Checked before ChangeRootMoves is called, so an illegal move throws without the root moves or
  // the search being disturbed.
  const bool all = CheckRootMoveParameter(*FInternalEngine, parameters);
  FWinBoardProtocol->ChangeRootMoves([&] {
    if (all) {
      FInternalEngine->RootMoves().ExcludeAll();
    } else {
      // Trimmed again because the check returns only a bool. This has to be the same text that was
      // found legal.
      FInternalEngine->RootMoves().Exclude(TrimBlanks(parameters));
    }
  });
}

TIncludeCommand::TIncludeCommand()
    : TWinBoardProtocolCommand("TIncludeCommand", "[Move]", "Include \"Move\" for search.") {}

void TIncludeCommand::Execute(const std::string& parameters) {
  TWinBoardEngineCommand::Execute(parameters);
  // Follows the same order as TExcludeCommand: the parameter is checked first, and only a good one
  // reaches the root moves.
  const bool all = CheckRootMoveParameter(*FInternalEngine, parameters);
  FWinBoardProtocol->ChangeRootMoves([&] {
    if (all) {
      FInternalEngine->RootMoves().IncludeAll();
    } else {
      FInternalEngine->RootMoves().Include(TrimBlanks(parameters));
    }
  });
}

TExcludeAllCommand::TExcludeAllCommand()
    : TWinBoardSimpleProtocolCommand("TExcludeAllCommand",
                                     "No moves are possible. After this command call \"Include\" commands.") {}

// Clears the way for a selection: "include" commands sent afterwards name the moves to be
// searched. "exclude all" ends in the same ExcludeAll call.
void TExcludeAllCommand::ExecuteNoParam() {
  FWinBoardProtocol->ChangeRootMoves([this] { FInternalEngine->RootMoves().ExcludeAll(); });
}

TIncludeAllCommand::TIncludeAllCommand()
    : TWinBoardSimpleProtocolCommand(
          "TIncludeAllCommand",
          "All moves are possible, default state. After this command call \"Exclude\" commands.") {}

void TIncludeAllCommand::ExecuteNoParam() {
  FWinBoardProtocol->ChangeRootMoves([this] { FInternalEngine->RootMoves().IncludeAll(); });
}

TDotCommand::TDotCommand() : TWinBoardSimpleCommand("TDotCommand", "Get a search status update.") { SetShortcut("."); }

void TDotCommand::ExecuteNoParam() {
  // The node line is written each time, while the current line follows only when the option for it
  // is on.
  Output().DrawNodes();
  if (FInternalEngine->CommonOptions().ShowCurrLine().GetValue())
    Output().DrawCurrLine(FInternalEngine->GetCurrentLine());
}

// --- Unsupported ----------------------------------------------------------------------------

TEditCommand::TEditCommand()
    : TWinBoardUnsupportedCommand(
          "TEditCommand", "",
          "The edit command puts the chess engine into a special mode, where it accepts subcommands.") {}

// Like its two neighbours it has only a constructor, so the command is known by name and syntax
// but has no action here.
TSetScoreCommand::TSetScoreCommand()
    : TWinBoardUnsupportedCommand("TSetScoreCommand", "[Score Depth]",
                                  "Treat the current position as having the given score at the given search depth.") {}

TEGTPathCommand::TEGTPathCommand()
    : TWinBoardUnsupportedCommand(
          "TEGTPathCommand", "[Type Path]",
          "Which directory (given by the PATH argument) it can find end-game tables of the specified TYPE.") {}
