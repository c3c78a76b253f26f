// The commands of twainhost beyond identity and triplet, each in its own file.
#pragma once

#include <string>
#include <vector>

#include "host.h"

// cap get|current|default|set|reset NAME [VALUE ...]
int CmdCap(TwainHost& host, const std::vector<std::string>& args);
// scan --xfer memory|native|file --out FILE.bmp [--cap NAME=VALUE ...] [--frame L,T,R,B] [--pages N]
//      [--cancel-after N] [--ui [--script FILE]]
int CmdScan(TwainHost& host, const std::vector<std::string>& args);
