/*
 * Checks how TProjectInfo turns raw version strings, build flags and a program path into the texts
 * it returns. Raw prepares the array of raw values, and the tests read the results back by
 * TProjectInfoName.
 */
#include "shell/project_info.h"

#include <gtest/gtest.h>

namespace {

// Values without a parameter here stay empty strings. Both versions are strings and the file
// version comes first, so swapped arguments would still compile.
std::array<std::string, ProjectInfoNameCount> Raw(const std::string& fileVersion, const std::string& productVersion,
                                                  const std::string& internalName = "Quorlin",
                                                  const std::string& companyName = "Quorlin") {
  std::array<std::string, ProjectInfoNameCount> values{};
  values[static_cast<int>(TProjectInfoName::piFileVersion)] = fileVersion;
  values[static_cast<int>(TProjectInfoName::piProductVersion)] = productVersion;
  values[static_cast<int>(TProjectInfoName::piInternalName)] = internalName;
  values[static_cast<int>(TProjectInfoName::piCompanyName)] = companyName;
  return values;
}

TEST(ProjectInfo, ProductVersionLosesTrailingZerosAndGetsBuildMarks) {
  struct Case {
    std::string raw;
    TBuildFlags flags;
    std::string expected;
  };
  // Flags are given by position: the first adds "debug", the second alone gives α, the fifth alone
  // β, and all five give "pre-α" without β. Commas in a version count as dots, so "1, 2, 0, 0"
  // ends up as "1.2".
  const Case cases[] = {
      {"0.1.0", {}, "0.1 x64"},
      {"1, 2, 0, 0", {}, "1.2 x64"},
      {"1.10", {}, "1.1 x64"},  // every trailing "0" goes, as the version resource rule has it
      {"2.0", {true}, "2 debug x64"},
      {"3.1", {false, true}, "3.1α x64"},
      {"3.1", {false, false, false, false, true}, "3.1β x64"},
      {"3.1", {true, true, true, true, true}, "3.1pre-α patched private debug x64"},
  };
  for (const auto& [raw, flags, expected] : cases) {
    TProjectInfo info(Raw("1.0.0.0", raw), flags, "/usr/bin/quorlin");
    EXPECT_EQ(info[TProjectInfoName::piProductVersion], expected) << raw;
  }
}

TEST(ProjectInfo, MissingNamesAndFileVersion) {
  // The lone file version "7" is joined to the product version "1.2". The missing internal name is
  // taken from the last part of the path, without its extension.
  TProjectInfo info(Raw("7", "1.2", "", ""), {}, "/opt/engines/quorlin.bin");
  EXPECT_EQ(info[TProjectInfoName::piFileVersion], "1.2.7");
  EXPECT_EQ(info[TProjectInfoName::piInternalName], "quorlin");
  EXPECT_EQ(info[TProjectInfoName::piCompanyName], "Unknown");
  EXPECT_EQ(TProjectInfo(Raw("1.0", "1", ""), {}, "")[TProjectInfoName::piInternalName], "Unknown");
}

// The text is the enumerator's name without "pi" and with a space before each later capital, so
// EMail becomes two words while Filename stays one.
TEST(ProjectInfo, DisplayNamesSplitIntoWords) {
  const std::pair<TProjectInfoName, const char*> cases[] = {{TProjectInfoName::piFileVersion, "File Version"},
                                                            {TProjectInfoName::piLegalCopyright, "Legal Copyright"},
                                                            {TProjectInfoName::piOriginalFilename, "Original Filename"},
                                                            {TProjectInfoName::piEMail, "E Mail"},
                                                            {TProjectInfoName::piWeb, "Web"}};
  for (const auto& [name, text] : cases) EXPECT_EQ(TProjectInfo::DisplayName(name), text);
}

}  // namespace
