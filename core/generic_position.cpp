/*
 * Keeps variable-size moves in one fixed arena and supplies the shared helpers for positions,
 * piece texts and variants. A move list is a header with its moves packed behind it, and the next
 * header starts where the newest list's Size ends. So only the newest list may grow, and lists are
 * dropped in reverse order of creation. Reading starts with FirstMove, which sets the cursor that
 * NextMove follows.
 */
#include "core/generic_position.h"

#include <new>

#include "support/exceptions.h"

namespace {

std::string Upper(std::string text) {
  // Changes only ASCII letters and keeps the length, so offsets into the result also hold for the
  // original text.
  for (char& znak : text)
    if (znak >= 'a' && znak <= 'z') znak = static_cast<char>(znak - 'a' + 'A');
  return text;
}

std::byte* Bytes(void* pointer) { return static_cast<std::byte*>(pointer); }

}  // namespace

void ClearHash(THash& AHash) noexcept { AHash = THash{0, 0}; }

// Exclusive or undoes itself: combining the same hash a second time restores the earlier value.
void CombineHash(THash& AHash, const THash& AOther) noexcept {
  AHash.Index ^= AOther.Index;
  AHash.Code ^= AOther.Code;
}

void TMoveList::SetStartMovePointer(PMove AMove) noexcept {
  FStartMovePointer = AMove;
  FAddMovePointer = AMove;
}

void TMoveList::Clear() noexcept {
  FAddMovePointer = FStartMovePointer;
  Count = 0;
  Size = sizeof(TMoveList);
}

PMove TMoveList::Add(std::uint8_t AMoveSize) {
  if (AMoveSize == 0) throw EArgumentOutOfRangeException("A move needs at least its size byte.");
  // Compares the space left, so an exact fit is accepted and a refused move leaves the list
  // unchanged.
  if (static_cast<std::size_t>(FLimit - Bytes(FAddMovePointer)) < AMoveSize)
    throw EInvalidOperation("Move list passes the end of the move stack (" + std::to_string(TMoveStack::MemorySize) +
                            " bytes).");
  PMove move = FAddMovePointer;
  // FirstMove, NextMove and Get step by this byte, so the caller must not overwrite it when
  // filling in the move.
  move->Size = AMoveSize;
  FAddMovePointer = reinterpret_cast<PMove>(Bytes(FAddMovePointer) + AMoveSize);
  Size += AMoveSize;
  ++Count;
  return move;
}

PMove TMoveList::FirstMove() noexcept {
  if (Count == 0) return nullptr;
  Index = 0;
  FGetMovePointer = reinterpret_cast<PMove>(Bytes(FStartMovePointer) + FStartMovePointer->Size);
  return FStartMovePointer;
}

PMove TMoveList::NextMove() noexcept {
  ++Index;
  if (Index >= Count) return nullptr;
  PMove move = FGetMovePointer;
  FGetMovePointer = reinterpret_cast<PMove>(Bytes(FGetMovePointer) + move->Size);
  return move;
}

PMove TMoveList::Get(std::size_t AIndex) noexcept {
  if (AIndex >= Count) return nullptr;
  // With 3-byte moves, AIndex 2 lies 6 bytes behind the start; in a list of mixed sizes this would
  // land inside a move.
  return reinterpret_cast<PMove>(Bytes(FStartMovePointer) + AIndex * FStartMovePointer->Size);
}

TMoveStack::TMoveStack() : FMemory(new std::byte[MemorySize]) {}

