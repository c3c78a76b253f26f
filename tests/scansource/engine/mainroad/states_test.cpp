// The state table of every request of the open, transfer set-up, image
// information and memory transfer handlers: for each request and each of
// the states 3 to 7, the answer, the condition code and the state after.
#include <string.h>

#include "command_ids.h"
#include "scan_fixture.h"
#include "dev/dev_scanner.h"
#include "xfer/xfer_state.h"
#include "window_seam.h"

namespace {

// The command library as the source binds it, passed through to the
// simulated scanner's own entries, noting the cursor at every open.
struct RealEntries {
  PFN_QX_Open open;
  PFN_QX_Close close;
  PFN_QX_Command command;
  PFN_QX_Read read;
} g_real;
std::vector<HCURSOR> g_openCursors;

int32_t WINAPI WatchedOpen(uint32_t* handle, uint32_t port, DevStatus* status) {
  g_openCursors.push_back(GetCursor());
  return g_real.open(handle, port, status);
}
int32_t WINAPI PassClose(uint32_t handle, DevStatus* status) { return g_real.close(handle, status); }
int32_t WINAPI PassCommand(uint32_t handle, uint32_t code, void* in, void* out, DevStatus* status) {
  return g_real.command(handle, code, in, out, status);
}
int32_t WINAPI PassRead(uint32_t handle, void* buffer, uint32_t length, uint32_t* got, DevStatus* status) {
  return g_real.read(handle, buffer, length, got, status);
}

class States : public ScanTest {
 protected:
  // Brings a really opened source (scanner, settings, tone tables) into
  // `state`; kDsClosed is a loaded source that was never opened.
  void Reach(DsState state) {
    if (state == kDsClosed) return;
    OpenForScan(MODE_GRAY);
    if (state == kDsOpen) {
      ASSERT_EQ(Disable(), TWRC_SUCCESS);
    } else if (state == kDsEnabled) {
      ASSERT_EQ(Disable(), TWRC_SUCCESS);
      int count = 0;
      ASSERT_EQ(Pending(&count), TWRC_SUCCESS);
      ASSERT_EQ(count, 1);
    } else if (state == kDsTransferring) {
      TW_IMAGEINFO info{};
      ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
      std::vector<uint8_t> buffer(info.ImageWidth * 2);
      TW_IMAGEMEMXFER x{};
      x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      x.Memory.Length = static_cast<TW_UINT32>(buffer.size());
      x.Memory.TheMem = buffer.data();
      ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x), TWRC_SUCCESS);
    }
    ASSERT_EQ(g_session.dsState, state);
  }
};

// The request table writes states as TWAIN's digits 3-7 ("4567").
char Digit(int state) { return static_cast<char>('0' + state / 100); }

std::string StateName(DsState state) {
  switch (state) {
    case kDsClosed: return "Closed";
    case kDsOpen: return "Open";
    case kDsEnabled: return "Enabled";
    case kDsXferReady: return "XferReady";
    case kDsTransferring: return "Transferring";
  }
  return std::to_string(state);
}

struct Request {
  const char* name;
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
  const char* accepted;  // the states, as digits
  int after;             // the DsState after an accepted request; 0 unchanged
  TW_UINT16 refusedCc;
  // A transfer that may fail on its own once accepted: the states it may
  // leave besides `after` (null: it must succeed).
  const char* mayEndIn = nullptr;
};

