/*
 * A property page that shows the model and firmware versions read from the machine and downloads a
 * chosen image file to it in 4096-byte chunks. Browsing checks that the file starts with "$IMG"
 * and only then enables the update button. OnUpdate reopens the file from the stored path, so a
 * file that has gone away disables the button again. Over ECP the port is opened once, set by
 * three control codes and written directly. Other ports first send a start frame that must be
 * answered, then send each chunk through SendToDevice. Both paths share Transfer for progress and
 * completion.
 */
#include "fw_up.h"

#include <cstring>
#include <vector>

#include "machine_data.h"
#include "port_state.h"
#include "protocol.h"
#include "rcp_app.h"
#include "transport.h"
#include "phonebook_res.h"
#include "resource.h"

namespace {
constexpr int kChunk = 4096;
constexpr unsigned char kStartFrame[8] = {0x1B, kClassFirmware, 0x00, 0x04, 0x50, 0xE0, 0x82, 0x05};
constexpr unsigned char kEcpStartFrame[8] = {0x1B, kClassFirmware, 0x00, 0x04, 0x40, 0xE0, 0x82, 0x05};
constexpr int kStartReply = 9;

CString LoadText(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// Sends a chunk; a short send is completed after a second, and when that
// sends nothing, once more after another second. Answers the bytes sent.
int SendChunk(const unsigned char* bytes, int count, const std::function<int(const unsigned char*, int)>& send) {
  // The first retry comes after one second. A second retry happens only when the first sends
  // nothing, and a result that is still short makes Transfer fail.
  int sent = send(bytes, count);
  if (sent < count) {
    Sleep(1000);
    int more = send(bytes + sent, count - sent);
    if (more == 0) {
      Sleep(1000);
      more = send(bytes + sent, count - sent);
    }
    sent += more;
  }
  return sent;
}
}  // namespace

BEGIN_MESSAGE_MAP(CFwUp, CPropertyPage)
ON_BN_CLICKED(IDC_PAGE_REFRESH, OnRefresh)
ON_BN_CLICKED(IDC_FW_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_FW_UPDATE, OnUpdate)
END_MESSAGE_MAP()

CFwUp::CFwUp() : CPropertyPage(IDD_FWUP) { m_message = LoadText(IDS_FW_SELECT_FILE); }

void CFwUp::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_FW_PROGRESS, m_progress);
  DDX_Text(dx, IDC_INFO_MODEL, m_modelName);
  DDX_Text(dx, IDC_INFO_FIRMWARE, m_firmwareVersion);
  DDX_Text(dx, IDC_INFO_EMULATION1, m_emulation1Version);
  DDX_Text(dx, IDC_INFO_EMULATION2, m_emulation2Version);
  DDX_Text(dx, IDC_FW_FILE_NAME, m_fileName);
  DDX_Text(dx, IDC_FW_FILE_SIZE, m_fileSize);
  DDX_Text(dx, IDC_FW_PERCENT, m_percent);
  DDX_Text(dx, IDC_FW_MESSAGE, m_message);
}

BOOL CFwUp::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Opening the page performs a machine-block read with its wait.
  OnRefresh();
  return TRUE;
}

void CFwUp::EnableUpdate(BOOL enable) {
  if (CWnd* update = GetDlgItem(IDC_FW_UPDATE)) update->EnableWindow(enable);
}

void CFwUp::OnRefresh() {
  // On a false result the displayed fields are left as they were.
  if (!PageExchange(ReadMachineBlock)) return;
  m_modelName = g_machineData.modelName;
  m_emulation1Version = g_machineData.emulation1Version;
  m_emulation2Version = g_machineData.emulation2Version;
  m_firmwareVersion = g_machineData.firmwareVersion;
  ShowMembers();
}

