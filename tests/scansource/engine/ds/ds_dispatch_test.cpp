// DS_Entry: dispatch by group and data argument type, the second-application
// rule, the condition code, event processing by state, identity and status.
#include "engine_fixture.h"

namespace {

// Every helper sends its request through DS_Entry with an identity built from appId. Tests can act
// as the connected application (id 1 by default) or as a second one.
class DispatchTest : public EngineTest {
 protected:
  // A fresh identity is built on each call, and the DS_Entry return code is passed back unchanged
  // so tests can compare it directly.
  TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data = nullptr, TW_UINT32 appId = 1) {
    TW_IDENTITY app = AppIdentity(appId);
    return DS_Entry(&app, dg, dat, msg, data);
  }
  TW_UINT16 Status(TW_UINT32 appId = 1) {
    // Both fields are seeded with 0xbeef so that a handler which writes nothing shows up. Reading
    // the status is itself a request, so two calls in a row show whether the first read cleared
    // the code.
    TW_STATUS status{0xbeef, 0xbeef};
    EXPECT_EQ(Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status, appId), TWRC_SUCCESS);
    EXPECT_EQ(status.Reserved, 0);
    return status.ConditionCode;
  }
  // A failed open leaves the application's identity recorded (cc 5).
  void FailedOpen(TW_UINT32 appId = 1) {
    TW_IDENTITY app = AppIdentity(appId), source{};
    source.Id = 7;
    // Source id 7 in an otherwise empty identity makes MSG_OPENDS fail. An ASSERT here returns
    // only from this helper, so the calling test keeps running.
    ASSERT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
  }
};

// One request triple that the source is expected to refuse.
struct Refused {
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
};

TEST_F(DispatchTest, RequestsWithoutAHandlerFailWithBadProtocol) {
  // The cases cover unknown groups (0, 3, 4, 0x8000), unknown data types, and known types under a
  // group or message that has no handler.
  const Refused cases[] = {
      {3, DAT_IDENTITY, MSG_GET},        {0, DAT_IDENTITY, MSG_GET},           {4, DAT_CAPABILITY, MSG_GET},
      {0x8000, DAT_STATUS, MSG_GET},     {DG_CONTROL, DAT_PARENT, MSG_GET},    {DG_CONTROL, DAT_NULL, MSG_XFERREADY},
      {DG_CONTROL, 0x0999, MSG_GET},     {DG_CONTROL, DAT_IMAGEINFO, MSG_GET}, {DG_IMAGE, DAT_IDENTITY, MSG_GET},
      {DG_IMAGE, DAT_STATUS, MSG_GET},   {DG_IMAGE, 0x0106, MSG_GET},          {DG_CONTROL, DAT_IDENTITY, MSG_SET},
      {DG_CONTROL, DAT_STATUS, MSG_SET},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dg << "/" << c.dat << "/" << c.msg);
    // Each call gets a writable buffer, so a null data pointer is not what makes the request fail.
    TW_IDENTITY scratch{};
    EXPECT_EQ(Call(c.dg, c.dat, c.msg, &scratch), TWRC_FAILURE);
    // The first status read after a refusal returns the bad-protocol code. That read clears it, so
    // the next read returns success.
    EXPECT_EQ(Status(), TWCC_BADPROTOCOL);
    EXPECT_EQ(Status(), TWCC_SUCCESS) << "DAT_STATUS clears the code";
  }
}

// Rows are scanned in order. A match on 5 runs First and never Second. The row with a null handler
// ends the scan for 6, so the later row for 6 is never reached and the lookup fails with bad
// protocol.
TEST_F(DispatchTest, DispatchTableFindsTheFirstRowAndEndsAtTheNullHandler) {
  // The handlers are plain static functions, so they can record which one ran only through a
  // static.
  static int called;
  struct Handlers {
    // The comma expression records which handler ran and then yields its own code, 10 or 20, which
    // DS_DispatchTable returns unchanged.
    static TW_UINT16 First(DsOperation* op) { return called = 1, 10; }
    static TW_UINT16 Second(DsOperation* op) { return called = 2, 20; }
  };
  const DsOpEntry table[] = {{5, Handlers::First}, {5, Handlers::Second}, {6, nullptr}, {6, Handlers::Second}};
  DsOperation op{};
  EXPECT_EQ(DS_DispatchTable(&op, table, 5), 10);
  EXPECT_EQ(called, 1);
  // Cleared first so that the bad-protocol code checked below can only come from this lookup.
  g_session.conditionCode = 0;
  EXPECT_EQ(DS_DispatchTable(&op, table, 6), TWRC_FAILURE) << "rows after the end row are never reached";
  EXPECT_EQ(g_session.conditionCode, TWCC_BADPROTOCOL);
}

