// The filter of the root moves: the protocols restrict a search to some moves or exclude some, and
// the searcher asks for every root move whether to search it.
//
// Both lists are sorted, compare texts without regard to letter case and refuse duplicates. The
// command thread fills them before a search; the search thread asks, so a small lock guards them.
#pragma once
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "search/search_link.h"

class TRootMoves : public TSearchRootMoves {
 public:
  // Accept every move: exclude-all mode off, both lists empty.
  void Clear();
  void IncludeAll() { Clear(); }
  // Accept only moves included from now on.
  void ExcludeAll();
  // Each moves the text out of the other list; a text already in the list raises EInvalidOperation.
  void Include(const std::string& move);
  void Exclude(const std::string& move);

  bool AcceptMove(const std::string& move) const override;
  // True when nothing is excluded (the mode is not consulted).
  bool AcceptAll() const;
  // The included moves in list order, each followed by one blank.
  std::string GetIncludedMoves() const;
  bool ExcludeAllMode() const;

  // The whole filter, to be put back later.
  struct TState {
    bool ExcludeAllMode = false;
    std::vector<std::string> Included;
    std::vector<std::string> Excluded;
  };
  TState State() const;
  void SetState(const TState& state);

 private:
  // A sorted list of texts compared without regard to case.
  class TSortedList {
   public:
    bool Contains(const std::string& text) const;
    void Add(const std::string& text);  // raises on a duplicate
    void Remove(const std::string& text);
    void Clear() { FItems.clear(); }
    bool Empty() const { return FItems.empty(); }
    const std::vector<std::string>& Items() const { return FItems; }
    void SetItems(std::vector<std::string> items) { FItems = std::move(items); }  // sorted already

   private:
    std::vector<std::string>::const_iterator Find(const std::string& text) const;
    std::vector<std::string> FItems;
  };

  mutable std::mutex FLock;
  TSortedList FIncludeList;
  TSortedList FExcludeList;
  bool FExcludeAllMode = false;
};
