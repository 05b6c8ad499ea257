/*
 * Builds the list of features announced to a WinBoard interface and prints it. The list is filled
 * from fixed values, from a callback that tells which commands are supported, and from the option
 * table, whose entries WinBoardOptionText turns into text. Values get their final form, 0/1 or
 * quoted text, when a pair is added, so the export prints them unchanged and in the order of
 * insertion. That order is part of the protocol: done=0 has to come first and done=1 last.
 */
#include "protocols/winboard_features.h"

#include "core/generic_position.h"
#include "shell/project_info.h"
#include "support/exceptions.h"

void TWinBoardFeatures::Add(const std::string& name, bool flag) { FPairs.emplace_back(name, flag ? "1" : "0"); }

void TWinBoardFeatures::Add(const std::string& name, const std::string& text) {
  FPairs.emplace_back(name, "\"" + text + "\"");
}

void TWinBoardFeatures::ExportToEngineOutput(TEngineOutput& output) const {
  WriteBlock(output, [&] {
    for (const auto& [name, value] : FPairs) {
      output.Write("feature " + name + "=", TTextType::ccKeyword);
      // The colour type is chosen from the stored text. A flag is a bare 0 or 1, while a text
      // keeps its quotation marks, so a text consisting of the digit 1 is still written as an
      // ordinary value.
      const TTextType type = value == "0"   ? TTextType::ccFalseValue
                             : value == "1" ? TTextType::ccTrueValue
                                            : TTextType::ccValue;
      output.WriteLine(value, type);
    }
  });
}

TWinBoardFeatures CreateWinBoardFeatures(const TSupportedCommand& supported, const TArguments& options) {
  // Gives true only when every listed command is supported and stops at the first that is not.
  // With "Pause" present but "Resume" missing, the feature "pause" is announced as 0.
  auto all = [&](std::initializer_list<const char*> names) {
    for (const char* name : names)
      if (!supported(name)) return false;
    return true;
  };
  TWinBoardFeatures features;
  const TProjectInfo& info = ProjectInfo();
  // Asks the interface to keep waiting for features; the matching done=1 has to stay the last pair
  // added.
  features.Add("done", false);
  features.Add("myname", info[TProjectInfoName::piProductName] + " " + info[TProjectInfoName::piProductVersion]);
  features.Add("debug", true);
  features.Add("sigint", false);
  features.Add("sigterm", false);
  features.Add("san", false);
  features.Add("reuse", true);
  features.Add("highlight", false);
  features.Add("setboard", all({"SetBoard"}));
  features.Add("ping", all({"Ping"}));
  features.Add("memory", all({"Memory"}));
  features.Add("smp", all({"Cores"}));
  features.Add("usermove", all({"UserMove"}));
  features.Add("draw", all({"Draw"}));
  features.Add("pause", all({"Pause", "Resume"}));
  features.Add("nps", all({"Nps"}));
  features.Add("analyze", all({"Analyze", "Exit"}));
  features.Add("exclude", all({"ExcludeAll", "Exclude", "IncludeAll", "Include"}));
  features.Add("setscore", all({"SetScore"}));
  features.Add("playother", all({"PlayOther"}));
  features.Add("ics", all({"ICS"}));
  features.Add("name", all({"Name"}));
  features.Add("colors", false);
  features.Add("time", all({"Time", "OTim"}));
  // The chess core plays orthodox chess whatever the registry holds, and Chess960 when the engine
  // has the switch for it; an empty list would tell XBoard that the engine plays nothing, and
  // XBoard refuses such an engine as a second player.
  const std::string variants = GameVariants().ToWinBoardString();
  const std::string chess = options.FindByString(Chess960OptionName) ? "normal,fischerandom" : "normal";
  // A non-empty registry list is sent as it stands; the text built from the Chess960 switch is
  // only the fallback for an empty one.
  features.Add("variants", variants.empty() ? chess : variants);
  // XBoard switches Chess960 by its variant, so the engine's switch is not offered beside it.
  for (std::size_t index = 0; index < options.GetDefinedCount(); ++index)
    if (TCustomArgument* option = options.Get(index); option->GetShortcut() != Chess960OptionName)
      features.Add("option", WinBoardOptionText(*option));
  features.Add("done", true);
  return features;
}

std::string WinBoardOptionText(TCustomArgument& option) {
  const std::string name = option.GetShortcut() + " -";
  // The first cast that succeeds decides the kind, so a class derived from another one tested here
  // must be tested before its base.
  if (auto* switchOption = dynamic_cast<TSwitchArgument*>(&option))
    return name + "check " + (switchOption->GetDefaultValue() ? "1" : "0");
  if (auto* interval = dynamic_cast<TNumericalIntervalArgument*>(&option))
    return name + "spin " + std::to_string(interval->GetDefaultValue()) + " " +
           std::to_string(interval->GetNumericalInterval().GetMinimalValue()) + " " +
           std::to_string(interval->GetNumericalInterval().GetMaximalValue());
  if (auto* directory = dynamic_cast<TDirectoryArgument*>(&option))
    return name + "path " + directory->GetDefaultValue();
  if (auto* file = dynamic_cast<TFileNameArgument*>(&option)) return name + "file " + file->GetDefaultValue();
  if (auto* text = dynamic_cast<TStringArgument*>(&option)) return name + "string " + text->GetDefaultValue();
  if (dynamic_cast<TButtonArgument*>(&option) != nullptr) return name + "button";
  if (auto* combo = dynamic_cast<TComboArgument*>(&option)) {
    // The choices as XBoard reads them: separated by " /// ", the default marked with "*".
    std::string captions;
    // For captions A, B and C with default index 1 the result is "A /// *B /// C". An index
    // outside the list marks no caption.
    const std::vector<std::string> all = combo->GetCaptions();
    for (std::size_t index = 0; index < all.size(); ++index) {
      if (index > 0) captions += " /// ";
      if (static_cast<std::ptrdiff_t>(index) == combo->GetDefaultValue()) captions += "*";
      captions += all[index];
    }
    return name + "combo " + captions;
  }
  // Nothing in CreateWinBoardFeatures catches this, so one option of an unknown kind means that no
  // list is returned at all.
  throw ENotImplemented("Argument.");
}
