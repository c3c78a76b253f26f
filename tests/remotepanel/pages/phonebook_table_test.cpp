// Reference counts, Delete and Delete All on the table, and phone-book files.
#include <cstring>
#include <fstream>
#include <vector>

#include "pages_fixture.h"

namespace {
// Works on the in-memory table and phone-book files directly, without showing the page. The
// process-wide header is saved at SetUp and restored at TearDown.
class PhonebookTableTest : public PagesTest {
 protected:
  // Speed-dial slot 10: a group of speed-dial entries 3 and 5 and one-touch entry 2.
  void GroupOfThree(int link = 0) {
    TableNumber(2, "THREE", "333");
    TableNumber(4, "FIVE", "555");
    TableNumber(81, "OT TWO", "222");
    // Indices are 0-based: speed-dial entries 3 and 5 are bits 2 and 4, and one-touch key 2 (slot
    // 81) is bit 1.
    std::string data = GroupData({2, 4}, {1});
    TableSlot(10, 1, link, "GROUP", reinterpret_cast<const unsigned char*>(data.data()), data.size());
    // The table was filled by hand, so the reference counts are rebuilt from it here.
    CPhonebook::CountGroupRefs();
  }
  std::vector<unsigned char> Table() const { return {g_phonebook, g_phonebook + kSlotSize * g_phonebookSlots}; }
  std::vector<unsigned char> Header() const { return {g_pbfHeader, g_pbfHeader + kPbfHeaderSize}; }
  std::string FilePath(const char* name) const { return MapPath(std::string("C:\\") + name); }
  void WriteBytes(const char* name, const std::vector<unsigned char>& bytes) const {
    std::ofstream(FilePath(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  std::vector<unsigned char> ReadBytes(const char* name) const {
    std::ifstream in(FilePath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void TearDown() override {
    // The header record is process-wide: every test starts from the default.
    std::memcpy(g_pbfHeader, kDefaultHeader, kPbfHeaderSize);
    PagesTest::TearDown();
  }
  void SetUp() override {
    PagesTest::SetUp();
    // Taken after the base SetUp, so every test restores the header it started with.
    std::memcpy(kDefaultHeader, g_pbfHeader, kPbfHeaderSize);
  }
  unsigned char kDefaultHeader[kPbfHeaderSize] = {};
};

TEST_F(PhonebookTableTest, GroupMembersAreCountedAndProtected) {
  GroupOfThree();
  for (int slot = 0; slot < g_phonebookSlots; ++slot)
    EXPECT_EQ(g_slotRefCounts[slot], slot == 2 || slot == 4 || slot == 81 ? 1 : 0) << slot;
  // A counted member refuses deletion and beeps once.
  EXPECT_FALSE(CPhonebook::DeleteSlot(2, 1));
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(SlotName(2), "THREE");

  // Deleting the group zeroes its type, name and data and releases its three members, so member
  // slot 2 can then go.
  EXPECT_TRUE(CPhonebook::DeleteSlot(10, 1));
  EXPECT_EQ(PhonebookSlot(10)[kSlotType], 0);
  EXPECT_EQ(SlotName(10), "");
  for (int i = 0; i < kSlotDataWidth; ++i) EXPECT_EQ(PhonebookSlot(10)[kSlotData + i], 0);
  EXPECT_EQ(g_slotRefCounts[2] + g_slotRefCounts[4] + g_slotRefCounts[81], 0);
  EXPECT_TRUE(CPhonebook::DeleteSlot(2, 1));
  EXPECT_EQ(SlotName(2), "");
}

TEST_F(PhonebookTableTest, LinkFlagProtectsAndDeleteClearsOnlyAFlagOfOne) {
  GroupOfThree();
  PhonebookSlot(2)[kSlotLink] = 1;
  PhonebookSlot(4)[kSlotLink] = 2;
  EXPECT_TRUE(CPhonebook::DeleteSlot(10, 1));
  EXPECT_EQ(PhonebookSlot(2)[kSlotLink], 0);
  // Only a link value of 1 is cleared when the group goes. A value of 2 stays and still makes
  // DeleteSlot refuse slot 4.
  EXPECT_EQ(PhonebookSlot(4)[kSlotLink], 2);
  EXPECT_FALSE(CPhonebook::DeleteSlot(4, 1));
}

TEST_F(PhonebookTableTest, DeleteAllReleasesMembersFirst) {
  GroupOfThree();
  TableNumber(0, "ONE", "111");
  // Members are released before their slots are cleared, so none is refused and nothing beeps.
  CPhonebook::DeleteAllSlots();
  EXPECT_EQ(Beeps(), 0);
  for (int slot = 0; slot < g_phonebookSlots; ++slot) {
    EXPECT_EQ(PhonebookSlot(slot)[kSlotType], 0) << slot;
    EXPECT_EQ(SlotName(slot), "") << slot;
    EXPECT_EQ(g_slotRefCounts[slot], 0) << slot;
  }
}

TEST_F(PhonebookTableTest, DeleteAllKeepsALinkedGroupAndItsMembers) {
  GroupOfThree(1);
  TableNumber(0, "ONE", "111");
  CPhonebook::DeleteAllSlots();
  // The linked group and its three members are kept, with one beep for each of the four. Only slot
  // 0 is cleared.
  EXPECT_EQ(Beeps(), 4);
  EXPECT_EQ(SlotName(0), "");
  for (int slot : {2, 4, 81, 10}) EXPECT_NE(SlotName(slot), "") << slot;
  EXPECT_EQ(PhonebookSlot(10)[kSlotType], 1);
}

TEST_F(PhonebookTableTest, OneTouchKeyLinkedToTheFirstEntry) {
  TableNumber(0, "FIRST", "100");
  const unsigned char link[] = {0x00, 0xFF};
  // The key's data, 0 then 0xFF, links to slot 0, and CountGroupRefs counts that link.
  TableSlot(85, 1, 0, "KEY", link, sizeof link);
  PhonebookSlot(0)[kSlotLink] = 1;
  CPhonebook::CountGroupRefs();
  EXPECT_EQ(g_slotRefCounts[0], 1);
  EXPECT_TRUE(CPhonebook::DeleteSlot(85, 0));
  EXPECT_EQ(g_slotRefCounts[0], 0);
  EXPECT_EQ(PhonebookSlot(0)[kSlotLink], 0);
  EXPECT_EQ(PhonebookSlot(85)[kSlotType], 0);
}

TEST_F(PhonebookTableTest, BitsAndLinksThatNameNoSlotAreIgnored) {
  // Every bit set: speed-dial bits 80 to 199 and one-touch bits 40 to 55 name no slot.
  std::vector<unsigned char> all(46, 0xFF);
  TableSlot(3, 1, 0, "ALL", all.data(), all.size());
  const unsigned char far[] = {200, 0};
  TableSlot(90, 1, 0, "FAR", far, sizeof far);
  CPhonebook::CountGroupRefs();
  // Every slot gets exactly one count: the bits that name no slot and the link to 200 are skipped.
  for (int slot = 0; slot < g_phonebookSlots; ++slot) EXPECT_EQ(g_slotRefCounts[slot], 1) << slot;
  CPhonebook::DeleteAllSlots();
  CPhonebook::CountGroupRefs();
  // After Delete All no group remains, so every count is 0.
  for (int slot = 0; slot < g_phonebookSlots; ++slot) EXPECT_EQ(g_slotRefCounts[slot], 0) << slot;
}

TEST_F(PhonebookTableTest, SaveThenLoadGivesTheTableByteForByte) {
  GroupOfThree();
  // Edited texts leave 0xFF after their terminators.
  unsigned char* s = PhonebookSlot(7);
  std::memset(s + kSlotName, 0xFF, kSlotNameWidth);
  std::memcpy(s + kSlotName, "EDITED", 7);
  std::memset(s + kSlotData, 0xFF, kSlotDataWidth);
  std::memcpy(s + kSlotData, "12P34", 6);
  std::vector<unsigned char> before = Table();
  ASSERT_EQ(SavePhonebookFile("C:\\book.pbf"), 1);
  std::vector<unsigned char> file = ReadBytes("book.pbf");
  // The file starts with the 40-byte default header: the signature, its zero padding and the
  // version.
  ASSERT_EQ(file.size(), 8440u);
  EXPECT_EQ(std::memcmp(file.data(),
                        "KDX FAX-RCP Phonebook\0\0\0"
                        "1.00\0\0\0\0\x14\0P\0\0\0\0\0",
                        40),
            0);

  // The table is zeroed, so matching it afterwards can only come from the load.
  std::memset(g_phonebook, 0, kSlotSize * g_phonebookSlots);
  ASSERT_EQ(LoadPhonebookFile("C:\\book.pbf"), 1);
  EXPECT_EQ(Table(), before);
}

TEST_F(PhonebookTableTest, ALoadedHeaderIsRepeatedByTheNextSave) {
  std::vector<unsigned char> file(8440, 0);
  std::memcpy(file.data(), "KDX FAX-RCP Phonebook", 21);
  std::memcpy(file.data() + 24, "2.10", 4);
  file[33] = 0x77;
  WriteBytes("other.pbf", file);
  ASSERT_EQ(LoadPhonebookFile("C:\\other.pbf"), 1);
  ASSERT_EQ(SavePhonebookFile("C:\\again.pbf"), 1);
  // The load keeps the file's header, with its other version and changed byte 33, and the next
  // save writes it back unchanged.
  EXPECT_EQ(ReadBytes("again.pbf"), file);
}

TEST_F(PhonebookTableTest, DamagedFilesAreRefusedOrTakenOnlyAsFarAsTheyGo) {
  GroupOfThree();
  std::vector<unsigned char> table = Table();
  std::vector<unsigned char> header = Header();
  std::vector<unsigned char> good(8440, 0);
  std::memcpy(good.data(), "KDX FAX-RCP Phonebook", 21);
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  std::vector<unsigned char> otherText = good;
  std::memcpy(otherText.data(), "KDX FAX-RCP Settings", 21);
  std::vector<unsigned char> longer = good;
  longer[21] = 'X';  // the signature does not end where it should
  // Each refused file returns 0 and leaves both the table and the header as they were.
  const Case refused[] = {
      {"empty", {}},
      {"header cut short", std::vector<unsigned char>(good.begin(), good.begin() + 30)},
      {"other text", otherText},
      {"longer signature", longer},
  };
  for (const Case& c : refused) {
    WriteBytes("bad.pbf", c.bytes);
    EXPECT_EQ(LoadPhonebookFile("C:\\bad.pbf"), 0) << c.what;
    EXPECT_EQ(Table(), table) << c.what;
    EXPECT_EQ(Header(), header) << c.what;
  }
  // A file that does not exist is refused as well.
  EXPECT_EQ(LoadPhonebookFile("C:\\missing.pbf"), 0);

  // A file that ends inside slot 3 replaces slots 0 to 2 only; texts without
  // terminators in the file get them.
  std::vector<unsigned char> shortFile(good.begin(), good.begin() + 40 + 3 * kSlotSize + 30);
  std::memset(shortFile.data() + 40 + kSlotName, 'A', 21);
  std::memset(shortFile.data() + 40 + kSlotData, '9', 47);
  // 21 name bytes of 'A' and 47 data bytes of '9' read back as 20 and 46, so the load writes a
  // terminator over the last byte of each. Slot 3's 30 bytes of 0x55 are not taken.
  std::memset(shortFile.data() + 40 + 3 * kSlotSize, 0x55, 30);
  WriteBytes("short.pbf", shortFile);
  ASSERT_EQ(LoadPhonebookFile("C:\\short.pbf"), 1);
  EXPECT_EQ(SlotName(0), std::string(20, 'A'));
  EXPECT_EQ(SlotNumber(0), std::string(46, '9'));
  // Slot 2 took the file's zero bytes, so THREE is gone.
  EXPECT_EQ(SlotName(2), "");
  // From slot 3 on, the table keeps its bytes.
  EXPECT_EQ(std::vector<unsigned char>(g_phonebook + 3 * kSlotSize, g_phonebook + g_phonebookSlots * kSlotSize),
            std::vector<unsigned char>(table.begin() + 3 * kSlotSize, table.end()));
}

TEST_F(PhonebookTableTest, SaveToAFolderThatDoesNotExistFails) {
  // The save answers 0 when the folder does not exist.
  EXPECT_EQ(SavePhonebookFile("C:\\NO\\SUCH\\FOLDER\\book.pbf"), 0);
}
}  // namespace