const Request kRequests[] = {
    // Neither the enable nor the disable looks at the state.
    {"ENABLEDS", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, "34567", kDsXferReady, TWCC_SEQERROR},
    {"DISABLEDS", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, "34567", kDsOpen, TWCC_SEQERROR},
    {"PENDINGXFERS GET", DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, "4567", kDsEnabled, TWCC_SEQERROR},
    {"PENDINGXFERS RESET", DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, "67", kDsEnabled, TWCC_SEQERROR},
    {"PENDINGXFERS ENDXFER", DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, "567", kDsEnabled, TWCC_SEQERROR},
    {"SETUPMEMXFER GET", DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, "456", 0, TWCC_SEQERROR},
    {"SETUPFILEXFER GET", DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, "456", 0, TWCC_SEQERROR},
    {"XFERGROUP GET", DG_CONTROL, DAT_XFERGROUP, MSG_GET, "456", 0, TWCC_SEQERROR},
    {"IMAGEINFO GET", DG_IMAGE, DAT_IMAGEINFO, MSG_GET, "6", 0, TWCC_SEQERROR},
    {"IMAGELAYOUT GET", DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, "456", 0, TWCC_BADPROTOCOL},
    {"IMAGELAYOUT GETDEFAULT", DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT, "456", 0, TWCC_BADPROTOCOL},
    {"IMAGELAYOUT SET", DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, "4", 0, TWCC_BADPROTOCOL},
    {"IMAGELAYOUT RESET", DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, "4", 0, TWCC_BADPROTOCOL},
    // No state check: every state moves to 7, the strip reader failing on
    // its own where nothing can be read.
    {"IMAGEMEMXFER GET", DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, "34567", kDsTransferring, 0},
    {"IMAGENATIVEXFER GET", DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, "67", kDsTransferring, TWCC_SEQERROR, "5"},
    {"IMAGEFILEXFER GET", DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, "67", kDsTransferring, TWCC_SEQERROR, "67"},
    {"PALETTE8 GET", DG_IMAGE, DAT_PALETTE8, MSG_GET, "4567", 0, TWCC_BADPROTOCOL},
    {"CLOSEDS", DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, "4567", kDsClosed, TWCC_SEQERROR},
};

union AnyRecord {
  TW_USERINTERFACE ui;
  TW_PENDINGXFERS pending;
  TW_SETUPMEMXFER setupMem;
  TW_SETUPFILEXFER setupFile;
  TW_UINT32 group;
  TW_IMAGEINFO info;
  TW_IMAGELAYOUT layout;
  TW_IMAGEMEMXFER memXfer;
  TW_PALETTE8 palette;
  TW_IDENTITY identity;
  TW_HANDLE native;
};

class StateTable : public States, public testing::WithParamInterface<std::tuple<int, DsState>> {};

