/*
 * Decides whether a move, given as text, is accepted, using a mode flag and two sorted lists.
 * Normally a move passes unless it is excluded; after ExcludeAll only included moves pass. Include
 * and Exclude shift a move from one list to the other, and the methods hold FLock throughout, so
 * the flag and lists change together.
 */
#include "engine/root_moves.h"

#include <algorithm>
#include <cctype>

#include "support/exceptions.h"

namespace {

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) < std::tolower(y);
  });
}

}  // namespace

std::vector<std::string>::const_iterator TRootMoves::TSortedList::Find(const std::string& text) const {
  auto position = std::lower_bound(FItems.begin(), FItems.end(), text, LessIgnoringCase);
  // The search yields the first item not less than the text, which may be a greater one: with
  // "e2e4" and "g1f3" stored, "f2f4" lands on "g1f3", and the second comparison turns that into
  // "not found".
  return position != FItems.end() && !LessIgnoringCase(text, *position) ? position : FItems.end();
}

bool TRootMoves::TSortedList::Contains(const std::string& text) const { return Find(text) != FItems.end(); }

void TRootMoves::TSortedList::Add(const std::string& text) {
  // Case is ignored, so "E2E4" after "e2e4" throws, before the list has changed.
  if (Contains(text)) throw EInvalidOperation("String list does not allow duplicates");
  FItems.insert(std::lower_bound(FItems.begin(), FItems.end(), text, LessIgnoringCase), text);
}

void TRootMoves::TSortedList::Remove(const std::string& text) {
  auto position = Find(text);
  if (position != FItems.end()) FItems.erase(position);
}

void TRootMoves::Clear() {
  std::lock_guard lock(FLock);
  FExcludeAllMode = false;
  FIncludeList.Clear();
  FExcludeList.Clear();
}

void TRootMoves::ExcludeAll() {
  std::lock_guard lock(FLock);
  FExcludeAllMode = true;
  FIncludeList.Clear();
  FExcludeList.Clear();
}

void TRootMoves::Include(const std::string& move) {
  std::lock_guard lock(FLock);
  FExcludeList.Remove(move);
  // Throws when the move is already included.
  FIncludeList.Add(move);
}

void TRootMoves::Exclude(const std::string& move) {
  std::lock_guard lock(FLock);
  FIncludeList.Remove(move);
  FExcludeList.Add(move);
}

bool TRootMoves::AcceptMove(const std::string& move) const {
  std::lock_guard lock(FLock);
  return FExcludeAllMode ? FIncludeList.Contains(move) : !FExcludeList.Contains(move);
}

bool TRootMoves::AcceptAll() const {
  std::lock_guard lock(FLock);
  return FExcludeList.Empty();
}

std::string TRootMoves::GetIncludedMoves() const {
  std::lock_guard lock(FLock);
  std::string text;
  // Every move is followed by a space, the last one too; an empty list gives an empty string.
  for (const std::string& move : FIncludeList.Items()) text += move + ' ';
  return text;
}

bool TRootMoves::ExcludeAllMode() const {
  std::lock_guard lock(FLock);
  return FExcludeAllMode;
}

TRootMoves::TState TRootMoves::State() const {
  std::lock_guard lock(FLock);
  return {FExcludeAllMode, FIncludeList.Items(), FExcludeList.Items()};
}

void TRootMoves::SetState(const TState& state) {
  std::lock_guard lock(FLock);
  // One lock covers all three assignments, so AcceptMove cannot combine the new mode with the old
  // lists.
  FExcludeAllMode = state.ExcludeAllMode;
  FIncludeList.SetItems(state.Included);
  FExcludeList.SetItems(state.Excluded);
}
