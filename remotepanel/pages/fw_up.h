// The Firmware Update page: the machine's model and versions, the choice of
// an image file, and its download with progress.
#pragma once
#include <functional>

#include "afxcmn.h"
#include "afxdlgs.h"

class CFwUp : public CPropertyPage {
 public:
  CFwUp();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnRefresh();
  void OnBrowse();
  void OnUpdate();
  void DownloadEcp();

  CString m_modelName, m_firmwareVersion, m_emulation1Version, m_emulation2Version, m_fileName, m_fileSize, m_percent,
      m_message;
  CString m_filePath;  // where the chosen file was found
  CProgressCtrl m_progress;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  // Sends at most count bytes one way or the other; answers how many went.
  using Sender = std::function<int(const unsigned char*, int)>;
  // Opens the chosen file; on failure clears the name and greys "Update".
  HANDLE OpenImage();
  // The transfer after the start frame, its completion and the page's reset.
  void Transfer(HANDLE file, unsigned char* buffer, const Sender& send);
  void ShowMembers() { UpdateData(FALSE); }
  void EnableUpdate(BOOL enable);
};
