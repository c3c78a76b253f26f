// twainhost: a scriptable TWAIN application for one data source.
//
//   twainhost [--root DIR] --source FILE [--app NAME] COMMAND ...
//
// The root comes from --root or WINHOST_ROOT. FILE is the source's Windows
// path in the root ("C:\WINDOWS\TWAIN_32\Zentro32\Zentro32.ds") or a
// Linux path to the file ("/usr/local/lib/twain/zentro/Zentro32.ds", "./x.ds"),
// by the tools' one rule for paths (cli.h).
// `identity` prints the source's identity, one "name: value" a line.
// `triplet` sends each request in turn with a zeroed record of its kind
// (MSG_OPENDS with the identity the manager assigns) and prints its return
// code and, after a failure, the condition code that DAT_STATUS reports;
// notices the source sends through DSM_Entry are printed as they are
// delivered. `cap` and `scan` are described in their own files and in --help.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "host.h"
#include "names.h"
#include "winhost/host.h"

namespace {

const char kHelp[] =
    "usage: twainhost [--root DIR] [--display] --source FILE [--app NAME] COMMAND ...\n"
    "\n"
    "A TWAIN application with its own source manager, for one data source.\n"
    "  --root DIR     the machine root (default: WINHOST_ROOT)\n"
    "  --source FILE  the data source: a Windows path in the root, or a Linux path on the host\n"
    "  --app NAME     the application's product name (default twainhost)\n"
    "  --display      show the source's windows on the desktop (as WINHOST_DISPLAY=1)\n"
    "\n"
    "commands:\n"
    "  identity                                 print the source's identity\n"
    "  triplet DG DAT MSG [DG DAT MSG ...]      send each request with a zeroed record\n"
    "  cap get|getcurrent|getdefault|reset|querysupport NAME\n"
    "  cap set NAME VALUE                       set a one value\n"
    "  cap set NAME enum CURRENTINDEX VALUE...  set an enumeration\n"
    "  cap set NAME range MIN MAX STEP DEFAULT CURRENT\n"
    "  cap set NAME array VALUE...              set an array\n"
    "  scan --xfer memory|native|file --out FILE.bmp [options]\n"
    "       --cap NAME=VALUE         set a capability first (adjusted values are reported)\n"
    "       --frame L,T,R,B          the scan frame in inches (DAT_IMAGELAYOUT)\n"
    "       --pages N                scan N pages from the document feeder\n"
    "       --cancel-after N         end a memory transfer after N strips\n"
    "       --ui                     enable the source with its user interface\n"
    "       --script FILE            user actions for the interface, run when it waits (with --ui)\n"
    "\n"
    "Paths: a Windows path (C:\\scan.bmp, one with a drive or a backslash) names a file in the\n"
    "machine root; any other path a file on the host. A file transfer's --out, which the source\n"
    "writes itself, must lie in the root: a Windows path, or a host path below the root.\n"
    "\n"
    "A script (--script FILE) holds one action a line, run one at a time while the window waits;\n"
    "'#' starts a comment:\n"
    "  click ID|NAME        click the middle of a visible control, by its id or its caption\n"
    "                       (click 9002, click Scan; Gamma, Shadow and Highlight name the edit fields)\n"
    "  tab CAPTION|INDEX    choose a tab of the visible tab control (tab Image Quality, tab 1; from 0)\n"
    "  menu ID              choose a menu command (on the menu bar, else in the next popup menu)\n"
    "  type TEXT            type the text into the control with the focus\n"
    "  key [Ctrl+][Alt+][Shift+]NAME\n"
    "                       press a key: a letter, a digit, F1-F12, Enter, Esc, Tab, Space, Back,\n"
    "                       Delete, Insert, Home, End, PgUp, PgDn, Left, Right, Up, Down\n"
    "  wait MS              let MS milliseconds pass on the clock\n"
    "  close                close the active window\n"
    "When the script has run out and the window still waits, the scan fails after ten seconds.\n"
    "Without the display the interface runs on the virtual clock: waits take no real time.\n"
    "The scanning window's control ids and menu commands are listed in tools/twainhost/README.md.\n"
    "\n"
    "Environment: WINHOST_ROOT (the machine root), WINHOST_DISPLAY=1 (show the window on the\n"
    "desktop and take its mouse and keyboard; a script then runs and the person carries on),\n"
    "WINHOST_TRACE=1 (the layer's event log, the sources' debug output among it, on stderr).\n";

// A command line that cannot be run: one line saying why, exit 2.
int Misuse(const std::string& why) {
  // Exit code 2 marks a command line that cannot be run, while 1 marks a run that failed.
  fprintf(stderr, "twainhost: %s (twainhost --help lists the commands)\n", cli::Printable(why).c_str());
  return 2;
}

// Arguments a command cannot take: which, and the command's usage line.
int BadArguments(const std::string& why, const char* usage) {
  fprintf(stderr, "twainhost: %s (usage: twainhost [--root DIR] --source FILE %s)\n", cli::Printable(why).c_str(),
          usage);
  return 2;
}

// TwainName gives "" for a code it does not know, so such a notice prints with an empty name.
void PrintNotice(const TwainNotice& n) { printf("notice: %s\n", TwainName("MSG_", n.msg)); }

int CmdIdentity(TwainHost& host, const std::vector<std::string>& args) {
  // Any argument is refused, and only the first is named in the message.
  if (!args.empty()) return BadArguments("identity takes no arguments, not " + args.front(), "identity");
  TW_IDENTITY id{};
  const TW_UINT16 rc = host.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id);
  if (rc != TWRC_SUCCESS) {
    printf("rc: %u %s\n", rc, TwainName("TWRC_", rc));
    return 1;
  }
  printf("Id: %u\n", id.Id);
  printf("Version.MajorNum: %u\n", id.Version.MajorNum);
  printf("Version.MinorNum: %u\n", id.Version.MinorNum);
  printf("Version.Language: %u\n", id.Version.Language);
  printf("Version.Country: %u\n", id.Version.Country);
  // %.33s prints at most 33 characters, so a field the source left without a terminating zero is
  // not read past that.
  printf("Version.Info: %.33s\n", id.Version.Info);
  printf("ProtocolMajor: %u\n", id.ProtocolMajor);
  printf("ProtocolMinor: %u\n", id.ProtocolMinor);
  printf("SupportedGroups: %u\n", id.SupportedGroups);
  printf("Manufacturer: %.33s\n", id.Manufacturer);
  printf("ProductFamily: %.33s\n", id.ProductFamily);
  printf("ProductName: %.33s\n", id.ProductName);
  char name[64] = "";
  // DataSourceName returns -1 when the source has no GetDataSourceName export, and the line is
  // then left out.
  if (host.DataSourceName(name) >= 0) printf("DataSourceName: %.20s\n", name);
  return 0;
}