TEST_F(DispatchTest, OperationRecordCarriesTheFiveArguments) {
  static DsOperation seen;
  // The lambda captures nothing, so it converts to the handler pointer type. It copies the whole
  // record into a static for checking after the call. The {0, nullptr} row ends the table.
  const DsOpEntry table[] = {{DAT_XFERGROUP, [](DsOperation* op) -> TW_UINT16 { return seen = *op, 0; }}, {0, nullptr}};
  TW_IDENTITY origin = AppIdentity(3);
  int data;
  // The record is filled in the order origin, group, data type, message, data.
  DsOperation op{&origin, DG_CONTROL, DAT_XFERGROUP, MSG_GET, &data};
  DS_DispatchTable(&op, table, DAT_XFERGROUP);
  EXPECT_EQ(seen.origin, &origin);
  EXPECT_EQ(seen.dg, DG_CONTROL);
  EXPECT_EQ(seen.dat, DAT_XFERGROUP);
  EXPECT_EQ(seen.msg, MSG_GET);
  EXPECT_EQ(seen.data, &data);
}

TEST_F(DispatchTest, SecondApplicationIsNeitherServedNorAnswered) {
  // Application 1 is recorded as the connected application even though its open failed.
  FailedOpen(1);
  ASSERT_EQ(g_session.appIdentity.Id, 1u);
  // Another application: success, no data, no change of the connected one's code.
  TW_STATUS status{0xbeef, 0xbeef};
  // Requests from application 2 succeed but write nothing: the condition code stays 0xbeef and the
  // identity's product name stays empty.
  EXPECT_EQ(Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status, 2), TWRC_SUCCESS);
  EXPECT_EQ(status.ConditionCode, 0xbeef);
  TW_IDENTITY identity{};
  EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity, 2), TWRC_SUCCESS);
  EXPECT_EQ(identity.ProductName[0], 0);
  // Even a meaningless triple from application 2 returns success rather than bad protocol.
  EXPECT_EQ(Call(7, 0x999, 0x999, nullptr, 2), TWRC_SUCCESS);
  // A null origin is answered the same way as another application: success, with the status left
  // untouched.
  EXPECT_EQ(DS_Entry(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
  EXPECT_EQ(status.ConditionCode, 0xbeef);
  // Application 1 still sees the operation error left by its failed open.
  EXPECT_EQ(Status(1), TWCC_OPERATIONERROR);
}

// A successful control request does not reset a condition code left by an earlier failure.
TEST_F(DispatchTest, ControlRequestsKeepAnEarlierConditionCode) {
  FailedOpen();
  TW_IDENTITY identity{};
  EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
  EXPECT_EQ(Status(), TWCC_OPERATIONERROR);
}

// Before the source is enabled, event processing is a sequence error. From the enabled state on,
// an event that is not the source's returns TWRC_NOTDSEVENT with code 0.
TEST_F(DispatchTest, EventProcessingByState) {
  struct Case {
    int state;
    TW_UINT16 rc;
    TW_UINT16 cc;
  };
  const Case cases[] = {{kDsClosed, TWRC_FAILURE, TWCC_SEQERROR},
                        {kDsOpen, TWRC_FAILURE, TWCC_SEQERROR},
                        {kDsEnabled, TWRC_NOTDSEVENT, 0},
                        {kDsXferReady, TWRC_NOTDSEVENT, 0},
                        {kDsTransferring, TWRC_NOTDSEVENT, 0}};
  for (const Case& c : cases) {
    // The group plays no part here: control, image and an unknown group 9 all get the same answer
    // for a given state.
    for (TW_UINT32 dg : {DG_CONTROL, DG_IMAGE, 9ul}) {
      SCOPED_TRACE(testing::Message() << "state " << c.state << " group " << dg);
      g_session.dsState = c.state;
      int message = 0;
      // The message field 0x77 must come back untouched, and the state must not move.
      TW_EVENT event{&message, 0x77};
      EXPECT_EQ(Call(dg, DAT_EVENT, MSG_PROCESSEVENT, &event), c.rc);
      EXPECT_EQ(event.TWMessage, 0x77);
      EXPECT_EQ(g_session.dsState, c.state);
      EXPECT_EQ(Status(), c.cc);
    }
  }
  EXPECT_TRUE(g_hookCalls.empty()) << "without a scan window nothing is offered to it";
}

// With a scan window present, every event is offered to it through TakeDialogMessage, and
// g_takeDialogMessage decides whether the window takes it. An event that is taken returns
// TWRC_DSEVENT and has its message set to MSG_NULL. One that is refused keeps 0x77.
TEST_F(DispatchTest, EventTakenByTheScanWindowBecomesMsgNull) {
  FakeMainWindow();
  g_session.dsState = kDsEnabled;
  int message = 0;
  TW_EVENT event{&message, 0x77};
  g_takeDialogMessage = 0;
  EXPECT_EQ(Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
  EXPECT_EQ(event.TWMessage, 0x77);
  g_takeDialogMessage = 1;
  EXPECT_EQ(Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_DSEVENT);
  EXPECT_EQ(event.TWMessage, MSG_NULL);
  EXPECT_EQ(g_hookCalls, (std::vector<std::string>{"TakeDialogMessage", "TakeDialogMessage"}));
}

TEST_F(DispatchTest, EventWithoutARecordFailsCleanly) {
  FakeMainWindow();
  g_session.dsState = kDsXferReady;
  // A null event record fails with TWCC_BADVALUE, even in a state where events are processed.
  EXPECT_EQ(Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, nullptr), TWRC_FAILURE);
  EXPECT_EQ(Status(), TWCC_BADVALUE);
}

// Identity get succeeds in all five states and never changes the state. Only a null data pointer
// fails, with TWCC_BADVALUE.
TEST_F(DispatchTest, IdentityGetInEveryState) {
  for (int state : {kDsClosed, kDsOpen, kDsEnabled, kDsXferReady, kDsTransferring}) {
    g_session.dsState = state;
    TW_IDENTITY identity{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
    EXPECT_STREQ(identity.ProductName, "Solvi 610 USB");
    EXPECT_EQ(g_session.dsState, state);
  }
  EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(Status(), TWCC_BADVALUE);
}

TEST_F(DispatchTest, OpenUnlessClosedIsASequenceError) {
  g_session.dsState = kDsOpen;
  TW_IDENTITY app = AppIdentity(1), source{};
  // Opening while the source is already open fails with a sequence error, and the application id
  // stays 0.
  EXPECT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
  EXPECT_EQ(Status(), TWCC_SEQERROR);
  EXPECT_EQ(g_session.dsState, kDsOpen);
  EXPECT_EQ(g_session.appIdentity.Id, 0u);
}

TEST_F(DispatchTest, FailedOpenStaysClosedAndKeepsTheIdentities) {
  TW_IDENTITY app = AppIdentity(1, "Photoshop 5.0"), source{};
  source.Id = 42;
  strcpy(source.ProductName, "Solvi 610 USB");
  // The open fails even when the source identity names a product. Afterwards the state is still
  // closed, both identities are stored, and the application class comes from the application's
  // product name.
  EXPECT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
  EXPECT_EQ(Status(), TWCC_OPERATIONERROR);
  EXPECT_EQ(g_session.dsState, kDsClosed);
  EXPECT_EQ(g_session.appIdentity.Id, 1u);
  EXPECT_EQ(g_session.dsIdentity.Id, 42u);
  EXPECT_EQ(g_session.appClass, kAppClassPhotoshop);
}

TEST_F(DispatchTest, OpenWhileAnIdentityIsRecordedIsRefused) {
  FailedOpen();
  const int before = BoxCount();
  TW_IDENTITY app = AppIdentity(1), source{};
  // While an application identity is recorded, a further open is refused with TWCC_MAXCONNECTIONS
  // and shows exactly one message box with the checked text and caption.
  EXPECT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
  EXPECT_EQ(Status(), TWCC_MAXCONNECTIONS);
  ASSERT_EQ(BoxCount(), before + 1);
  EXPECT_STREQ(Box(before).text, "appIdentity.Id != 0, please tell dorin");
  EXPECT_STREQ(Box(before).caption, "error");
}

// Closing a closed source is a sequence error. From every other state the close succeeds, returns
// the source to closed and clears the application id.
TEST_F(DispatchTest, CloseByState) {
  g_session.dsState = kDsClosed;
  EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS), TWRC_FAILURE);
  EXPECT_EQ(Status(), TWCC_SEQERROR);
  for (int state : {kDsOpen, kDsEnabled, kDsXferReady, kDsTransferring}) {
    g_session.dsState = state;
    // An application identity is recorded on each pass so the close has one to clear.
    g_session.appIdentity = AppIdentity(1);
    // Cleared on each pass so that only the pumps of this close are counted.
    g_hookCalls.clear();
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS), TWRC_SUCCESS);
    EXPECT_EQ(g_session.dsState, kDsClosed);
    EXPECT_EQ(g_session.appIdentity.Id, 0u);
    // The request pumps, then the teardown pumps again.
    EXPECT_EQ(g_hookCalls, (std::vector<std::string>{"PumpMessages", "PumpMessages"}));
  }
}

