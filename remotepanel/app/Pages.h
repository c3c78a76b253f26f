// The pages of the sheet.
#pragma once

#include "afxdlgs.h"

class CSettings;
class CAdvanced;

// The phone-book page; it greys the phone-book file commands while another page is active.
class CPhonebook : public CPropertyPage {
 public:
  CPhonebook();
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
};

class CInfo : public CPropertyPage {
 public:
  CInfo();
};

class CFwUp : public CPropertyPage {
 public:
  CFwUp();
};
