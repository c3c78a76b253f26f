// Identity strings and GetDataSourceName with names longer than their fields.
#include "engine_fixture.h"

namespace {

class LongNameTest : public EngineTest {};

// The name is cut to 20 characters plus a terminator, and its length is returned; byte 21 keeps
// the fill.
TEST_F(LongNameTest, GetDataSourceNameCopiesTwentyCharacters) {
  char buffer[64];
  memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(GetDataSourceName(buffer), 20);
  EXPECT_STREQ(buffer, "Solvi 610 USB Networ");
  EXPECT_EQ(buffer[21], 'x') << "nothing beyond the 21 characters is written";
}

TEST_F(LongNameTest, IdentityStringsHoldThirtyThreeCharacters) {
  TW_IDENTITY app = AppIdentity(1), id{};
  ASSERT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
  // Identity strings keep only their first 33 characters.
  EXPECT_STREQ(id.ProductName, "Solvi 610 USB Network Scanner Edi");
  EXPECT_STREQ(id.Manufacturer, "Dornel Imaging Systems Internatio");
}

TEST_F(LongNameTest, NetworkEntryIsKeyedByTheShortName) {
  // The WIN.INI key is the 20-character cut name; with its value 1, Attach turns network mode on,
  // yet the product name stays cut at 33 characters.
  WriteWinFile("C:\\WINDOWS\\WIN.INI", "[QornScanner]\r\nSolvi 610 USB Networ=1\r\n");
  Attach();
  EXPECT_EQ(g_networkMode, 1);
  TW_IDENTITY app = AppIdentity(1), id{};
  ASSERT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
  EXPECT_STREQ(id.ProductName, "Solvi 610 USB Network Scanner Edi") << "no room left for the suffix";
}

}  // namespace
