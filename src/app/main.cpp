// The process entry: everything happens in the run routine. Command-line
// arguments are ignored.
#include "lib/run.h"

int main() {
  velmora::run();
  return velmora::kNormalExitCode;
}
