#include <cstdio>

#include "commands.h"

int CmdScan(TwainHost&, const std::vector<std::string>&) {
  fprintf(stderr, "twainhost: scan is not available in this build\n");
  return 2;
}
