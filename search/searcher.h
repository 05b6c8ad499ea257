// The face both searchers show the engine adapter: the classic TMyslitel (myslitel.h) and the
// strong TSilnyMyslitel (strong/silny_myslitel.h). The adapter connects the chosen one to the
// framework's objects, hands it the game and lets it search; everything it learns leaves as
// analysis records and output calls, so nothing above the adapter knows which one ran.
#pragma once
#include <cstdint>
#include <string>

#include "core/coty.h"
#include "search/search_link.h"

// The framework objects a searcher reports to and asks (none owned by it).
struct TSearchLinks {
  TSearchAnalysisInfo* AnalysisInfo = nullptr;
  TSearchOutput* Output = nullptr;
  TSearchOptions* Options = nullptr;
  TSearchRootMoves* RootMoves = nullptr;
  TSearchStopManager* StopManager = nullptr;
};

class TSearcher {
 public:
  virtual ~TSearcher() = default;

  // The objects of the searches to come.
  virtual void Connect(const TSearchLinks& links) = 0;
  // The position to search, the game record that led to it (its head the last move played) and
  // the plies that may still be played from it before the fifty-move rule draws. The searcher
  // keeps copies: the engine's game may change while it searches.
  virtual void SetGame(const Tpozice& pozice, PJednoPartie partie, std::int64_t movesToDraw) = 0;
  // Searches the position and reports the move to play.
  virtual void DejTah() = 0;
  // The current line, safe to call from any thread.
  virtual std::string CurrentLine() const = 0;
};
