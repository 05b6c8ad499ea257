/*
 * Turns the raw version texts of a build into the values the program shows. The constructor edits
 * its own array in place: it unifies version separators, fills in missing names, then adds the
 * build marks to the product version. ProjectInfo builds one shared instance on first use, which
 * callers can only read. DisplayName works apart from these values, deriving a label from the
 * enumerator's spelling.
 */
#include "shell/project_info.h"

#include "platform/files.h"
#include "platform/process.h"
#include "project_info_data.h"

namespace {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement is never scanned again. `from`
  // must not be empty, or the loop would not end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

TProjectInfo::TProjectInfo(std::array<std::string, ProjectInfoNameCount> rawValues, TBuildFlags flags,
                           const std::string& programFileName)
    : FValues(std::move(rawValues)) {
  auto value = [this](TProjectInfoName name) -> std::string& { return FValues[static_cast<int>(name)]; };
  std::string& productVersion = value(TProjectInfoName::piProductVersion);
  std::string& fileVersion = value(TProjectInfoName::piFileVersion);
  productVersion = ReplaceAll(productVersion, ", ", ".");
  // Must run before the trimming and the suffix below, so the file version takes the full number
  // without build marks: "1, 2, 0, 0" with file version "57" gives "1.2.0.0.57".
  if (fileVersion.find('.') == std::string::npos && productVersion.find('.') != std::string::npos)
    fileVersion = productVersion + "." + fileVersion;
  if (value(TProjectInfoName::piInternalName).empty()) {
    // Without a slash, find_last_of returns npos and adding 1 wraps to 0, keeping the whole name.
    std::string baseName = programFileName.substr(programFileName.find_last_of('/') + 1);
    baseName = baseName.substr(0, baseName.find_last_of('.'));
    value(TProjectInfoName::piInternalName) = baseName.empty() ? "Unknown" : baseName;
  }
  if (value(TProjectInfoName::piCompanyName).empty()) value(TProjectInfoName::piCompanyName) = "Unknown";
  while (!productVersion.empty() &&
         (productVersion.back() == ',' || productVersion.back() == '.' || productVersion.back() == '0'))
    productVersion.pop_back();
  std::string suffix;
  // The combined case comes first, since either single test would also match it.
  if (flags.preRelease && flags.specialBuild)
    suffix = "pre-α";
  else if (flags.preRelease)
    suffix = "α";
  else if (flags.specialBuild)
    suffix = "β";
  if (flags.patched) suffix += " patched";
  if (flags.privateBuild) suffix += " private";
  if (flags.debug) suffix += " debug";
  // With preRelease and debug set, "1.2" becomes "1.2α debug x64".
  productVersion += suffix + " x64";
}

std::string TProjectInfo::DisplayName(TProjectInfoName name) {
  // Indexed by the enumerator's value, so the order must follow TProjectInfoName.
  static const char* const names[ProjectInfoNameCount] = {"piFileVersion",
                                                          "piFileDescription",
                                                          "piLegalCopyright",
                                                          "piCompanyName",
                                                          "piInternalName",
                                                          "piLegalTrademarks",
                                                          "piOriginalFilename",
                                                          "piProductName",
                                                          "piProductVersion",
                                                          "piAuthor",
                                                          "piEMail",
                                                          "piRelease",
                                                          "piWeb"};
  std::string raw = std::string(names[static_cast<int>(name)]).substr(2);
  std::string words;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '_') {
      words += ' ';
      continue;
    }
    // A capital also starts a word after another capital if a lower-case letter follows: in
    // "EMail" the M follows E and precedes a, giving "E Mail".
    if (i > 0 && IsUpper(c) &&
        (IsLower(raw[i - 1]) || (IsUpper(raw[i - 1]) && i + 1 < raw.size() && IsLower(raw[i + 1]))))
      words += ' ';
    words += c;
  }
  return words;
}

const TProjectInfo& ProjectInfo() {
  // The texts are matched to TProjectInfoName by position alone. Only the debug mark is passed;
  // the others keep their false defaults.
  static const TProjectInfo info(
      {QUORLIN_FILE_VERSION, QUORLIN_DESCRIPTION, QUORLIN_COPYRIGHT, QUORLIN_COMPANY_NAME, QUORLIN_INTERNAL_NAME, "",
       "quorlin", QUORLIN_PRODUCT_NAME, QUORLIN_PRODUCT_VERSION, QUORLIN_AUTHOR, "", "", QUORLIN_WEB},
      TBuildFlags{QUORLIN_DEBUG_BUILD != 0}, platform::ExecutablePath());
  return info;
}