TEST_P(StateTable, AnswersAndMoves) {
  const Request& r = kRequests[std::get<0>(GetParam())];
  const DsState state = std::get<1>(GetParam());
  SCOPED_TRACE(testing::Message() << r.name << " in state " << StateName(state));
  Reach(state);
  if (HasFatalFailure()) return;
  AnyRecord record;
  memset(&record, 0, sizeof record);
  std::vector<uint8_t> buffer(65536);
  if (r.dat == DAT_IMAGELAYOUT && r.msg == MSG_SET) {
    record.layout.Frame.Right.Whole = 2;
    record.layout.Frame.Bottom.Whole = 2;
  }
  if (r.dat == DAT_IMAGEMEMXFER) {
    record.memXfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    record.memXfer.Memory.Length = static_cast<TW_UINT32>(buffer.size());
    record.memXfer.Memory.TheMem = buffer.data();
  }
  if (r.dat == DAT_IDENTITY) record.identity = source_;
  // The default name is a bare one, which the source writes in the process's
  // working folder; the test's file goes into its own machine root instead.
  if (r.dat == DAT_IMAGEFILEXFER) strcpy(g_xferFileName, "C:\\QORNXFER.BMP");
  const TW_UINT16 rc = Call(r.dg, r.dat, r.msg, &record);
  if (r.dat == DAT_IMAGENATIVEXFER && rc == TWRC_XFERDONE) GlobalFree(record.native);
  const bool accepted = strchr(r.accepted, Digit(state)) != nullptr;
  if (accepted) {
    // A memory transfer may end or fail on its own; its state is what counts.
    const int after = r.after ? r.after : state;
    if (r.mayEndIn && rc != TWRC_XFERDONE) {
      EXPECT_NE(strchr(r.mayEndIn, Digit(g_session.dsState)), nullptr) << g_session.dsState;
    } else {
      if (r.dat != DAT_IMAGEMEMXFER) {
        EXPECT_NE(rc, TWRC_FAILURE) << Cc();
      }
      EXPECT_EQ(g_session.dsState, after);
    }
  } else {
    EXPECT_EQ(rc, TWRC_FAILURE);
    EXPECT_EQ(Cc(), r.refusedCc);
    EXPECT_EQ(g_session.dsState, state);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryRequest, StateTable,
                         testing::Combine(testing::Range(0, static_cast<int>(sizeof kRequests / sizeof kRequests[0])),
                                          testing::Values(kDsClosed, kDsOpen, kDsEnabled, kDsXferReady,
                                                          kDsTransferring)),
                         [](const testing::TestParamInfo<std::tuple<int, DsState>>& info) {
                           std::string name = kRequests[std::get<0>(info.param)].name;
                           for (char& c : name) {
                             if (c == ' ') c = '_';
                           }
                           return name + "_in_" + StateName(std::get<1>(info.param));
                         });

// Opening the device waits while it answers busy: the wait cursor shows
// for the whole open and the cursor before it comes back afterwards.
TEST_F(States, TheDeviceOpensUnderTheWaitCursor) {
  InstallFile(BuildOut() + "/bronvik.so", "C:\\SIM\\QXREAL.DLL");
  HMODULE real = LoadLibraryA("C:\\SIM\\QXREAL.DLL");
  ASSERT_NE(real, nullptr);
  g_real.open = reinterpret_cast<PFN_QX_Open>(reinterpret_cast<void*>(GetProcAddress(real, "QX_Open")));
  g_real.close = reinterpret_cast<PFN_QX_Close>(reinterpret_cast<void*>(GetProcAddress(real, "QX_Close")));
  g_real.command = reinterpret_cast<PFN_QX_Command>(reinterpret_cast<void*>(GetProcAddress(real, "QX_Command")));
  g_real.read = reinterpret_cast<PFN_QX_Read>(reinterpret_cast<void*>(GetProcAddress(real, "QX_Read")));
  ASSERT_TRUE(g_real.open && g_real.close && g_real.command && g_real.read);
  const WH_EXPORT_ENTRY exports[] = {
      {"QX_Open", 0, reinterpret_cast<const void*>(&WatchedOpen)},
      {"QX_Close", 0, reinterpret_cast<const void*>(&PassClose)},
      {"QX_Command", 0, reinterpret_cast<const void*>(&PassCommand)},
      {"QX_Read", 0, reinterpret_cast<const void*>(&PassRead)},
  };
  WhModule_RegisterBuiltin("BRONVIK.DLL", exports, 4);
  g_openCursors.clear();
  Set("open_fail_ms", "300");  // busy for a while: the open retries
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  SetCursor(arrow);
  ASSERT_EQ(Open(), TWRC_SUCCESS) << Cc();
  EXPECT_FALSE(g_openCursors.empty());
  for (HCURSOR cursor : g_openCursors) EXPECT_EQ(cursor, LoadCursorA(nullptr, IDC_WAIT));
  EXPECT_EQ(GetCursor(), arrow);
  ASSERT_EQ(Close(), TWRC_SUCCESS);
  WhModule_UnregisterBuiltin("BRONVIK.DLL");
  FreeLibrary(real);
}

TEST_F(States, OpenWhileOpenFailsAndChangesNothing) {
  Reach(kDsOpen);
  TW_IDENTITY again = source_;
  EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &again), TWRC_FAILURE);
  EXPECT_EQ(Cc(), TWCC_SEQERROR);
  EXPECT_EQ(g_session.dsState, kDsOpen);
}

TEST_F(States, EnableWithoutInterfaceSendsXferReadyBeforeItReturns) {
  ASSERT_EQ(Open(), TWRC_SUCCESS);
  EXPECT_EQ(g_xferReadyNotices, 0);
  EXPECT_EQ(Enable(0), TWRC_SUCCESS);
  EXPECT_EQ(g_xferReadyNotices, 1);
  EXPECT_EQ(g_session.dsState, kDsXferReady);
  EXPECT_EQ(g_uiShown, 0);
}

// With its interface the source waits for the user's Scan: state 5 and no
// image announced yet.
TEST_F(States, EnableWithTheInterfaceAnnouncesNoImage) {
  ASSERT_EQ(Open(), TWRC_SUCCESS);
  EXPECT_EQ(Enable(1), TWRC_SUCCESS);
  EXPECT_EQ(g_session.dsState, kDsEnabled);
  EXPECT_EQ(g_uiShown, 1);
  EXPECT_EQ(g_xferReadyNotices, 0);
  EXPECT_EQ(Disable(), TWRC_SUCCESS);
  EXPECT_EQ(g_session.dsState, kDsOpen);
}

