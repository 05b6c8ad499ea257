/*
 * Runs the modules' loading and unloading in registration order with timing, and reads the
 * language list from a simple CSV file. FLoaded links the two passes: Unload visits only modules
 * whose Load succeeded.
 */
#include "shell/modules.h"

#include <fstream>

#include "support/file_statistics.h"
#include "support/main_timer.h"

void TApplicationModuleManager::Load() {
  FLoadTime = 0;
  for (auto& module : FModules) {
    if (module->StartupType() == TStartupType::stDisabled) continue;
    std::uint64_t start = MainTimer().GetValue();
    try {
      module->Load();
      module->FLoaded = true;
    } catch (...) {
      module->FLoaded = false;
      // Rethrowing ends the pass: earlier modules stay loaded, later ones are not tried.
      if (module->StartupType() == TStartupType::stRequired) throw;
    }
    module->FLoadTime = MainTimer().IntervalFrom(start);
    FLoadTime += module->FLoadTime;
  }
}

bool TApplicationModuleManager::Unload() {
  bool allUnloaded = true;
  FUnloadTime = 0;
  for (auto& module : FModules) {
    if (!module->FLoaded) continue;
    std::uint64_t start = MainTimer().GetValue();
    try {
      module->Unload();
      module->FLoaded = false;
    } catch (...) {
      // FLoaded stays true, so a later Unload tries this module again; the remaining modules are
      // still unloaded now.
      allUnloaded = false;
    }
    module->FUnloadTime = MainTimer().IntervalFrom(start);
    FUnloadTime += module->FUnloadTime;
  }
  return allUnloaded;
}

TDictionary::TDictionary(const std::string& programFolder) {
  std::ifstream file(programFolder + "Languages/Codes.csv");
  if (!file) return;
  std::string line;
  int codeColumn = -1, titleColumn = -1;
  bool header = true;
  while (std::getline(file, line)) {
    // The added 1 counts the line feed that getline removed.
    GlobalFileStatistics.CountRead(line.size() + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
      // Splits at every comma, without quoting rules; "de," gives "de" and an empty cell.
      std::size_t end = line.find(',', start);
      cells.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    if (header) {
      for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] == "Code") codeColumn = static_cast<int>(i);
        if (cells[i] == "Title") titleColumn = static_cast<int>(i);
      }
      header = false;
      // Without a Code column the list stays empty.
      if (codeColumn < 0) return;
      continue;
    }
    if (codeColumn >= static_cast<int>(cells.size()) || cells[codeColumn].empty()) continue;
    std::string title = titleColumn >= 0 && titleColumn < static_cast<int>(cells.size()) ? cells[titleColumn] : "";
    // A missing or empty title falls back to the code, so "de," is listed as "de".
    FLanguages.push_back({cells[codeColumn], title.empty() ? cells[codeColumn] : title});
  }
}
