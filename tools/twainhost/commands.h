// The commands of twainhost beyond identity and triplet, each in its own file.
#pragma once

#include <string>
#include <vector>

#include "host.h"

// cap get|current|default|set|reset NAME [VALUE ...]
int CmdCap(TwainHost& host, const std::vector<std::string>& args);
// scan --xfer memory --out FILE.bmp [--cap NAME=VALUE ...] [--cancel-after N]
int CmdScan(TwainHost& host, const std::vector<std::string>& args);
