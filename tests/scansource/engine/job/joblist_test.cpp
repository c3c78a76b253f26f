/*
 * Tests the scan-job list: creating jobs with defaults or as copies of the current job, deleting
 * and freeing them, hit testing by frame, output file names and extensions, resolution codes,
 * batch ordering and the path join helper. Each JobListTest starts with empty job and batch lists
 * and the working directory set to C:\SCANS, which new jobs take as their directory. The helpers
 * walk the list through next, so list order is what gets compared. TearDown clears the batch
 * before freeing the jobs its nodes point to.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "command_ids.h"
#include "engine_fixture.h"
#include "joblist.h"
#include "unit_codes.h"
#include "util/util_path.h"
#include "value_ids.h"
#include "dev/dev_scanner.h"
#include "job/joblist_batch.h"
#include "cfg/uivalue_state.h"
#include "window_seam.h"

namespace {

class JobListTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_jobList = nullptr;
    g_batchList = nullptr;
    // Run kind starts as prescan; the batch test later switches it to check Job_DiffersFromNext.
    g_scanner.runKind = kRunPrescan;
    SetCapsU16(4, 9600);
    CreateDirectoryA("C:\\SCANS", nullptr);
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\SCANS"));
  }
  void TearDown() override {
    Job_ClearBatch();
    Job_FreeAll(1);
    EngineTest::TearDown();
  }
  static std::vector<int> Numbers() {
    std::vector<int> out;
    for (ScanJob* job = g_jobList; job; job = job->next) out.push_back(job->number);
    return out;
  }
  static std::vector<int> Positions() {
    std::vector<int> out;
    for (ScanJob* job = g_jobList; job; job = job->next) out.push_back(job->position);
    return out;
  }
};

// Job_New(1) gives defaults. Job_New(0) copies the current job's settings but takes the next
// number and its own name, and each new job becomes current.
TEST_F(JobListTest, NewJobsAreNumberedAndCounted) {
  ScanJob* first = Job_New(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(g_settings.currentJob, first);
  EXPECT_EQ(first->fileType, 1);
  EXPECT_EQ(first->jpegQuality, 3);
  EXPECT_STREQ(first->directory, "C:\\SCANS\\");
  // The default name is QORN, then the job number, then the file type's extension (type 1 gives
  // TIF).
  EXPECT_STREQ(first->name, "QORN0.TIF");
  EXPECT_EQ(first->descreenUser[3], 65);
  EXPECT_EQ(first->descreenUser[4], 150);
  EXPECT_EQ(first->descreenUser[8], 250);

  first->scanMode = MODE_GRAY;
  first->frame = RECT{0, 0, 600, 600};
  ScanJob* copy = Job_New(0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->scanMode, MODE_GRAY);
  EXPECT_EQ(copy->frame.right, 600);
  EXPECT_STREQ(copy->name, "QORN1.TIF");  // QORN0 is the first job's
  EXPECT_EQ(g_settings.jobCount, 2);
  EXPECT_EQ(Numbers(), (std::vector<int>{0, 1}));
  EXPECT_EQ(g_hookCalls.back(), "JobList_Refresh(1)");
}

// Numbers are never reused: after job 1 is deleted the next job is 3, while positions are
// renumbered to run from 0.
TEST_F(JobListTest, DeletingKeepsNumbersAndRenumbersPositions) {
  Job_New(1);
  ScanJob* middle = Job_New(1);
  Job_New(1);
  UIValue_Set(kValCurrentJob, &middle);
  ASSERT_EQ(Job_DeleteCurrent(), 1);
  EXPECT_EQ(Numbers(), (std::vector<int>{0, 2}));
  EXPECT_EQ(Positions(), (std::vector<int>{0, 1}));
  EXPECT_EQ(g_settings.currentJob, g_jobList);  // the predecessor
  EXPECT_EQ(g_settings.jobCount, 2);
  EXPECT_EQ(Job_New(1)->number, 3);

  // Deleting the head makes its successor head and current.
  ScanJob* head = g_jobList;
  UIValue_Set(kValCurrentJob, &head);
  ASSERT_EQ(Job_DeleteCurrent(), 1);
  EXPECT_EQ(Numbers(), (std::vector<int>{2, 3}));
  EXPECT_EQ(Positions(), (std::vector<int>{0, 1}));
  EXPECT_EQ(g_settings.currentJob, g_jobList);

  ASSERT_EQ(Job_DeleteCurrent(), 1);
  EXPECT_EQ(Job_DeleteCurrent(), 0);  // the last job stays
  EXPECT_EQ(Numbers(), (std::vector<int>{3}));
}

// Job_FreeAll(0) frees every job except the current one, which is left alone in the list at
// position 0. Job_FreeAll(1) also frees that job and clears the current job.
TEST_F(JobListTest, FreeAllKeepsOnlyTheCurrentJob) {
  Job_New(1);
  ScanJob* keep = Job_New(1);
  Job_New(1);
  UIValue_Set(kValCurrentJob, &keep);
  Job_FreeAll(0);
  EXPECT_EQ(g_jobList, keep);
  EXPECT_EQ(keep->next, nullptr);
  EXPECT_EQ(keep->position, 0);
  Job_FreeAll(1);
  EXPECT_EQ(g_jobList, nullptr);
  EXPECT_EQ(g_settings.currentJob, nullptr);
}

// A failed GlobalAlloc leaves both the list and the count as they were.
TEST_F(JobListTest, NewJobWithoutMemoryChangesNothing) {
  Job_New(1);
  Fault("GlobalAlloc");
  EXPECT_EQ(Job_New(1), nullptr);
  EXPECT_EQ(Numbers(), (std::vector<int>{0}));
  EXPECT_EQ(g_settings.jobCount, 1);
}

// Frames are half-open, so right and bottom edges lie outside. x = 1200 misses a but hits b, and
// 2400 misses both. A hit makes that job current; a miss leaves the current job as it was, still
// b.
TEST_F(JobListTest, HitTestExcludesRightAndBottomEdges) {
  ScanJob* a = Job_New(1);
  a->frame = RECT{0, 0, 1200, 1200};
  ScanJob* b = Job_New(1);
  b->frame = RECT{600, 600, 2400, 2400};
  EXPECT_EQ(Job_HitTest(700, 700), a);  // the first in list order
  EXPECT_EQ(g_settings.currentJob, a);
  EXPECT_EQ(Job_HitTest(1200, 700), b);
  EXPECT_EQ(Job_HitTest(2400, 700), nullptr);
  EXPECT_EQ(Job_HitTest(700, 2400), nullptr);
  EXPECT_EQ(g_settings.currentJob, b);

  // Job_NumberAt looks up a job by position and Job_FindByNumber by number. Both return 0 when no
  // such job exists.
  int number = -1;
  EXPECT_EQ(Job_NumberAt(&number, 1), 1);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(Job_NumberAt(&number, 2), 0);
  ScanJob* found = nullptr;
  EXPECT_EQ(Job_FindByNumber(&found, 0), 1);
  EXPECT_EQ(found, a);
  EXPECT_EQ(Job_FindByNumber(&found, 7), 0);
}

// The cases cover these behaviours: a recognised extension is replaced; an unrecognised suffix is
// kept and the new extension appended; type 9 removes the extension; and a 31-character name is
// cut to 27 so that with .TIF it still fits the 32-byte buffer.
TEST_F(JobListTest, Extensions) {
  const struct {
    const char* in;
    int type;
    const char* out;
  } cases[] = {
      {"SCAN", 0, "SCAN.BMP"},
      {"SCAN.TIF", 5, "SCAN.JPG"},
      {"SCAN.TIF", 9, "SCAN"},
      {"A.B", 2, "A.B.PCX"},
      {"X.PSD", 3, "X.PSD"},
      {"PIC.1234", 4, "PIC.1234.TGA"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345", 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1.TIF"},
  };
  for (const auto& c : cases) {
    char name[32];
    strcpy(name, c.in);
    Job_SetExtension(name, c.type);
    EXPECT_STREQ(name, c.out) << c.in;
  }
}

// Names hold at most 8 characters before the dot. ABCDEFGH with number 0 becomes ABCDEFG0.
// Trailing digits already in the name are kept. A five-digit run is cut to its last four, and an
// empty name takes QORN plus the number, so 12345 becomes QORN2345.
TEST_F(JobListTest, OutputNames) {
  const struct {
    const char* name;
    int number, type;
    const char* expected;
  } cases[] = {
      {"", 5, 1, "QORN5.TIF"},
      {"ABCDEFGH.BMP", 0, 0, "ABCDEFG0.BMP"},
      {"SCAN12.TIF", 0, 1, "SCAN12.TIF"},
      {"SCAN12345.TIF", 0, 1, "SCAN2345.TIF"},  // four digits at most, base shortened
      {"PIC", 0, 5, "PIC0.JPG"},
      {"", 12345, 2, "QORN2345.PCX"},
  };
  ScanJob* job = Job_New(1);
  for (const auto& c : cases) {
    strcpy(job->name, c.name);
    job->number = c.number;
    job->fileType = c.type;
    EXPECT_EQ(Job_MakeFileName(job), 1);
    EXPECT_STREQ(job->name, c.expected) << c.name;
  }
}

// The disk check ignores case: scan12.tif blocks SCAN12, and SCAN13 is taken too, so counting goes
// on to 14. A copy skips names held by other jobs. Job_NameInUse also ignores case and skips the
// job whose number it is given.
TEST_F(JobListTest, NamesSkipTakenFilesAndOtherJobs) {
  WriteWinFile("C:\\SCANS\\scan12.tif", "x");
  WriteWinFile("C:\\SCANS\\SCAN13.TIF", "x");
  ScanJob* job = Job_New(1);
  strcpy(job->name, "SCAN12.TIF");
  Job_MakeFileName(job);
  EXPECT_STREQ(job->name, "SCAN14.TIF");
  ScanJob* other = Job_New(0);  // copies SCAN14.TIF, taken by the first job
  EXPECT_STREQ(other->name, "SCAN15.TIF");
  EXPECT_TRUE(Job_NameInUse(other->number, "c:\\scans\\", "scan14.tif"));
  EXPECT_FALSE(Job_NameInUse(job->number, "C:\\SCANS\\", "SCAN14.TIF"));

  // Counting wraps from 9999 to 0.
  WriteWinFile("C:\\SCANS\\Z9999.BMP", "x");
  strcpy(job->name, "Z9999.BMP");
  job->fileType = 0;
  Job_MakeFileName(job);
  EXPECT_STREQ(job->name, "Z0.BMP");
}

// With B0 to B9999 all present, every number is taken, so the call returns 0 and leaves the name
// unchanged.
TEST_F(JobListTest, FullDirectoryEndsWithFailure) {
  ScanJob* job = Job_New(1);
  strcpy(job->name, "B.BMP");
  job->fileType = 0;
  const std::string dir = MapPath("C:\\SCANS");
  for (int i = 0; i < 10000; ++i) std::ofstream(dir + "/B" + std::to_string(i) + ".BMP");
  EXPECT_EQ(Job_MakeFileName(job), 0);
  EXPECT_STREQ(job->name, "B.BMP");
}

// Traced results: LPI codes are multiplied by the quality factor 1.5, so 175 → 262.5 → 263, 55 →
// 82.5 → 83, and USER2 reads customRes[4] 100 → 150. DPI codes above the 9600 at offset 4 are
// capped, USER1 reads customRes[0], and an unlisted code or kind gives 100.
TEST_F(JobListTest, OutputResolutionCodes) {
  ScanJob* job = Job_New(1);
  job->customRes[0] = 333;
  job->customRes[4] = 100;
  g_prefs.qualityFactor = 1.5f;
  const struct {
    int kind, code, dpi;
  } cases[] = {
      {RES_KIND_DPI, RES_DPI_1400, 1400}, {RES_KIND_DPI, RES_DPI_75, 75},
      {RES_KIND_DPI, RES_DPI_300, 300},   {RES_KIND_DPI, RES_DPI_USER1, 333},
      {RES_KIND_DPI, RES_DPI_1600, 1600}, {RES_KIND_DPI, RES_DPI_6400, 6400},
      {RES_KIND_DPI, RES_DPI_9600, 9600}, {RES_KIND_DPI, RES_DPI_10000, 9600},
      {RES_KIND_DPI, 2144, 100},          {RES_KIND_LPI, RES_LPI_175, 263},
      {RES_KIND_LPI, RES_LPI_600, 900},   {RES_KIND_LPI, RES_LPI_55, 83},
      {RES_KIND_LPI, RES_LPI_USER2, 150}, {2205, RES_DPI_300, 100},
  };
  for (const auto& c : cases) {
    job->resolutionKind = c.kind;
    job->dpiCode = job->lpiCode = c.code;
    EXPECT_EQ(Job_GetOutputResolution(job), c.dpi) << c.kind << " " << c.code;
  }
  // The debug log holds the computed LPI result.
  EXPECT_NE(DebugText().find("\nResolution = 263\n"), std::string::npos);
}

// c and d share a top and keep list order, and both come before a because they are sorted by top.
// b, on the high lens, comes last despite having the smallest top.
TEST_F(JobListTest, BatchOrderByLensAndTop) {
  g_scanner.deviceCaps[14] = 2;
  ScanJob* a = Job_New(1);
  a->frame = RECT{0, 5000, 100, 5100};
  ScanJob* b = Job_New(1);
  b->frame = RECT{0, 100, 100, 200};
  b->lensControl = 1;  // high-power lens: after every low-lens job
  ScanJob* c = Job_New(1);
  c->frame = RECT{0, 2000, 100, 2100};
  ScanJob* d = Job_New(1);
  d->frame = RECT{0, 2000, 100, 2100};
  g_settings.jobRunMode = RUN_BATCH;  // batch mode
  g_scanner.deviceCaps[66] = 0x08;    // not in one pass: lens by control
  Job_BuildBatch();
  EXPECT_EQ(g_settings.currentJob, d);
  std::vector<ScanJob*> order;
  for (BatchNode* node = g_batchList; node; node = node->next) order.push_back(node->job);
  EXPECT_EQ(order, (std::vector<ScanJob*>{c, d, a, b}));
  EXPECT_EQ(Job_NextInBatch(a), b);
  EXPECT_EQ(Job_NextInBatch(b), nullptr);
  EXPECT_TRUE(Job_InBatch(d));

  EXPECT_EQ(Job_DiffersFromNext(a), 0);  // not a batch-order run
  g_scanner.runKind = kRunBatchOrder;
  // Null, and c followed by d on the same lens, give 0. a, followed by b on the other lens, gives
  // 1, and so does b as the last job. With capability byte 14 at 1, a no longer differs.
  EXPECT_EQ(Job_DiffersFromNext(nullptr), 0);
  EXPECT_EQ(Job_DiffersFromNext(c), 0);
  EXPECT_EQ(Job_DiffersFromNext(a), 1);
  EXPECT_EQ(Job_DiffersFromNext(b), 1);  // the last
  g_scanner.deviceCaps[14] = 1;
  EXPECT_EQ(Job_DiffersFromNext(a), 0);

  Job_ClearBatch();
  EXPECT_EQ(g_batchList, nullptr);
  EXPECT_FALSE(Job_InBatch(c));
}

}  // namespace

namespace {

// The size counts the terminator: C:\SCANS\A.TIF is 14 characters, so size 14 fails with an empty
// output and 15 fits. An empty directory adds no backslash, and an empty name gives an empty
// result.
TEST(PathJoinTest, JoinsWithOneBackslashAndRefusesOverflow) {
  const struct {
    const char* dir;
    const char* name;
    size_t size;
    int ok;
    const char* out;
  } cases[] = {
      {"C:\\SCANS", "A.TIF", 64, 1, "C:\\SCANS\\A.TIF"},
      {"C:\\SCANS\\", "A.TIF", 64, 1, "C:\\SCANS\\A.TIF"},
      {"", "A.TIF", 64, 1, "A.TIF"},
      {"C:\\SCANS", "", 64, 1, ""},
      {"C:\\SCANS", "A.TIF", 14, 0, ""},
      {"C:\\SCANS", "A.TIF", 15, 1, "C:\\SCANS\\A.TIF"},
  };
  for (const auto& c : cases) {
    char out[64] = "junk";
    EXPECT_EQ(Path_Join(c.dir, c.name, out, c.size), c.ok) << c.dir << " " << c.name << " " << c.size;
    EXPECT_STREQ(out, c.out);
  }
}

}  // namespace
