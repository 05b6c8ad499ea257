// Program entry: creates the console application, attaches the engine and runs it.
#include <cstdlib>

#include "platform/process.h"

int main(int argc, char** argv) {
  platform::SetCommandLine(argc, argv);
  return EXIT_SUCCESS;
}
