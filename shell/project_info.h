// The program's project information (product name, version, company …), generated at configure
// time in place of a version resource.
#pragma once
#include <array>
#include <string>

enum class TProjectInfoName {
  piFileVersion,
  piFileDescription,
  piLegalCopyright,
  piCompanyName,
  piInternalName,
  piLegalTrademarks,
  piOriginalFilename,
  piProductName,
  piProductVersion,
  piAuthor,
  piEMail,
  piRelease,
  piWeb
};
constexpr int ProjectInfoNameCount = 13;

// The build marks of the version block.
struct TBuildFlags {
  bool debug = false, preRelease = false, patched = false, privateBuild = false, specialBuild = false;
};

class TProjectInfo {
 public:
  // The raw texts and marks, as a version resource would hold them; Normalize applies the rules
  // for missing names, the file version and the product version's build suffix.
  TProjectInfo(std::array<std::string, ProjectInfoNameCount> rawValues, TBuildFlags flags,
               const std::string& programFileName);
  const std::string& operator[](TProjectInfoName name) const { return FValues[static_cast<int>(name)]; }
  // "File Version", "E Mail" …: the enumeration name without "pi", split into words.
  static std::string DisplayName(TProjectInfoName name);

 private:
  std::array<std::string, ProjectInfoNameCount> FValues;
};

// The one instance, made on first use from this build's information.
const TProjectInfo& ProjectInfo();
