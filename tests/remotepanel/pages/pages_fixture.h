// The pages of this folder in a sheet of their own, on a host window, with
// the simulated machine behind the chosen transport.
#pragma once
#include <string>

#include "fw_up.h"
#include "info.h"
#include "machine_data.h"
#include "panel_app_test.h"
#include "phonebook.h"
#include "phonebook_res.h"
#include "resource.h"

class PagesTest : public PanelAppTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  virtual Transport Port() const { return Transport::UsbNt; }
  // Adds the page to the sheet and shows it (its first read runs now).
  void Show(CPropertyPage& page);
  static HWND Item(CWnd& page, int id) { return GetDlgItem(page.m_hWnd, id); }
  static std::string TextOf(HWND window, int id);
  static std::string TextOf(CWnd& page, int id) { return TextOf(page.m_hWnd, id); }
  static bool Enabled(HWND window, int id) { return IsWindowEnabled(GetDlgItem(window, id)) != FALSE; }
  // Clicks a control and lets its messages run.
  static void Click(HWND window, int id);
  static void SelectRows(HWND list, std::initializer_list<int> rows);
  static std::string Cell(HWND list, int row, int column);
  static int Rows(HWND list) { return (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0); }
  // Replaces an edit's text by typing into it.
  static void TypeInto(HWND window, int id, const char* text);
  int Beeps() const { return Events(WH_EV_BEEP); }
  int NotResponding() const;

  // A machine slot as a write frame would set it.
  static void MachineSlot(int slot, int type, int link, const char* name, const unsigned char* data, size_t size);
  // A slot of the table in memory: type, link flag, name and data (the rest zero).
  static void TableSlot(int slot, int type, int link, const char* name, const unsigned char* data, size_t size);
  static void TableNumber(int slot, const char* name, const char* number) {
    TableSlot(slot, 0, 0, name, reinterpret_cast<const unsigned char*>(number), strlen(number));
  }
  static std::string SlotName(int slot) { return reinterpret_cast<const char*>(PhonebookSlot(slot) + kSlotName); }
  static std::string SlotNumber(int slot) { return reinterpret_cast<const char*>(PhonebookSlot(slot) + kSlotData); }

  HWND host_ = NULL;
  CPropertySheet sheet_;
};

// Group data of a speed-dial group with these speed-dial and one-touch slots.
std::string GroupData(std::initializer_list<int> speedDial, std::initializer_list<int> oneTouch);