// A record big enough for any request of the standard, zeroed.
union AnyRecord {
  // A union sized by its largest member, so whatever the triplet names, the source writes into
  // memory it owns.
  TW_IDENTITY identity;
  TW_CAPABILITY capability;
  TW_STATUS status;
  TW_USERINTERFACE ui;
  TW_PENDINGXFERS pending;
  TW_SETUPMEMXFER setupMem;
  TW_SETUPFILEXFER setupFile;
  TW_IMAGEINFO info;
  TW_IMAGELAYOUT layout;
  TW_IMAGEMEMXFER memXfer;
  TW_PALETTE8 palette;
  TW_EVENT event;
  TW_HANDLE handle;
  TW_UINT32 xferGroup;
};

int CmdTriplet(TwainHost& host, const std::vector<std::string>& args) {
  // Requires a positive multiple of three; for example, 4 arguments gives "not 4 arguments" and 1
  // gives "not 1 argument".
  if (args.empty() || args.size() % 3 != 0)
    return BadArguments("triplet takes DG DAT MSG in threes, not " + std::to_string(args.size()) + " argument" +
                            (args.size() == 1 ? "" : "s"),
                        "triplet DG DAT MSG [DG DAT MSG ...]");
  int status = 0;
  for (size_t i = 0; i < args.size(); i += 3) {
    uint32_t dg, dat, msg;
    // Names or numbers are accepted; DG stays 32 bits, but DAT and MSG must fit the 16 bits that
    // Call takes. A bad triplet ends the command with 2, even after earlier triplets have already
    // run.
    if (!ParseTwainValue(args[i], "DG_", &dg) || !ParseTwainValue(args[i + 1], "DAT_", &dat) ||
        !ParseTwainValue(args[i + 2], "MSG_", &msg) || dat > 0xffff || msg > 0xffff) {
      return BadArguments("bad triplet " + args[i] + " " + args[i + 1] + " " + args[i + 2] +
                              " (names such as DG_CONTROL DAT_IDENTITY MSG_GET, or numbers)",
                          "triplet DG DAT MSG [DG DAT MSG ...]");
    }
    TW_UINT16 rc;
    // Opening and closing go through the host, so MSG_OPENDS gets the identity the manager assigns
    // and MSG_CLOSEDS gets that same identity back, not a zeroed record.
    if (dg == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_OPENDS) {
      rc = host.OpenSource();
    } else if (dg == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_CLOSEDS) {
      rc = host.CloseSource();
    } else {
      AnyRecord record;
      // memset clears the whole union; brace initialisation would only zero its first member.
      memset(&record, 0, sizeof record);
      rc = host.Call(dg, static_cast<TW_UINT16>(dat), static_cast<TW_UINT16>(msg), &record);
    }
    printf("%s %s %s\n", args[i].c_str(), args[i + 1].c_str(), args[i + 2].c_str());
    printf("rc: %u %s\n", rc, TwainName("TWRC_", rc));
    // A failure marks the exit status 1, but the remaining triplets are still sent.
    if (rc == TWRC_FAILURE) {
      const TW_UINT16 cc = host.ConditionCode();
      printf("cc: %u %s\n", cc, TwainName("TWCC_", cc));
      status = 1;
    }
    // Notices the request caused are printed after its return code.
    host.RunEventLoop(PrintNotice);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before the parsing, which then sees the argc and argv this call leaves.
  WhDisplay_UseIfAsked(&argc, argv);  // --display: the source's windows on the desktop
  std::string root, source, app = "twainhost";
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // After the command word, everything belongs to the command, so its own options such as --xfer
    // are not taken for twainhost's.
    if (!rest.empty()) {
      rest.push_back(a);  // the command's own arguments
    } else if (a == "--help" || a == "-h") {
      fputs(kHelp, stdout);
      return 0;
    } else if (a == "--root" || a == "--source" || a == "--app") {
      if (i + 1 >= argc) return Misuse(a + " needs a value");
      (a == "--root" ? root : a == "--source" ? source : app) = argv[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return Misuse("unknown option " + a);
    } else {
      rest.push_back(a);
    }
  }
  // Help and usage errors are settled before the root is used or any source is loaded.
  if (rest.empty()) return Misuse("no command given");

  static const std::map<std::string, int (*)(TwainHost&, const std::vector<std::string>&)> kCommands = {
      {"identity", CmdIdentity},
      {"triplet", CmdTriplet},
      {"cap", CmdCap},
      {"scan", CmdScan},
  };
  const std::string command = rest.front();
  rest.erase(rest.begin());
  const auto found = kCommands.find(command);
  if (found == kCommands.end()) return Misuse("unknown command " + command);
  // An unknown command is reported before a missing --source.
  if (source.empty()) return Misuse("no data source given (--source FILE)");

  std::string error;
  // The root has to be set up before LoadSource, which maps Windows paths into it.
  if (!cli::UseRoot(root, &error)) {
    fprintf(stderr, "twainhost: %s\n", cli::Printable(error).c_str());
    return 1;
  }
  // The constructor registers the built-in TWAIN_32.dll before the source is loaded, so a source
  // that imports DSM_Entry finds it when it loads.
  TwainHost host(app);
  if (!host.LoadSource(source, &error)) {
    fprintf(stderr, "twainhost: %s\n", cli::Printable(error).c_str());
    return 1;
  }
  const int status = found->second(host, rest);
  // Output is flushed before the host goes out of scope and unloads the source.
  fflush(stdout);
  return status;
}