void CFwUp::OnBrowse() {
  CFileDialog dlg(TRUE, nullptr, nullptr, 0, "All files (*.*)|*.*||", this);
  if (dlg.DoModal() != IDOK) return;
  m_fileName = dlg.GetFileName();
  m_filePath = dlg.GetPathName();
  HANDLE file =
      CreateFileA(m_filePath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  // A file that will not open clears the selection and disables updating.
  if (file == INVALID_HANDLE_VALUE) {
    m_fileName.Empty();
    m_filePath.Empty();
    EnableUpdate(FALSE);
    ShowMembers();
    return;
  }
  // Shows the size's low 32 bits, for example "123456 Byte".
  m_fileSize.Format("%d %s", (int)GetFileSize(file, NULL), "Byte");
  char head[4] = {};
  DWORD got = 0;
  // Only a file whose first four bytes are "$IMG" enables updating; in that case the current
  // message is kept.
  if (ReadFile(file, head, sizeof head, &got, NULL) && got == sizeof head && std::memcmp(head, "$IMG", 4) == 0) {
    EnableUpdate(TRUE);
  } else {
    m_message = LoadText(IDS_FW_INVALID_FILE);
    EnableUpdate(FALSE);
  }
  ShowMembers();
  // The handle is closed here, and OnUpdate reopens the file by its path.
  CloseHandle(file);
}

HANDLE CFwUp::OpenImage() {
  // An empty path or a failed open clears the selection, disables updating and returns
  // INVALID_HANDLE_VALUE, which both callers test.
  HANDLE file = m_filePath.IsEmpty() ? INVALID_HANDLE_VALUE
                                     : CreateFileA(m_filePath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                                   FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    m_fileName.Empty();
    m_filePath.Empty();
    EnableUpdate(FALSE);
    ShowMembers();
  }
  return file;
}

void CFwUp::Transfer(HANDLE file, unsigned char* buffer, const Sender& send) {
  const DWORD size = GetFileSize(file, NULL);
  m_progress.SetRange(0, 100);
  m_progress.SetPos(0);
  // This thread handles no messages during these sleeps, so the page does not repaint.
  Sleep(5000);
  DWORD sent = 0;
  while (sent < size) {
    DWORD got = 0;
    // Reads up to 4096 bytes at a time; the last chunk may be shorter.
    if (!ReadFile(file, buffer, kChunk, &got, NULL)) got = 0;
    // A file that shrank since its size was taken ends the download as a failure.
    if (got == 0 || SendChunk(buffer, int(got), send) < int(got)) {
      m_message = LoadText(IDS_FW_WRITE_FAILED);
      return;
    }
    sent += got;
    // The percentage comes from bytes sent: 8192 of 20000 gives 40 (40.96 truncated).
    int percent = int(double(sent) * 100.0 / double(size));
    m_progress.SetPos(percent);
    m_percent.Format("%d %%", percent);
    m_message.Format("%d %s", (int)sent, LoadText(IDS_FW_BYTES_TRANSFERRED).GetString());
    ShowMembers();
  }
  // The text is set on the control directly, leaving m_message for the reset after the 40-second
  // wait.
  SetDlgItemText(IDC_FW_MESSAGE, LoadText(IDS_FW_WRITING_COMPLETE));
  Sleep(40000);
  MessageBoxA(m_hWnd, LoadText(IDS_FW_UPDATE_COMPLETE), LoadText(IDS_APP_TITLE), MB_OK);
  // Only the members are reset here; the caller's ShowMembers puts them on screen.
  m_message = LoadText(IDS_FW_SELECT_FILE);
  m_fileName.Empty();
  m_filePath.Empty();
  m_fileSize.Empty();
  m_progress.SetPos(0);
  m_percent.Empty();
  EnableUpdate(FALSE);
}

void CFwUp::OnUpdate() {
  if (g_portKind == PortEcp1) {
    DownloadEcp();
    return;
  }
  HANDLE file = OpenImage();
  if (file == INVALID_HANDLE_VALUE) return;
  CWaitCursor wait;
  std::vector<unsigned char> buffer(kChunk, 0);
  // Returns -1 when the start frame did not go out whole, 1 when a full 9-byte reply arrived, and
  // 0 otherwise. On the first try the reply must also start with 1B.
  auto startAnswered = [](bool checkFirst) {
    if (SendToDevice(kStartFrame, sizeof kStartFrame) < int(sizeof kStartFrame)) return -1;
    Sleep(500);
    unsigned char reply[kStartReply] = {};
    int got = ReceiveFromDevice(reply, kStartReply);
    return got == kStartReply && (!checkFirst || reply[0] == 0x1B) ? 1 : 0;
  };
  int started = startAnswered(true);
  // Only an unanswered start (0) is retried, after 6 seconds and without the first-byte check. A
  // failed send (-1) is not retried.
  if (started == 0) {
    Sleep(6000);
    started = startAnswered(false);
  }
  if (started == 1)
    Transfer(file, buffer.data(), SendToDevice);
  else
    m_message = LoadText(IDS_FW_WRITE_FAILED);
  ShowMembers();
  CloseHandle(file);
}

void CFwUp::DownloadEcp() {
  HANDLE file = OpenImage();
  if (file == INVALID_HANDLE_VALUE) return;
  CWaitCursor wait;
  std::vector<unsigned char> buffer(kChunk, 0);
  // The port is opened without sharing and held for the whole download.
  HANDLE port = CreateFileA(kEcpDeviceName, GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (port == INVALID_HANDLE_VALUE) {
    m_message = LoadText(IDS_FW_WRITE_FAILED);
    ShowMembers();
    CloseHandle(file);
    return;
  }
  DWORD returned = 0;
  BYTE mode = 0x00, direction = 0x10;
  DWORD download = 1;
  // The mode and direction bytes are the same as before every receive, followed by the download
  // code with a 32-bit 1.
  DeviceIoControl(port, kEcpIoctlMode, &mode, 1, NULL, 0, &returned, NULL);
  DeviceIoControl(port, kEcpIoctlDirection, &direction, 1, NULL, 0, &returned, NULL);
  DeviceIoControl(port, kEcpIoctlDownload, &download, sizeof download, NULL, 0, &returned, NULL);
  // A failed WriteFile counts as 0 bytes, which makes SendChunk retry.
  auto write = [port](const unsigned char* bytes, int count) {
    DWORD written = 0;
    if (!WriteFile(port, bytes, DWORD(count), &written, NULL)) return 0;
    return int(written);
  };
  // Over ECP no reply to the start frame is read.
  if (write(kEcpStartFrame, sizeof kEcpStartFrame) < int(sizeof kEcpStartFrame)) {
    m_message = LoadText(IDS_FW_WRITE_FAILED);
  } else {
    Transfer(file, buffer.data(), write);
  }
  ShowMembers();
  CloseHandle(port);
  CloseHandle(file);
}
