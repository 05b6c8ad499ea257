// The framework's game-independent model of a board game: hash, variable-size moves, move lists
// kept as a stack in a fixed arena, a base move generator, an abstract position, game variants
// and the process-wide variant registry.
//
// The chess core does not build on these classes; the registry exists (empty) because the
// protocols consult it for the variants they may announce or be asked for.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A position hash: an index (for tables) and a code (for verification).
struct THash {
  std::uint32_t Index;
  std::uint64_t Code;
};
void ClearHash(THash& AHash) noexcept;
// Each field of AHash becomes the exclusive or of both hashes' fields.
void CombineHash(THash& AHash, const THash& AOther) noexcept;

// A move of variable size: its first byte is its length in bytes, the rest belongs to the game.
struct TMove {
  std::uint8_t Size;
};
using PMove = TMove*;

struct TMoveList;
using PMoveList = TMoveList*;

// The header of a move list; its moves follow it directly in memory, inside a TMoveStack's
// arena. FLimit is the arena's end: a move that would pass it is refused.
struct TMoveList {
  std::size_t Size;   // bytes used by the header and all moves
  std::size_t Count;  // number of moves
  PMoveList LastMoveList;
  std::size_t Index;  // reading cursor
  PMove FStartMovePointer;
  PMove FGetMovePointer;
  PMove FAddMovePointer;
  const std::byte* FLimit;

  void SetStartMovePointer(PMove AMove) noexcept;
  void Clear() noexcept;
  // Reserves a move of AMoveSize bytes (at least 1, its size byte) and sets its size byte; the
  // caller fills the rest. Raises EInvalidOperation when the move would pass the arena's end.
  PMove Add(std::uint8_t AMoveSize);
  // nullptr when the list is empty; otherwise the first move, the cursor set behind it.
  PMove FirstMove() noexcept;
  // The move at the cursor, advancing it; nullptr after the last move.
  PMove NextMove() noexcept;
  // The move AIndex (from 0) of a list whose moves all have the first move's size; nullptr
  // outside the list.
  PMove Get(std::size_t AIndex) noexcept;
};

// Move lists used strictly as a stack inside one arena of MemorySize bytes.
class TMoveStack {
 public:
  static constexpr std::size_t MemorySize = 131072;
  TMoveStack();
  TMoveStack(const TMoveStack&) = delete;
  TMoveStack& operator=(const TMoveStack&) = delete;

  // A new, empty list directly behind the newest one (at the arena's start when there is none);
  // raises EInvalidOperation when its header would not fit.
  PMoveList GetNewMoveList();
  // Drops the newest list.
  void RemovePrevious() noexcept;
  PMoveList LastMoveList() const noexcept { return FLastMoveList; }

 private:
  std::unique_ptr<std::byte[]> FMemory;
  PMoveList FLastMoveList = nullptr;
};

enum TPieceLanguage {
  plUnicode,
  plCzech,
  plDanish,
  plDutch,
  plEnglish,
  plEstonian,
  plFinnish,
  plFrench,
  plGerman,
  plHungarian,
  plIcelandic,
  plItalian,
  plNorwegian,
  plPolish,
  plPortuguese,
  plRomanian,
  plSpanish,
  plSwedish
};
enum TGameResult { grUnknown, grWhiteWin, grDraw, grBlackWin };
enum TResultCause {
  rcMates,
  rcNoPiece,
  rcLowMaterial,
  rcStalemate,
  rcRepetition,
  rcFiftyMoves,
  rcTimeUp,
  rcOfferDraw,
  rcResign,
  rcAbadoned,
  rcAdjudication,
  rcDeath,
  rcEmergency,
  rcRulesInfraction
};

struct TGameTermination {
  TGameResult Result;
  TResultCause Cause;
};

// An abstract position of a board game.
class TPosition {
 public:
  virtual ~TPosition() = default;
  // Copies the long-draw counter, move index, side and hash.
  virtual void Assign(const TPosition& ASource);

