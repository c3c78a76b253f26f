// The Phonebook page with its entry editor and group dial dialog, the
// reference counts and deletion rules of the phone-book table, and the
// phone-book files (.pbf).
#pragma once
#include "filter_edit.h"
#include "image_button.h"
#include "afxcmn.h"
#include "afxdlgs.h"

// 0 while the one-touch view is shown, 1 for the speed-dial view.
extern int g_phonebookView;
// Per slot, for the group dial dialog: 0 not yet seen, 1 available, 2 member.
extern int g_groupMemberState[];
// Per slot: 1 once a one-touch key was linked to speed-dial entry 1 in this run.
extern unsigned char g_linkedToFirst[];

// The 40 header bytes of phone-book files: a save writes them, a load with
// the right signature replaces them.
inline constexpr int kPbfHeaderSize = 40;
extern unsigned char g_pbfHeader[kPbfHeaderSize];

// 1 written, 0 when the file could not be written whole (a file that was
// there is then left as it was).
int SavePhonebookFile(const char* path);
// 1 loaded, 0 when the file does not open, is shorter than its header or
// its signature differs; then the table and g_pbfHeader stay as they were.
int LoadPhonebookFile(const char* path);

class CPhonebook : public CPropertyPage {
 public:
  CPhonebook();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void DoDataExchange(CDataExchange* dx) override;

  // Recomputes every slot's reference count from the table.
  static void CountGroupRefs();
  // The table side of Delete on slot s in the given view (1 speed dial):
  // FALSE (after a beep) when the slot is protected.
  static BOOL DeleteSlot(int slot, int speedDialView);
  // The table side of Delete All; beeps once for every slot kept.
  static void DeleteAllSlots();

  void OnOneTouch();
  void OnSpeedDial();
  void FillList();
  void UpdateButtons(int row);
  void OnRead();
  void OnWrite();
  void OnEdit();
  void OnGroupDial();
  void OnDelete();
  void OnDeleteAll();

  CListCtrl m_list;
  int m_firstSlot = 0;
  int m_endSlot = 0;
  int m_view = 0;  // 0 one touch, 1 speed dial
  unsigned char m_groupData[46] = {};

 protected:
  DECLARE_MESSAGE_MAP()
  LRESULT OnCreate(WPARAM, LPARAM);
  void OnClickList(NMHDR*, LRESULT* result);
  void OnDblclkList(NMHDR*, LRESULT* result);

 private:
  int SelectedRow() const { return m_list.GetNextItem(-1, LVNI_SELECTED); }
  // The row's slot, or -1 when the row is not one of the view.
  int SlotOfRow(int row) const;
  void ShowRow(int row);
};

// Edits the name and number of a number entry.
class CEditEntryDlg : public CDialog {
 public:
  explicit CEditEntryDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnChangeName();
  void OnChangeNumber();

  int m_slot = 0;
  CString m_name, m_number;
  CFilterEdit m_nameEdit, m_numberEdit;
  CImageButton m_okButton, m_cancelButton;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  void OnChangeText(CFilterEdit& edit, CString& member);
  BOOL m_showing = FALSE;
};

// Makes or edits a group: the members of a speed-dial group, or the
// speed-dial group a one-touch key dials.
class CGroupDialDlg : public CDialog {
 public:
  explicit CGroupDialDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  void OnSelchangeType();
  void OnAdd();
  void OnRemove();

  int m_slot = 0;
  CString m_name;
  unsigned char m_data[46] = {};
  int m_typeIndex = 0;
  int m_firstOffered = 0;
  int m_endOffered = 0;
  CFilterEdit m_nameEdit;
  CComboBox m_typeList;
  CListCtrl m_included, m_available;
  CImageButton m_okButton, m_cancelButton;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  bool OneTouchKey() const { return g_phonebookView == 0; }
  bool LinksToFirst() const;
  void FillIncluded();
  void AddRow(CListCtrl& list, const char* number, int slot, bool groupText);
  // The slot a row of either list names, or -1.
  int SlotOfRow(const CListCtrl& list, int row) const;
  void SetUpList(CListCtrl& list);
  unsigned char m_savedCounts[256] = {};
};

// The File menu's phone-book commands: the file dialog, then the load (which
// refills the page's list and recounts the references) or the save.
void LoadPhonebookCommand(CWnd* owner, CPhonebook* page);
void SavePhonebookCommand(CWnd* owner);
