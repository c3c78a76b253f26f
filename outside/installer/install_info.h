// InstallInfo: the record that setup hands to every entry of its six dialog
// libraries, by value or by address. A wire format shared with those
// libraries: little-endian, no padding, 24,812 bytes. Texts are zero-terminated
// ANSI strings in fixed fields; flags are 32-bit 0 or 1; module handles and
// entry or object addresses are 32-bit (addresses travel as the layer's tokens).
#pragma once

#include <stddef.h>
#include <stdint.h>

// Row count of every per-component array; with 256-byte texts each such array spans 20 × 256 =
// 5120 bytes, as pCompnet at 4292 and pComponentInstallFile at 9412 show.
#define INSTALLINFO_COMPONENTS 20
#define INSTALLINFO_TEXT 256
// Width of pExeName: 24772 + 20 = 24792, the offset of pfnGetDevicePort.
#define INSTALLINFO_EXENAME 20

// nSetupMode values.
#define SETUPMODE_REPAIR 9
#define SETUPMODE_REMOVE 10
#define SETUPMODE_INSTALL 12

#pragma pack(push, 1)
// Packed to one byte, so the size is the plain sum: seven 4-byte handles and tokens (28), two
// int32 (36), two 20-flag arrays (196), 16 texts (4292), four 20-text arrays (24772), the 20-byte
// name (24792) and five 4-byte entry fields, 24812 in all.
typedef struct InstallInfo {
  uint32_t pBackground;  // token of the object SdBackGourndImage returned; u32 at +28 is its window
  uint32_t hCorvid;
  uint32_t hAmbrel;
  uint32_t hTessin;
  uint32_t hPallor;
  uint32_t hQuiven;
  uint32_t hNorvik;
  // nSetupMode takes the SETUPMODE_* values and sits at 28, right after the seven 4-byte fields.
  int32_t nSetupMode;
  int32_t nOSVersion;
  // One 0-or-1 int32 for each of the 20 component rows, 80 bytes per array.
  int32_t bMultiLanguage[INSTALLINFO_COMPONENTS];
  int32_t bIndependentOSVersion[INSTALLINFO_COMPONENTS];
  // Each text field holds at most 255 characters and its terminating zero.
  char pManufacture[INSTALLINFO_TEXT];
  char pProductName[INSTALLINFO_TEXT];
  char pPrinterModelName[INSTALLINFO_TEXT];
  char pPrinterMdlValue[INSTALLINFO_TEXT];
  char pPrinterVidPidValue[INSTALLINFO_TEXT];
  char pPnPKey[INSTALLINFO_TEXT];
  char pDefaultPort[INSTALLINFO_TEXT];
  char pLanguage[INSTALLINFO_TEXT];
  char pLanguageDirectory[INSTALLINFO_TEXT];
  char pSetupDataFile[INSTALLINFO_TEXT];
  char pLanguageFile[INSTALLINFO_TEXT];
  char pSystemLanguageFile[INSTALLINFO_TEXT];
  char pDataDirectory[INSTALLINFO_TEXT];
  char pLocalDirectory[INSTALLINFO_TEXT];
  char pSourceDirectory[INSTALLINFO_TEXT];
  char pOSDirectory[INSTALLINFO_TEXT];
  // Each of these four arrays is indexed by component row first, then by character.
  char pCompnet[INSTALLINFO_COMPONENTS][INSTALLINFO_TEXT];
  char pComponentInstallFile[INSTALLINFO_COMPONENTS][INSTALLINFO_TEXT];
  char pSelectionComponent[INSTALLINFO_COMPONENTS][INSTALLINFO_TEXT];
  char pComponentDirectory[INSTALLINFO_COMPONENTS][INSTALLINFO_TEXT];
  char pExeName[INSTALLINFO_EXENAME];
  // Entry fields stay 32 bits wide on every build, so a 64-bit caller cannot store a raw address
  // here and the offsets below hold.
  uint32_t pfnGetDevicePort;
  uint32_t pfnStartPreventPnP;
  uint32_t pfnEndPreventPnP;
  uint32_t pfnSystemRefresh;
  uint32_t pfnRemoveHardwareWizardDialog;
} InstallInfo;
#pragma pack(pop)

