// Job records: allocation, defaults and what the defaults keep.
#include "command_ids.h"
#include "engine_fixture.h"
#include "value_ids.h"
#include "window_seam.h"

namespace {

class RecordsTest : public EngineTest {};

TEST_F(RecordsTest, DefaultsOfANewJob) {
  ScanJob* job = MakeJob();
  ASSERT_NE(job, nullptr);
  // Locking selfHandle must give back the job pointer itself, so the record starts its own global
  // block; the unlock balances this lock.
  EXPECT_EQ(GlobalLock(job->selfHandle), job) << "the record lives in its own block";
  GlobalUnlock(job->selfHandle);
  EXPECT_EQ(job->frame.left, 1200);
  EXPECT_EQ(job->frame.bottom, 3600);
  EXPECT_EQ(job->gamma[0], 150);
  EXPECT_EQ(job->gamma[3], 100);
  // customRes and descreenUser each repeat these three values three times, so index i expects
  // groups[i % 3]: index 4 expects 125 and index 8 expects 250.
  const int groups[3] = {50, 125, 250};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(job->customRes[i], groups[i % 3]);
    EXPECT_EQ(job->descreenUser[i], groups[i % 3]);
  }
  // Each of the four channels starts with two curve knots at x 0 and 255, the upper one at y 255,
  // an output top of 255 and a shadow of 0.
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(job->knots.knotCount[c], 2);
    EXPECT_EQ(job->knots.knotX[c][0], 0);
    EXPECT_EQ(job->knots.knotX[c][1], 255);
    EXPECT_EQ(job->knots.knotY[c][1], 255);
    EXPECT_EQ(job->outputHigh[c], 255);
    EXPECT_EQ(job->shadow[c], 0);
  }
  EXPECT_EQ(job->threshold, 128);
  EXPECT_EQ(job->saturation, 100);
  EXPECT_EQ(job->scaleId, SCALE_100);
  EXPECT_EQ(job->widthUnit, 6);
  EXPECT_EQ(job->scaleLock, 1);
  EXPECT_EQ(job->scaleLeadsX, 1);
  EXPECT_FLOAT_EQ(job->scaleX, 100.0f);
  EXPECT_EQ(job->scanMode, MODE_RGB);
  EXPECT_EQ(job->source, SRC_REFLECTIVE);
  EXPECT_EQ(job->dpiCode, RES_DPI_300);
  EXPECT_EQ(job->lpiCode, RES_LPI_150);
  EXPECT_EQ(job->thirdResCode, RES_DPI_300);
  EXPECT_EQ(job->resolutionKind, RES_KIND_DPI);
  EXPECT_EQ(job->descreen, DESCREEN_NONE);
  EXPECT_EQ(job->filter, FILTER_NONE);
  EXPECT_EQ(job->usmAmount, 50);
  EXPECT_EQ(job->usmRadius, 10);
  EXPECT_EQ(job->calLamp, 128);
  EXPECT_EQ(job->autoLamp, 1);
  EXPECT_EQ(job->next, nullptr);
}

TEST_F(RecordsTest, DefaultHighlightsFollowTheCurrentModeAndSource) {
  struct Case {
    int mode;
    int source;
    int highlight[4];
  };
  // Reflective sources keep 255 on all four channels; on transmissive or slide-tray sources grey
  // and line art lower channel 0 to 175, while the colour modes lower channels 1 to 3 instead.
  const Case cases[] = {
      {MODE_RGB, SRC_REFLECTIVE, {255, 255, 255, 255}},         {MODE_GRAY, SRC_REFLECTIVE, {255, 255, 255, 255}},
      {MODE_GRAY, SRC_TRANSMISSIVE, {175, 255, 255, 255}},      {MODE_RGB, SRC_TRANSMISSIVE, {255, 175, 175, 175}},
      {MODE_12BIT_COLOR, SRC_SLIDE_TRAY, {255, 175, 175, 175}}, {MODE_LINEART, SRC_SLIDE_TRAY, {175, 255, 255, 255}},
  };
  // The new job's highlights follow the current job's mode and source, so each case changes the
  // current job before making a new one.
  ScanJob* current = MakeCurrentJob();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.source);
    current->scanMode = c.mode;
    current->source = c.source;
    ScanJob* job = MakeJob();
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(job->highlight[ch], c.highlight[ch]) << ch;
  }
  // Without a current job the mode counts as RGB colour on the flatbed.
  g_settings.currentJob = nullptr;
  ScanJob* job = MakeJob();
  EXPECT_EQ(job->highlight[0], 255);
  EXPECT_EQ(job->highlight[1], 255);
}