  virtual std::string SideColorToString(int APlayerIndex) const = 0;
  virtual std::string PieceToString(int APiece, TPieceLanguage APieceLanguage) const = 0;
  virtual int GetRemainMoveCount() const = 0;
  virtual THash GetHash() const = 0;
  virtual void DoMove(PMove AMove) = 0;
  virtual void NextSideToPlay() = 0;
  virtual void MakeRevertableMove(PMove AMove) = 0;
  virtual void RevertMove(PMove AMove) = 0;
  virtual void FromString(const std::string& AValue) = 0;
  virtual std::string ToFENString() const = 0;
  virtual void WriteToConsole() const = 0;
  virtual std::string MoveToString(PMove AMove) const = 0;
  virtual void StringToMove(const std::string& AValue, PMove AMove) const = 0;
  virtual std::unique_ptr<TPosition> Clone() const = 0;

  // The first character of the side's name in lower case; "-" for an empty name.
  std::string SideColorToChar(int APlayerIndex) const;
  // The piece's text, for ASide other than 0 that of the negated piece.
  std::string PieceToString(int APiece, int ASide, TPieceLanguage APieceLanguage) const;
  // Reads a piece text at AInLineIndex (from 0) of ALine: tries the codes 1..127 until a code
  // without text; on a match advances AInLineIndex past it. With ABothSides the line is
  // compared in upper case and a piece not written in upper case is negated. 0: no match.
  int StringToPiece(const std::string& ALine, std::size_t& AInLineIndex, bool ABothSides,
                    TPieceLanguage APieceLanguage) const;
  void InitializeHash() { FHash = GetHash(); }

  std::uint32_t LongDraw() const noexcept { return FLongDraw; }
  std::int32_t MoveIndex() const noexcept { return FMoveIndex; }
  std::uint8_t Side() const noexcept { return FSide; }
  const THash& Hash() const noexcept { return FHash; }

 protected:
  std::uint32_t FLongDraw = 0;
  std::int32_t FMoveIndex = 0;
  std::uint8_t FSide = 0;
  THash FHash{};
};

// Generates move lists into its own move stack.
class TMoveGenerator {
 public:
  TMoveGenerator();
  virtual ~TMoveGenerator() = default;
  TMoveGenerator(const TMoveGenerator&) = delete;
  TMoveGenerator& operator=(const TMoveGenerator&) = delete;

  virtual void SetPosition(TPosition* APosition) { FPosition = APosition; }
  // A new list from the stack; the score becomes "no score" (-32768).
  virtual PMoveList Generate();
  virtual void UpdateScore() {}
  virtual void ScoreToOutput() {}

  void RemovePrevious() noexcept { FMoveStack->RemovePrevious(); }
  void SetScore(std::int16_t AScore) noexcept { FScore = AScore; }
  std::int16_t Score() const noexcept { return FScore; }
  TPosition* Position() const noexcept { return FPosition; }

 protected:
  std::int16_t FScore = -32768;
  TPosition* FPosition = nullptr;  // not owned
  std::unique_ptr<TMoveStack> FMoveStack;
};

// A game variant: its names and the factories of its start position and move generator.
class TGameVariant {
 public:
  virtual ~TGameVariant() = default;
  // "White", "Black", then "Player3", "Player4", ...
  virtual std::string PlayerToString(int APlayerIndex) const;
  virtual std::unique_ptr<TPosition> CreateStartPosition() const = 0;
  virtual std::unique_ptr<TMoveGenerator> CreateMoveGenerator() const = 0;
  virtual TGameTermination GetStalemateGameTermination() const = 0;

  const std::string& Name() const noexcept { return FName; }
  const std::string& URL() const noexcept { return FURL; }
  const std::string& Caption() const noexcept { return FCaption; }
  void SetName(const std::string& AValue) { FName = AValue; }
  void SetURL(const std::string& AValue) { FURL = AValue; }
  void SetCaption(const std::string& AValue) { FCaption = AValue; }

 private:
  std::string FName, FURL, FCaption;
};

// A list of variants that owns its elements.
class TGameVariants {
 public:
  void Add(std::unique_ptr<TGameVariant> AVariant) { FItems.push_back(std::move(AVariant)); }
  std::size_t Count() const noexcept { return FItems.size(); }
  // The variant at a position of the list (0 ... Count() - 1).
  TGameVariant* Get(std::size_t index) const { return FItems.at(index).get(); }
  // The first variant whose name equals the given one, ignoring case; nullptr when none.
  TGameVariant* FindByName(const std::string& AGameVaraintName) const;
  // The names in list order joined by ","; empty for an empty list.
  std::string ToWinBoardString() const;

 private:
  std::vector<std::unique_ptr<TGameVariant>> FItems;
};

// The process-wide registry; this program registers no variant.
TGameVariants& GameVariants();