#ifdef __cplusplus
// static_assert is the C++ spelling and _Static_assert the C11 one, so the same checks compile in
// either language.
#define INSTALLINFO_ASSERT(cond, text) static_assert(cond, text)
#else
#define INSTALLINFO_ASSERT(cond, text) _Static_assert(cond, text)
#endif

// Changing any field type, array bound or packing breaks this check; the offset checks that follow
// pin each field to the position the dialog libraries read.
INSTALLINFO_ASSERT(sizeof(InstallInfo) == 24812, "InstallInfo size");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pBackground) == 0, "pBackground");
INSTALLINFO_ASSERT(offsetof(InstallInfo, hCorvid) == 4, "hCorvid");
INSTALLINFO_ASSERT(offsetof(InstallInfo, hAmbrel) == 8, "hAmbrel");
INSTALLINFO_ASSERT(offsetof(InstallInfo, hTessin) == 12, "hTessin");
INSTALLINFO_ASSERT(offsetof(InstallInfo, hPallor) == 16, "hPallor");
INSTALLINFO_ASSERT(offsetof(InstallInfo, hQuiven) == 20, "hQuiven");
INSTALLINFO_ASSERT(offsetof(InstallInfo, hNorvik) == 24, "hNorvik");
INSTALLINFO_ASSERT(offsetof(InstallInfo, nSetupMode) == 28, "nSetupMode");
INSTALLINFO_ASSERT(offsetof(InstallInfo, nOSVersion) == 32, "nOSVersion");
INSTALLINFO_ASSERT(offsetof(InstallInfo, bMultiLanguage) == 36, "bMultiLanguage");
INSTALLINFO_ASSERT(offsetof(InstallInfo, bIndependentOSVersion) == 116, "bIndependentOSVersion");
// 196 = 36 + 2 × 80: the texts begin right after the two flag arrays.
INSTALLINFO_ASSERT(offsetof(InstallInfo, pManufacture) == 196, "pManufacture");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pProductName) == 452, "pProductName");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pPrinterModelName) == 708, "pPrinterModelName");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pPrinterMdlValue) == 964, "pPrinterMdlValue");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pPrinterVidPidValue) == 1220, "pPrinterVidPidValue");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pPnPKey) == 1476, "pPnPKey");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pDefaultPort) == 1732, "pDefaultPort");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pLanguage) == 1988, "pLanguage");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pLanguageDirectory) == 2244, "pLanguageDirectory");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pSetupDataFile) == 2500, "pSetupDataFile");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pLanguageFile) == 2756, "pLanguageFile");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pSystemLanguageFile) == 3012, "pSystemLanguageFile");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pDataDirectory) == 3268, "pDataDirectory");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pLocalDirectory) == 3524, "pLocalDirectory");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pSourceDirectory) == 3780, "pSourceDirectory");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pOSDirectory) == 4036, "pOSDirectory");
// 4036 + 256: the component arrays start right after pOSDirectory.
INSTALLINFO_ASSERT(offsetof(InstallInfo, pCompnet) == 4292, "pCompnet");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pComponentInstallFile) == 9412, "pComponentInstallFile");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pSelectionComponent) == 14532, "pSelectionComponent");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pComponentDirectory) == 19652, "pComponentDirectory");
// 19652 + 5120 = 24772, the end of the last component array.
INSTALLINFO_ASSERT(offsetof(InstallInfo, pExeName) == 24772, "pExeName");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pfnGetDevicePort) == 24792, "pfnGetDevicePort");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pfnStartPreventPnP) == 24796, "pfnStartPreventPnP");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pfnEndPreventPnP) == 24800, "pfnEndPreventPnP");
INSTALLINFO_ASSERT(offsetof(InstallInfo, pfnSystemRefresh) == 24804, "pfnSystemRefresh");
// 24808 + 4 = 24812, so this field ends the record exactly.
INSTALLINFO_ASSERT(offsetof(InstallInfo, pfnRemoveHardwareWizardDialog) == 24808, "pfnRemoveHardwareWizardDialog");