TEST_F(DispatchTest, TransfersBeforeOpenAreOutOfSequence) {
  // No device is bound before the source is open: the transfers refuse
  // without touching it.
  const Refused cases[] = {
      {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET},
      {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dg << "/" << c.dat);
    TW_IMAGEMEMXFER scratch{};
    EXPECT_EQ(Call(c.dg, c.dat, c.msg, &scratch), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_SEQERROR);
    // The refusal leaves the source closed.
    EXPECT_EQ(g_session.dsState, kDsClosed);
  }
}

// Matching is case-sensitive and by prefix: a lowercase name, or a name one letter short, gets no
// class. A word in front of a known name also breaks the match, unless that longer form is listed
// itself, as for the kAppClassWinFax names. A leading space before the imaging name, the empty
// name and a null pointer all fall into kAppClassTextBridge.
TEST(ClassifyApplication, ByProductNamePrefix) {
  struct Case {
    const char* name;
    int appClass;
  };
  const Case cases[] = {
      {"Photoshop", kAppClassPhotoshop},
      {"Photoshop 5.5", kAppClassPhotoshop},
      {"Adobe Photoshop", kAppClassNone},
      {"TypeReader Pro", kAppClassTypeReader},
      {"OmniPage Pro 9", kAppClassOmniPage},
      {"Caere Application", kAppClassCaere},
      {"WinFax PRO", kAppClassWinFax},
      {"Delrina WinFax PRO", kAppClassWinFax},
      {"Delrina WinFa", kAppClassNone},
      {"Symantec WinFax", kAppClassNone},
      {"ImagePals Enhancer", kAppClassImagePals},
      {"PhotoStyler", kAppClassPhotoStyler},
      {"Micrografx Picture Publisher 8", kAppClassPicturePublisher},
      {"VX9", kAppClassScanManager},
      {"Velmora Scan Manager", kAppClassScanManager},
      {"TextBridge", kAppClassTextBridge},
      {"<?>", kAppClassTextBridge},
      {"Microsoft Publisher", kAppClassTextBridge},
      {"Laserfax", kAppClassTextBridge},
      {"Imaging", kAppClassTextBridge},
      {" Imaging", kAppClassTextBridge},
      {"", kAppClassTextBridge},
      {"PageManager", kAppClassPageManager},
      {"Copier", kAppClassPageManager},
      {"Xscan Module", kAppClassXscan},
      {"Microsoft Photo Editor", kAppClassPhotoEditor},
      {"photoshop", kAppClassNone},
      {"Photosho", kAppClassNone},
      {"Anything else", kAppClassNone},
      {nullptr, kAppClassTextBridge},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DS_ClassifyApplication(c.name), c.appClass) << (c.name ? c.name : "(null)");
  }
}

