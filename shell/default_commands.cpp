/*
 * Implements the built-in console commands and the table that registers them. Most commands do
 * their work in ExecuteNoParam and either leave a text in FResponse or act on ApplicationInstance,
 * which may be null; help takes a parameter and writes a command's details straight to the
 * console. Exit, quit and restart share one ending, the call to Terminate. The show-file commands
 * exist only for files found while the table is being built.
 */
#include "shell/default_commands.h"

#include "platform/files.h"
#include "platform/process.h"
#include "shell/application.h"
#include "shell/console.h"
#include "shell/console_theme.h"
#include "shell/output_info.h"
#include "shell/project_info.h"
#include "shell/statistics.h"
#include "shell/system_info.h"

THelpCommand::THelpCommand(TCommands* commands) : TCustomCommand("THelpCommand"), FCommands(commands) {
  SetDescription(
      "Displays name, parameters and description of all commands or the specific command. Grayed commands are "
      "disabled.");
  // This runs during construction, so the hint reaches the console only if CommonOutput was set
  // before the command table is created; otherwise it is only logged.
  CommonInfo("Enter 'help' for list of all commands.");
}

void THelpCommand::Execute(const std::string& parameters) {
  TCustomCommand::Execute(parameters);
  if (parameters.empty()) {
    FCommands->WriteToCommonOutput();
    return;
  }
  TCustomCommand* command = FCommands->FindByString(parameters);
  // An unknown name is reported by exception, before any part of the description is printed.
  if (command == nullptr) throw EParseError({"Valid command"}, parameters);
  // The details below go directly to the console, so the response is left empty.
  FResponse.clear();
  if (!command->SyntaxOrFallback().empty()) {
    TConsole::Write("Name and parameters: ", ConsoleTheme().GetColorForMessageLevel(TMessageLevel::mlInformation));
    TConsole::Write(command->GetShortcutAndSyntax() + "\n");
  }
  if (!command->Description().empty()) TConsole::Write(command->Description() + "\n");
  if (command->IsUnsupported()) TConsole::Write("Command is not supported.\n", ccGray);
  if (!command->Enabled()) TConsole::Write("Command is currently disabled.\n", ccGray);
}

TExitCommand::TExitCommand(const std::string& className) : TSimpleCommand(className) {
  SetDescription("Terminate application.");
}

// Quit inherits this body and restart calls it last. Without an application the command does
// nothing.
void TExitCommand::ExecuteNoParam() {
  if (ApplicationInstance != nullptr) ApplicationInstance->Terminate();
}

// The base constructor has already set the exit description; this call replaces it.
TRestartCommand::TRestartCommand() : TExitCommand("TRestartCommand") { SetDescription("Restart application."); }

// The new run executes the startup file again, so a restart from there would never end: it is
// refused, and the rest of the file and standard input run as usual.
void TRestartCommand::ExecuteNoParam() {
  if (ApplicationInstance != nullptr && ApplicationInstance->RunningStartupCommands())
    throw EInvalidOperation(
        "Refused in the startup file: every start runs that file again, so the program would restart for ever.");
  // The flag is set before Terminate is called, so it is already in place when closing begins. A
  // refused restart throws above and leaves the flag as it was.
  if (ApplicationInstance != nullptr) ApplicationInstance->SetRestartAfterClose(true);
  TExitCommand::ExecuteNoParam();
}

TAboutCommand::TAboutCommand() : TSimpleCommand("TAboutCommand") { SetDescription("Display about information."); }

void TAboutCommand::ExecuteNoParam() {
  std::string text;
  // Casting the index works only while the TProjectInfoName values run from 0 without gaps up to
  // ProjectInfoNameCount. Entries with an empty value are skipped; the others give one
  // "name=value" line each.
  for (int index = 0; index < ProjectInfoNameCount; ++index) {
    auto name = static_cast<TProjectInfoName>(index);
    const std::string& value = ProjectInfo()[name];
    if (!value.empty()) text += TProjectInfo::DisplayName(name) + "=" + value + "\n";
  }
  FResponse = text;
}

TStateCommand::TStateCommand() : TSimpleCommand("TStateCommand") { SetDescription("Display application state."); }

void TStateCommand::ExecuteNoParam() {
  // Either the application or its statistics may be null; both cases give an empty response.
  TApplicationStatistics* statistics = ApplicationInstance != nullptr ? ApplicationInstance->Statistics() : nullptr;
  FResponse = statistics != nullptr ? StateResponse(*statistics) : std::string();
}

TSystemInfoCommand::TSystemInfoCommand() : TSimpleCommand("TSystemInfoCommand") {
  SetDescription("Display system informations.");
}

void TSystemInfoCommand::ExecuteNoParam() { FResponse = SystemInfoResponse(); }

TShowFileCommand::TShowFileCommand(const std::string& shortcut, const std::string& description,
                                   const std::string& fileName)
    : TSimpleCommand("TShowFileCommand"), FFileName(fileName) {
  // The instances share one class name, so the shortcut passed in is what tells them apart.
  SetShortcut(shortcut);
  SetDescription(description);
}

void TShowFileCommand::ExecuteNoParam() {
  std::string error;
  // The call fills in the error text on failure, and that text becomes the exception's message.
  if (!platform::OpenWithAssociatedApplication(FFileName, error)) throw EInOutError(error);
}

TDefaultCommands::TDefaultCommands(const TShowFileTargets& targets) {
  // Help keeps a pointer to this table and looks commands up only when executed, so it also finds
  // those added after it. The pointer must not outlive the table.
  Add(std::make_unique<THelpCommand>(this));
  Add(std::make_unique<TExitCommand>());
  Add(std::make_unique<TQuitCommand>());
  Add(std::make_unique<TRestartCommand>());
  Add(std::make_unique<TAboutCommand>());
  Add(std::make_unique<TStateCommand>());
  Add(std::make_unique<TSystemInfoCommand>());
  auto addShowFile = [this](const std::string& shortcut, const std::string& description, const std::string& file) {
    // Existence is checked once, here: a log file created later gets no ShowLog command in this
    // table. A file deleted later keeps its command, which then depends on what the platform call
    // reports.
    if (!file.empty() && platform::FileExists(file))
      Add(std::make_unique<TShowFileCommand>(shortcut, description, file));
  };
  addShowFile("ShowLog", "Show log file.", targets.LogFile);
  addShowFile("ShowIni", "Show main configuration file.", targets.MainConfigurationFile);
  addShowFile("ShowLocalIni", "Show local configuration file.", targets.LocalConfigurationFile);
}
