// Program entry: creates the console application, lets it initialise, runs it and tears it down.
#include "platform/process.h"
#include "protocols/console_engine.h"

int main(int argc, char** argv) {
  platform::SetCommandLine(argc, argv);
  {
    TConsoleEngine application;
    application.Construct();
    if (application.Initialized()) application.Run();
    application.Destruct();
  }
  return ExitCode.load();
}
