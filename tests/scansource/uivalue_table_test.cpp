// Every id of the value store: get answers 0 and writes exactly its kind,
// set answers 0 where the id is settable and -1 where it is read-only; any
// other id answers -1 and changes nothing.
#include <map>

#include "engine_fixture.h"

namespace {

// Byte widths of the value kinds. kHandle follows the pointer width, and kRect and kQuad are 16
// bytes each. A row's size is the exact number of bytes UIValue_Get must write.
constexpr size_t kInt = 4, kShort = 2, kFloat = 4, kHandle = sizeof(void*), kRect = 16, kQuad = 16;
// A tone set is four pointers wide, which is 32 bytes on a 64-bit build.
constexpr size_t kToneSet = 4 * sizeof(void*);

// One row per held id: the bytes its getter writes, and whether its setter answers 0 (true) or -1
// (false).
struct IdRow {
  int id;
  size_t size;
  bool settable;
};

// The ids are grouped by what they reach, not sorted. Each test walks the whole list on its own,
// so the order does not matter. The third test treats every id from 6900 to 7500 that is missing
// here as unheld, so any id added to the store needs a row here too.
const IdRow kIds[] = {
    // Windows, images and handles.
    {7001, kHandle, false}, {7002, kHandle, false}, {7003, kHandle, true}, {7004, kHandle, false},
    {7005, kInt, true}, {7006, sizeof(UIHandleBlock), true}, {7007, kHandle, true}, {7008, kHandle, true},
    {7009, kHandle, true}, {7010, kRect, true}, {7011, kHandle, false}, {7012, kHandle, false},
    {7013, kHandle, false}, {7014, kRect, false}, {7015, kHandle, true}, {7020, kInt, false},
    {7021, kInt, true}, {7432, kHandle, false}, {7433, kHandle, false}, {7435, kHandle, false},
    {7437, kHandle, false},
    // ScanSettings.
    {7100, sizeof(ScanSettings), true}, {7101, kShort, true}, {7102, kInt, true}, {7104, kQuad, true},
    {7105, kInt, true}, {7106, kInt, true}, {7108, kInt, true}, {7110, kInt, true}, {7113, kInt, true},
    {7114, kInt, true}, {7115, kInt, true}, {7116, kInt, true}, {7117, kInt, true}, {7118, kInt, true},
    {7119, kInt, true}, {7120, kInt, true}, {7121, kRect, true}, {7122, kInt, true}, {7123, kInt, true},
    {7124, kInt, true}, {7125, kFloat, true}, {7126, kInt, true}, {7127, kRect, true}, {7128, kRect, false},
    {7129, kInt, false}, {7130, kInt, false}, {7131, kInt, true}, {7232, kInt, true},
    // The current ScanJob.
    {7109, 9 * kInt, true}, {7111, kInt, true}, {7112, kInt, true}, {7200, kJobRunSize, true},
    {7201, kQuad, true}, {7202, kQuad, true}, {7203, kQuad, true}, {7204, kInt, true}, {7205, kInt, true},
    {7206, kInt, false}, {7209, kInt, true}, {7210, kInt, true}, {7212, kInt, true}, {7213, kInt, true},
    {7214, kInt, true}, {7215, kInt, true}, {7216, kInt, true}, {7217, kInt, true}, {7218, kInt, true},
    {7219, kInt, true}, {7220, 12 * kInt, true}, {7221, 12 * kInt, true}, {7222, kInt, true},
    {7224, kInt, true}, {7225, sizeof(KnotBlock), true}, {7226, kInt, true}, {7227, kInt, true},
    {7228, kInt, true}, {7229, 9 * kInt, true}, {7230, 8 * kInt, true}, {7305, kInt, true},
    {7306, kQuad, true}, {7307, kQuad, true}, {7422, kInt, true}, {7423, kInt, true}, {7424, kInt, false},
    {7425, kInt, true}, {7426, kInt, true}, {7427, kInt, true}, {7428, kFloat, true}, {7429, kFloat, true},
    {7430, kHandle, true},
    // Preferences, tone tables and device limits.
    {7223, kFloat, true}, {7300, sizeof(Preferences), true}, {7301, kInt, true}, {7302, kInt, true},
    {7303, kInt, true}, {7304, kInt, true}, {7308, kInt, true}, {7309, kInt, true}, {7310, kInt, true},
    {7311, kInt, true}, {7312, kInt, true}, {7313, kInt, true}, {7314, kInt, true}, {7400, kToneSet, true},
    {7401, kToneSet, true}, {7402, kToneSet, true}, {7403, kToneSet, true}, {7404, kToneSet, true},
    {7405, kToneSet, true}, {7406, kToneSet, true}, {7407, kToneSet, true}, {7408, kToneSet, true},
    {7431, kToneSet, true}, {7410, kInt, false}, {7411, kInt, false}, {7412, kInt, false}, {7421, kInt, false},
};

// Must exceed every row's size by at least 64 bytes, because the first test checks the 64 bytes
// that follow each value.
constexpr size_t kBufferSize = 16384;

// Everything the store can reach, as bytes.
std::string Snapshot() {
  // Two snapshots compare equal only if every listed global, the current job and the listed
  // handles hold the same bytes.
  std::string s;
  auto add = [&s](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
  add(&g_settings, sizeof g_settings);
  add(&g_prefs, sizeof g_prefs);
  add(&g_uiHandles, sizeof g_uiHandles);
  add(g_toneSets, sizeof g_toneSets);
  // The job is followed through its pointer, so a change inside the job counts as a change. A null
  // job adds nothing.
  if (g_settings.currentJob) add(g_settings.currentJob, sizeof(ScanJob));
  const int globals[] = {g_rotation, g_flipHorizontal, g_flipVertical, g_applyRotation, g_lastSource,
                         g_rulerWidth, g_modelType};
  add(globals, sizeof globals);
  // Handles are compared by their pointer values. A setter that swaps a handle shows up, but a
  // change behind a handle does not.
  const void* handles[] = {g_previewDib, g_previewDibByMode[0], g_previewDibByMode[1], g_displayPalette,
                           g_workBlock};
  add(handles, sizeof handles);
  return s;
}

class ValueTableTest : public EngineTest {
 protected:
  // Fills the device capabilities (index 14 byte-wise, the others through SetCapsU16), makes a
  // current job, and sets a channel and a unit command. Getters that derive their value from these
  // then have something to read.
  void SetUp() override {
    EngineTest::SetUp();
    SetCapsU16(4, 2400);
    SetCapsU16(10, 1200);
    g_deviceCaps[14] = 2;
    SetCapsU16(16, 600);
    SetCapsU16(28, 1200);
    SetCapsU16(24, 10200);
    SetCapsU16(26, 14040);
    job_ = MakeCurrentJob();
    g_settings.currentChannel = 3;
    g_settings.unitCommand = 2019;
  }
  ScanJob* job_ = nullptr;
};

TEST_F(ValueTableTest, EveryHeldIdAnswersAndWritesItsKindOnly) {
  // Static, so the 16 KB buffer is not on the stack. It is aligned to 16 for the widest kinds.
  alignas(16) static unsigned char buffer[kBufferSize];
  for (const IdRow& row : kIds) {
    SCOPED_TRACE(row.id);
    // The 0xAB fill marks untouched bytes. After Get, bytes row.size to row.size+63 must still be
    // 0xAB; for a kInt row that means bytes 4 through 67.
    memset(buffer, 0xAB, sizeof buffer);
    ASSERT_EQ(UIValue_Get(row.id, buffer), 0);
    for (size_t i = row.size; i < row.size + 64; ++i) ASSERT_EQ(buffer[i], 0xAB) << "byte " << i;
    // The value just read is written back, so a settable id gets its own current value. Only the
    // answer is checked here.
    EXPECT_EQ(UIValue_Set(row.id, buffer), row.settable ? 0 : -1);
  }
}

TEST_F(ValueTableTest, ReadOnlyIdsChangeNothingWhenSet) {
  alignas(16) static unsigned char buffer[kBufferSize];
  // Filled once. Read-only setters must write nothing, so the same pattern serves every row.
  memset(buffer, 0x5A, sizeof buffer);
  for (const IdRow& row : kIds) {
    if (row.settable) continue;
    SCOPED_TRACE(row.id);
    // Takes a snapshot before the set and empties the hook log. A read-only set must answer -1,
    // leave the snapshot unchanged and call no hook.
    const std::string before = Snapshot();
    g_hookCalls.clear();
    EXPECT_EQ(UIValue_Set(row.id, buffer), -1);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(g_hookCalls.empty());
  }
}

TEST_F(ValueTableTest, EveryOtherIdAnswersMinusOneAndChangesNothing) {
  // Used only as a set of ids.
  std::map<int, bool> held;
  for (const IdRow& row : kIds) held[row.id] = true;
  alignas(16) static unsigned char buffer[kBufferSize];
  // This range covers every held id from 7001 to 7437. Each gap in it must fail both get and set
  // without side effects.
  for (int id = 6900; id <= 7500; ++id) {
    if (held.count(id)) continue;
    SCOPED_TRACE(id);
    memset(buffer, 0xCD, sizeof buffer);
    const std::string before = Snapshot();
    g_hookCalls.clear();
    ASSERT_EQ(UIValue_Get(id, buffer), -1);
    // A failing get must not touch the first 256 bytes of the buffer.
    for (size_t i = 0; i < 256; ++i) ASSERT_EQ(buffer[i], 0xCD);
    ASSERT_EQ(UIValue_Set(id, buffer), -1);
    ASSERT_EQ(Snapshot(), before);
    ASSERT_TRUE(g_hookCalls.empty());
  }
  // Repeats two gaps already covered above, together with ids far outside the scanned range,
  // checking only the answers.
  for (int id : {0, -1, 7211, 7231, 100000}) {
    EXPECT_EQ(UIValue_Get(id, buffer), -1);
    EXPECT_EQ(UIValue_Set(id, buffer), -1);
  }
}

TEST_F(ValueTableTest, PlainIdsRoundTrip) {
  // Each plain setter stores exactly what its getter hands back.
  const int plainInts[] = {7005, 7102, 7105, 7110, 7114, 7115, 7117, 7118, 7123, 7124, 7126, 7131, 7232,
                           7111, 7112, 7204, 7214, 7216, 7217, 7218, 7219, 7222, 7226, 7227, 7228, 7305,
                           7422, 7425, 7427, 7301, 7302, 7303, 7304, 7308, 7309, 7310, 7311, 7312, 7313, 7314};
  // Bumped before each set, so the ids get 1001, 1002 and so on. A getter that reads a neighbour's
  // field would then hand back the wrong number.
  int value = 1000;
  for (int id : plainInts) {
    SCOPED_TRACE(id);
    ++value;
    ASSERT_EQ(UIValue_Set(id, &value), 0);
    int back = 0;
    ASSERT_EQ(UIValue_Get(id, &back), 0);
    EXPECT_EQ(back, value);
  }
  for (int id : {7223, 7428, 7429}) {
    // Each value is 1.25 times the id; for 7223 that is 9028.75. Such values are exact in a float,
    // so exact equality holds.
    const float f = 1.25f * static_cast<float>(id);
    ASSERT_EQ(UIValue_Set(id, &f), 0);
    float back = 0;
    ASSERT_EQ(UIValue_Get(id, &back), 0);
    EXPECT_EQ(back, f) << id;
  }
  // The log is not cleared in this test, so it must stay empty from SetUp on.
  EXPECT_TRUE(g_hookCalls.empty()) << "plain values have no side effects";
}

}  // namespace