// A user-interface message the source does not know fails without a
// condition code of its own: the status reports what an earlier control
// request left, or none, and the state stays.
TEST_F(States, UnknownUserInterfaceMessageFailsAndLeavesTheConditionCode) {
  ASSERT_EQ(Open(), TWRC_SUCCESS);
  TW_USERINTERFACE ui{};
  const TW_UINT16 enableUiOnly = 0x0503;  // MSG_ENABLEDSUIONLY of later TWAIN versions
  for (TW_UINT16 msg : {TW_UINT16{MSG_GET}, enableUiOnly}) {
    SCOPED_TRACE(msg);
    EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, msg, &ui), TWRC_FAILURE);
    EXPECT_EQ(Cc(), TWCC_SUCCESS);
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_FAILURE);  // cc 11 in state 4
    EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, msg, &ui), TWRC_FAILURE);
    EXPECT_EQ(Cc(), TWCC_SEQERROR);
    EXPECT_EQ(g_session.dsState, kDsOpen);
  }
}

// A disable of a source that was never opened moves it to state 4; the close
// that follows tears down without a device command, no library being bound,
// and the source opens again as usual.
TEST_F(States, ADisableInStateThreeIsAcceptedAndTheCloseSendsNoCommand) {
  SimScanner_ClearLog();
  EXPECT_EQ(Disable(), TWRC_SUCCESS);
  EXPECT_EQ(g_session.dsState, kDsOpen);
  EXPECT_EQ(Close(), TWRC_SUCCESS);
  EXPECT_EQ(g_session.dsState, kDsClosed);
  EXPECT_EQ(SimScanner_LogCount(), 0);
  EXPECT_EQ(Open(), TWRC_SUCCESS) << Cc();
}

// An enable without the window in state 3 announces a transfer at once, as
// in any state; with no device bound, the transfer then fails with its
// reason instead of reading anything.
TEST_F(States, AnEnableInStateThreeAnnouncesAndTheTransferFails) {
  EXPECT_EQ(Enable(), TWRC_SUCCESS);
  EXPECT_EQ(g_session.dsState, kDsXferReady);
  EXPECT_EQ(g_xferReadyNotices, 1);
  TW_IMAGEINFO info{};
  EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
  std::vector<uint8_t> buffer(4096);
  TW_IMAGEMEMXFER x{};
  x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
  x.Memory.Length = static_cast<TW_UINT32>(buffer.size());
  x.Memory.TheMem = buffer.data();
  EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x), TWRC_FAILURE);
  EXPECT_EQ(SimScanner_LogCount(), 0);
}

TEST_F(States, CloseWhileTransferringReleasesTheDeviceForTheNextOpen) {
  Reach(kDsTransferring);
  SimScanner_ClearLog();
  EXPECT_EQ(Close(), TWRC_SUCCESS);
  EXPECT_EQ(g_session.dsState, kDsClosed);
  EXPECT_FALSE(Log("cmd h=").empty());
  EXPECT_FALSE(Log("close").empty());
  EXPECT_EQ(g_scanner.cmdEntries.command, nullptr);
  // The next open of this load works.
  EXPECT_EQ(Open(), TWRC_SUCCESS) << Cc();
}

// The same with the window: it is built and shown over the source that was
// never opened, and the disable and close take it down again.
TEST_F(States, AnEnableWithTheWindowInStateThreeShowsIt) {
  EXPECT_EQ(Enable(1), TWRC_SUCCESS) << Cc();
  EXPECT_EQ(g_session.dsState, kDsEnabled);
  EXPECT_NE(g_uiHandles.mainWnd, nullptr);
  WhUser_Pump();
  EXPECT_EQ(Disable(), TWRC_SUCCESS);
  EXPECT_EQ(Close(), TWRC_SUCCESS);
  EXPECT_EQ(g_uiHandles.mainWnd, nullptr);
}

}  // namespace
