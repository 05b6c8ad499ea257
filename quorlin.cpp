// Program entry: creates the console application, lets it initialise, gives it the engine, runs
// it and tears both down (the engine first).
#include <memory>

#include "engine/quorlin_engine.h"
#include "platform/process.h"
#include "protocols/console_engine.h"

int main(int argc, char** argv) {
  // First of all: a console signal from now on waits for the handler instead of killing us, and
  // closed standard descriptors are filled before anything opens a file.
  platform::InitializeProcess();
  platform::SetCommandLine(argc, argv);
  {
    TConsoleEngine application;
    application.Construct();
    if (application.Initialized()) {
      auto engine = std::make_unique<TQuorlinEngine>();
      engine->Initialize();
      engine->SetStartPos();
      engine->SetIsReady(true);
      application.AssignInternalEngine(engine.get());
      application.Run();
      // A search still running, or an infinite one holding its move, reports its best move, and
      // its thread ends, before the engine goes.
      application.AssignInternalEngine(nullptr);
      engine->StopForExit();
      engine.reset();
    }
    application.Destruct();
  }
  return ExitCode.load();
}