TEST_F(RecordsTest, DefaultsKeepTheJobsPlaceNameAndOutput) {
  ScanJob* job = MakeJob();
  // On an existing record Job_SetDefaults keeps its place in the chain, its handle, name,
  // directory, output format and counters, but puts toFile and hue back to 0.
  strcpy(job->name, "SCAN0001.BMP");
  strcpy(job->directory, "C:\\SCANS\\");
  job->fileType = 5;
  job->jpegQuality = 3;
  job->status = 2;
  job->position = 4;
  job->number = 9;
  job->toFile = 1;
  job->hue = 40;
  ScanJob* other = MakeJob();
  job->next = other;
  const HGLOBAL self = job->selfHandle;
  Job_SetDefaults(job);
  EXPECT_STREQ(job->name, "SCAN0001.BMP");
  EXPECT_STREQ(job->directory, "C:\\SCANS\\");
  EXPECT_EQ(job->fileType, 5);
  EXPECT_EQ(job->jpegQuality, 3);
  EXPECT_EQ(job->status, 2);
  EXPECT_EQ(job->position, 4);
  EXPECT_EQ(job->number, 9);
  EXPECT_EQ(job->next, other);
  EXPECT_EQ(job->selfHandle, self);
  EXPECT_EQ(job->toFile, 0);
  EXPECT_EQ(job->hue, 0);
}

TEST_F(RecordsTest, SettingsRunIsOneBlock) {
  ScanJob* job = MakeCurrentJob();
  ScanJob* source = MakeJob();
  source->highlight[0] = 201;
  source->hue = 77;
  source->outputLow[3] = 9;
  source->fileType = 4;
  // The run is kJobRunSize raw bytes starting at highlight, so copying from the source's highlight
  // carries hue and outputLow along with it.
  std::vector<unsigned char> run(kJobRunSize);
  memcpy(run.data(), &source->highlight, kJobRunSize);
  ASSERT_EQ(UIValue_Set(kValJobRun, run.data()), 0);
  EXPECT_EQ(job->highlight[0], 201);
  EXPECT_EQ(job->hue, 77);
  EXPECT_EQ(job->outputLow[3], 9);
  EXPECT_EQ(job->fileType, 0) << "fields after the run are not part of it";
  std::vector<unsigned char> back(kJobRunSize);
  ASSERT_EQ(UIValue_Get(kValJobRun, back.data()), 0);
  // Reading the run back gives the same bytes, so set and get cover the same span in the same
  // layout.
  EXPECT_EQ(back, run);
}

TEST_F(RecordsTest, AllocationFailureGivesNoJob) {
  const int before = WhMem_LiveGlobalBlocks();
  // The faults make the next GlobalAlloc, then the next GlobalLock, fail; after the lock failure
  // the block already allocated must be freed again, which the unchanged live count shows.
  Fault("GlobalAlloc");
  EXPECT_EQ(Job_Alloc(), nullptr);
  Fault("GlobalLock");
  EXPECT_EQ(Job_Alloc(), nullptr);
  EXPECT_EQ(WhMem_LiveGlobalBlocks(), before) << "nothing is left behind";
  ScanJob* job = Job_Alloc();
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(WhMem_LiveGlobalBlocks(), before + 1);
  // Job_Free releases the job's one block, and a null job changes nothing.
  Job_Free(job);
  Job_Free(nullptr);
  EXPECT_EQ(WhMem_LiveGlobalBlocks(), before);
}

}  // namespace
