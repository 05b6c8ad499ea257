// TMyslitel::BookMoves: the opening-book side of the searcher, kept apart from the search.
#include <filesystem>
#include <memory>
#include <string>

#include "core/rutiny.h"
#include "platform/files.h"
#include "search/knihovna.h"
#include "search/myslitel.h"

void TMyslitel::BookMoves() {
  // 1. The book is created and loaded on the first call only. A GUI may start the program from
  // any folder, so the file is looked for beside the program and in the installed data folder too
  // (QUORLIN_DATA_FROM_PROGRAM, from the build, leads there from the program's folder).
  if (!FKnihovna) {
    FKnihovna = std::make_unique<TKnihovna>();
    const std::filesystem::path slozkaProgramu = std::filesystem::path(platform::ExecutablePath()).parent_path();
    const std::string datovaSlozka =
        slozkaProgramu.empty() ? "" : (slozkaProgramu / QUORLIN_DATA_FROM_PROGRAM).lexically_normal().string();
    FKnihovna->otevri(
        NajdiKnihu(FOptions->SearchBookFile(), platform::CurrentFolder(), slozkaProgramu.string(), datovaSlozka));
    if (Debug())
      FEngineOutput->TellGUIDebug("Book nodes: " + std::to_string(FKnihovna->NodeCount()) +
                                  "; Book depth: " + std::to_string(FKnihovna->HloubkaStromu()));
  }

  // 2. The moves of the position and the variant's name; a move the position does not allow
  // (a damaged or foreign book) is dropped, and so is one the root-move filter rejects. With no
  // move left the search decides.
  TTahy tahy;
  std::string nazev;
  FKnihovna->DejTahy(FPozice, tahy, nazev);
  PonechPlatneTahy(FPozice, tahy);
  if (FRootMoves != nullptr) {
    int ponechano = 0;
    for (int i = 1; i <= tahy.poctah; ++i)
      if (FRootMoves->AcceptMove(TahNaText(tahy.t[i]))) tahy.t[++ponechano] = tahy.t[i];
    tahy.poctah = static_cast<std::uint8_t>(ponechano);
  }
  if (!nazev.empty()) FEngineOutput->TellGUIInfo("Book variant: " + nazev);

  // 3. Every move as an analysis of its own; the last one reported is played.
  for (int i = 1; i <= tahy.poctah; ++i) ReportAnalysis(tahy.t[i], {}, 0, TScoreBound::sbExact);
}
