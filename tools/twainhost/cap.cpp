#include <cstdio>

#include "commands.h"

int CmdCap(TwainHost&, const std::vector<std::string>&) {
  fprintf(stderr, "twainhost: cap is not available in this build\n");
  return 2;
}