PMoveList TMoveStack::GetNewMoveList() {
  std::size_t offset = 0;
  if (FLastMoveList != nullptr) {
    // For 8-byte alignment, a list ending at offset 70 puts the next header at 72.
    offset = static_cast<std::size_t>(Bytes(FLastMoveList) - FMemory.get()) + FLastMoveList->Size;
    // Headers hold pointers: keep them aligned.
    offset = (offset + alignof(TMoveList) - 1) / alignof(TMoveList) * alignof(TMoveList);
  }
  if (offset + sizeof(TMoveList) > MemorySize)
    throw EInvalidOperation("Move list passes the end of the move stack (" + std::to_string(MemorySize) + " bytes).");
  auto* list = new (FMemory.get() + offset) TMoveList{};
  list->FLimit = FMemory.get() + MemorySize;
  list->SetStartMovePointer(reinterpret_cast<PMove>(FMemory.get() + offset + sizeof(TMoveList)));
  // Needs the start pointer set just before, since it copies it to the add pointer; it also counts
  // the header into Size.
  list->Clear();
  list->LastMoveList = FLastMoveList;
  FLastMoveList = list;
  return list;
}

// Memory is not erased: the next GetNewMoveList reuses the space, so pointers into the dropped
// list must no longer be used.
void TMoveStack::RemovePrevious() noexcept {
  if (FLastMoveList == nullptr) return;
  FLastMoveList = Bytes(FLastMoveList) == FMemory.get() ? nullptr : FLastMoveList->LastMoveList;
}

void TPosition::Assign(const TPosition& ASource) {
  FLongDraw = ASource.FLongDraw;
  FMoveIndex = ASource.FMoveIndex;
  FSide = ASource.FSide;
  FHash = ASource.FHash;
}

std::string TPosition::SideColorToChar(int APlayerIndex) const {
  const std::string name = SideColorToString(APlayerIndex);
  if (name.empty()) return "-";
  char first = name[0];
  if (first >= 'A' && first <= 'Z') first = static_cast<char>(first - 'A' + 'a');
  return std::string(1, first);
}

std::string TPosition::PieceToString(int APiece, int ASide, TPieceLanguage APieceLanguage) const {
  return PieceToString(ASide != 0 ? -APiece : APiece, APieceLanguage);
}

int TPosition::StringToPiece(const std::string& ALine, std::size_t& AInLineIndex, bool ABothSides,
                             TPieceLanguage APieceLanguage) const {
  if (AInLineIndex >= ALine.size()) return 0;
  for (int piece = 1; piece <= 127; ++piece) {
    const std::string text = PieceToString(piece, APieceLanguage);
    // The first code without text ends the search, so piece codes must be numbered without gaps.
    if (text.empty()) return 0;
    const std::string part = ALine.substr(AInLineIndex, text.size());
    const std::string compared = ABothSides ? Upper(part) : part;
    // The lowest matching code wins, even if a later code has a longer text with the same
    // beginning.
    if (compared != text) continue;
    AInLineIndex += text.size();
    // If code 2 has the text "N", then with ABothSides "N" gives 2 and "n" gives -2.
    return ABothSides && compared != part ? -piece : piece;
  }
  return 0;
}

TMoveGenerator::TMoveGenerator() : FMoveStack(std::make_unique<TMoveStack>()) {}

// Each call pushes a list that stays on the stack until RemovePrevious, so the two calls must be
// paired.
PMoveList TMoveGenerator::Generate() {
  FScore = -32768;
  return FMoveStack->GetNewMoveList();
}

std::string TGameVariant::PlayerToString(int APlayerIndex) const {
  if (APlayerIndex == 0) return "White";
  if (APlayerIndex == 1) return "Black";
  return "Player" + std::to_string(APlayerIndex + 1);
}

TGameVariant* TGameVariants::FindByName(const std::string& AGameVaraintName) const {
  const std::string wanted = Upper(AGameVaraintName);
  for (const auto& variant : FItems)
    if (Upper(variant->Name()) == wanted) return variant.get();
  return nullptr;
}

std::string TGameVariants::ToWinBoardString() const {
  std::string text;
  for (const auto& variant : FItems) {
    if (&variant != &FItems.front()) text += ",";
    text += variant->Name();
  }
  return text;
}

TGameVariants& GameVariants() {
  // Built on the first call, so it is ready even when used during static initialisation.
  static TGameVariants variants;
  return variants;
}
