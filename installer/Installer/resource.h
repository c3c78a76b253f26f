// Resource ids of setup.
#define IDR_MAINFRAME 128
#define IDD_INSTALLER_DIALOG 102
