// Application modules: optional parts that load after the arguments and unload at the end.
// This program registers none, but the manager keeps the load rules for those that may come.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class TStartupType : std::uint8_t { stDisabled, stOptional, stRequired };

class TApplicationModule {
 public:
  virtual ~TApplicationModule() = default;
  virtual std::string Name() const = 0;
  virtual TStartupType StartupType() const { return TStartupType::stOptional; }
  virtual void Load() = 0;
  virtual void Unload() = 0;
  bool Loaded() const noexcept { return FLoaded; }

 private:
  friend class TApplicationModuleManager;
  bool FLoaded = false;
  std::uint64_t FLoadTime = 0;
  std::uint64_t FUnloadTime = 0;
};

class TApplicationModuleManager {
 public:
  void Add(std::unique_ptr<TApplicationModule> module) { FModules.push_back(std::move(module)); }
  // Loads in order, skipping disabled ones; a failing required module's exception propagates.
  void Load();
  // Unloads in order; returns true when every unload succeeded.
  bool Unload();
  std::size_t Count() const noexcept { return FModules.size(); }
  std::uint64_t LoadTime() const noexcept { return FLoadTime; }
  std::uint64_t UnloadTime() const noexcept { return FUnloadTime; }

 private:
  std::vector<std::unique_ptr<TApplicationModule>> FModules;
  std::uint64_t FLoadTime = 0;
  std::uint64_t FUnloadTime = 0;
};

// The translation dictionary: only its list of available languages, read from
// Languages/Codes.csv beside the program when that file exists. No text is translated.
class TDictionary {
 public:
  struct TLanguage {
    std::string Code;
    std::string Title;
  };
  explicit TDictionary(const std::string& programFolder);
  const std::vector<TLanguage>& Languages() const noexcept { return FLanguages; }

 private:
  std::vector<TLanguage> FLanguages;
};
