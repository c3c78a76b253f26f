// The Information and Firmware Update pages against the simulated machine.
#include <cstring>

#include "PagesFixture.h"

namespace {
// The Information page tests use the pages fixture as it is.
class InfoPageTest : public PagesTest {};

// Stores value big-endian in four bytes at offset, the byte order in which the machine block's
// counters are read.
void PutCount(BYTE* block, int offset, uint32_t value) {
  block[offset] = BYTE(value >> 24);
  block[offset + 1] = BYTE(value >> 16);
  block[offset + 2] = BYTE(value >> 8);
  block[offset + 3] = BYTE(value);
}

TEST_F(InfoPageTest, ShowsVersionsMemoryAndCounters) {
  BYTE block[259];
  ASSERT_TRUE(SimMachine_GetMachineBlock(block));
  // Offsets in the reply less its 10-byte header.
  block[122 - 10] = 100;
  PutCount(block, 123 - 10, 12345);
  // 0x80000000 and 0xFFFFFFFF test the top bit: the page shows the counts as signed numbers,
  // "-2147483648" and "-1".
  PutCount(block, 127 - 10, 0x80000000u);
  PutCount(block, 131 - 10, 0);
  PutCount(block, 135 - 10, 7);
  PutCount(block, 139 - 10, 0xFFFFFFFFu);
  PutCount(block, 143 - 10, 2);
  ASSERT_TRUE(SimMachine_SetMachineBlock(block));
  CInfo page;
  Show(page);
  EXPECT_EQ(NotResponding(), 0);
  EXPECT_EQ(TextOf(page, IDC_INFO_MODEL).rfind("SOLVI 610 FAX", 0), 0u);
  EXPECT_EQ(TextOf(page, IDC_INFO_FIRMWARE), "1.00A");
  EXPECT_EQ(TextOf(page, IDC_INFO_ENGINE), "E1.00");
  // Version texts keep the machine's trailing blanks.
  EXPECT_EQ(TextOf(page, IDC_INFO_EMULATION1), "PCL6 1.00      ");
  // A free memory byte of 100 is shown padded as " 100 % ".
  EXPECT_EQ(TextOf(page, IDC_INFO_FREE_MEMORY), " 100 % ");
  EXPECT_EQ(TextOf(page, IDC_INFO_PLATEN_SCANS), "12345");
  EXPECT_EQ(TextOf(page, IDC_INFO_ADF_SCANS), "-2147483648");
  EXPECT_EQ(TextOf(page, IDC_INFO_PRINTS), "0");
  EXPECT_EQ(TextOf(page, IDC_INFO_DRUM), "7");
  EXPECT_EQ(TextOf(page, IDC_INFO_ADF_JAMS), "-1");
  EXPECT_EQ(TextOf(page, IDC_INFO_PRINT_JAMS), "2");

  // Refresh shows what the machine holds now.
  PutCount(block, 123 - 10, 12346);
  ASSERT_TRUE(SimMachine_SetMachineBlock(block));
  // Refresh reads the machine block again and updates the fields from it.
  Click(page.m_hWnd, IDC_PAGE_REFRESH);
  EXPECT_EQ(TextOf(page, IDC_INFO_PLATEN_SCANS), "12346");
}

TEST_F(InfoPageTest, AMachineThatIsOffShowsNotRespondingOnceAndEmptyFields) {
  Option("mute", "1");
  CInfo page;
  Show(page);
  // A silent machine gives one not-responding notice when the page is shown, and every field stays
  // blank.
  EXPECT_EQ(NotResponding(), 1);
  for (int id : {IDC_INFO_MODEL, IDC_INFO_FIRMWARE, IDC_INFO_FREE_MEMORY, IDC_INFO_PRINT_JAMS})
    EXPECT_EQ(TextOf(page, id), "") << id;
}

TEST_F(InfoPageTest, AFailedRefreshLeavesThePageAsItWas) {
  CInfo page;
  Show(page);
  ASSERT_EQ(TextOf(page, IDC_INFO_FIRMWARE), "1.00A");
  Option("mute", "1");
  Click(page.m_hWnd, IDC_PAGE_REFRESH);
  EXPECT_EQ(NotResponding(), 1);
  // A failed refresh keeps the earlier texts instead of clearing them.
  EXPECT_EQ(TextOf(page, IDC_INFO_FIRMWARE), "1.00A");
  EXPECT_EQ(TextOf(page, IDC_INFO_FREE_MEMORY), " 100 % ");
}
}  // namespace