// Notices go through the DSM_Entry export of a registered TWAIN_32.dll module. The fake entry
// checks that each notice is a DG_CONTROL/DAT_NULL call without data, sent from the source's
// identity to the application's. It records each message together with the state as seen inside
// the call.
TEST_F(DispatchTest, NoticesGoToTheRegisteredSourceManager) {
  static std::vector<std::pair<TW_UINT16, int>> seen;
  static TW_UINT32 originId, destId;
  struct Dsm {
    static TW_UINT16 Entry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                           TW_MEMREF data) {
      EXPECT_EQ(dg, DG_CONTROL);
      EXPECT_EQ(dat, DAT_NULL);
      EXPECT_EQ(data, nullptr);
      originId = origin->Id;
      destId = dest->Id;
      seen.push_back({msg, g_session.dsState});
      return TWRC_FAILURE;  // not looked at
    }
  };
  // No source manager at all: the notice is dropped and the state still moves.
  g_session.dsState = kDsEnabled;
  // With no module registered the notice is dropped, yet the state still moves to transfer-ready.
  DS_SendXferReady();
  EXPECT_EQ(g_session.dsState, kDsXferReady);

  // The fake function is registered as the module's export named DSM_Entry.
  const WH_EXPORT_ENTRY exports[] = {{"DSM_Entry", 1, reinterpret_cast<const void*>(&Dsm::Entry)}};
  ASSERT_NE(WhModule_RegisterBuiltin("TWAIN_32.dll", exports, 1), nullptr);
  g_session.dsIdentity.Id = 5;
  g_session.appIdentity.Id = 9;
  g_session.dsState = kDsEnabled;
  DS_SendXferReady();
  DS_SendCloseRequest();
  // Unregistered right after use so the module does not stay registered for later tests.
  WhModule_UnregisterBuiltin("TWAIN_32.dll");
  EXPECT_EQ(seen, (std::vector<std::pair<TW_UINT16, int>>{{MSG_XFERREADY, 600}, {MSG_CLOSEDSREQ, 600}}));
  EXPECT_EQ(originId, 5u);
  EXPECT_EQ(destId, 9u);
}

}  // namespace
