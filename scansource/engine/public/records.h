// The three records that hold every scan setting: the source-wide
// ScanSettings, the user's Preferences and one ScanJob per frame on the bed.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "winhost/win32.h"

// The bed's unit: frames, the prescan area and the bed's extent are held in
// 1/kBedUnitsPerInch inch, whatever the device's optical resolution.
constexpr int kBedUnitsPerInch = 1200;

struct ScanJob;

struct ScanSettings {
  int32_t portAddress;  // unsigned 16-bit port address kept in a 32-bit field
  int32_t deviceHandle;
  int32_t monitorGamma[4];  // x100: master, red, green, blue
  int32_t previewDpi;
  ScanJob* currentJob;
  int32_t jobCount;
  int32_t zoomPercent;
  int32_t previewAlign;  // 0 left, 1 centred, 2 right
  int32_t scanTypeCopy;
  int32_t scanResolutionCopy;
  int32_t documentType;
  int32_t previewSizeCommand;
  int32_t toolMode;
  int32_t jobRunMode;
  int32_t unitCommand;
  int32_t currentChannel;  // 3 master, 4 red, 5 green, 6 blue
  int32_t lampCommand;
  float unitFactor;
  int32_t previewWidth;
  int32_t previewHeight;
  RECT prescanArea;
  RECT previewArea;
  int32_t prescanDone;
  int32_t showRuler;
  int32_t sameMonitorGamma;
  int32_t wholeHistogram;
  int32_t matchDeviceState;
};

struct Preferences {
  int32_t keepPreview;
  int32_t keepSetting;
  int32_t colorPreview;
  int32_t qualityScan;
  int32_t previewRes;
  float qualityFactor;
  int32_t autoDetectFrame;
  int32_t prevCurrentParam;
  int32_t enableAuto;
  int32_t autoMode;
  int32_t autoDeskew;
  int32_t autoCrop;
};

enum { kKnotChannels = 4, kMaxKnots = 25 };

// The curve knots as one block (value 7225): counts, then inputs, then outputs.
struct KnotBlock {
  uint8_t knotCount[kKnotChannels];
  uint8_t knotX[kKnotChannels][kMaxKnots];
  uint8_t knotY[kKnotChannels][kMaxKnots];
};
static_assert(sizeof(KnotBlock) == 204, "knot block layout");

struct ScanJob {
  HGLOBAL selfHandle;
  int32_t position;
  int32_t number;
  char name[32];
  char directory[260];
  int32_t status;
  int32_t toFile;
  RECT frame;
  // The settings run: every field from highlight through outputLow.
  int32_t highlight[4];
  int32_t shadow[4];
  int32_t gamma[4];
  int32_t customRes[9];
  int32_t descreenUser[9];
  int32_t threshold;
  int32_t brightness;
  int32_t balance[12];
  int32_t adjust[12];
  KnotBlock knots;
  int32_t saturation;
  int32_t hue;
  int32_t scaleId;
  int32_t widthUnit;
  int32_t heightUnit;
  int32_t scaleLock;
  int32_t scaleLeadsX;
  float scaleX;
  float scaleY;
  int32_t scanMode;
  int32_t source;
  int32_t dpiCode;
  int32_t lpiCode;
  int32_t thirdResCode;
  int32_t resolutionKind;
  int32_t rotateFlip;
  int32_t descreen;
  int32_t filter;
  int32_t usmAmount;
  int32_t usmRadius;
  int32_t usmThreshold;
  int32_t colorMatch;
  int32_t autoAdjust;
  int32_t invert;
  int32_t highBitDepth;
  int32_t calLamp;
  int32_t scanLamp;
  int32_t autoLamp;
  int32_t wheelPoints[8];
  int32_t lensControl;
  int32_t outputHigh[4];
  int32_t outputLow[4];
  // End of the settings run.
  int32_t fileType;
  int32_t jpegQuality;
  ScanJob* next;
};

// The job's settings run, copied as one block by value 7200 and by new jobs.
constexpr size_t kJobRunOffset = offsetof(ScanJob, highlight);
constexpr size_t kJobRunSize = offsetof(ScanJob, outputLow) + sizeof(ScanJob::outputLow) - kJobRunOffset;

// The records themselves: g_settings and g_uiHandles are declared in
// window_seam.h; g_prefs is the settings module's (cfg/uivalue_state.h),
// and the window reads preferences by their value ids.

ScanJob* Job_Alloc(void);
void Job_SetDefaults(ScanJob* job);
void Job_Free(ScanJob* job);

// UIHandleBlock: everything the scan window creates, in one process-wide
// record (value 7006). Every handle is null until the window is built.
struct ControlEntry {
  HWND wnd;
  RECT rect;  // in the parent's client coordinates
};

struct QuickEditEntry {
  HWND slider;
  HWND edit;
  RECT sliderRect;
};

// The kinds of the scan window's push buttons: the index of each in
// UIHandleBlock::buttons and the action kind it reports. The slots between
// the kinds named here are never made.
enum ButtonKind : int {
  kButtonPrescan = 0,
  kButtonScan = 1,
  kButtonClose = 2,
  kButtonMaster = 3,  // the channel buttons: master (grey), red, green, blue,
  kButtonRed = 4,     // in the order of the job's channels 3-6
  kButtonGreen = 5,
  kButtonBlue = 6,
  kButtonNone = 7,  // made, but does nothing
  kButtonDeleteSetting = 11,
  kButtonDefaults = 12,
  kButtonAdvanced = 13,
  kButtonVFlipOff = 14,  // turn the top-bottom flip off / on: the pair shows the
  kButtonVFlipOn = 15,   // one that changes the flip in force
  kButtonHFlipOff = 16,  // the same for the left-right flip
  kButtonHFlipOn = 17,
  kButtonWeb = 18,
  kButtonSaveSetting = 27,
  kButtonAboutPicture = 29,
  kButtonCustomUnit = 30,
  kButtonHelp = 31,
  kButtonScaleDown = 32,  // the next smaller / larger scale
  kButtonScaleUp = 33,
  kButtonLookAlike = 68,        // the inert look-alikes shown in place of a button
  kButtonZoomInLookAlike = 69,  // the zoom tools' faces while they are disabled
  kButtonZoomOutLookAlike = 70,
  kButtonBlueLookAlike = 71,
  kButtonRedLookAlike = 72,
  kButtonGreenLookAlike = 73,
  kButtonScaleDownLookAlike = 74,
  kButtonScaleUpLookAlike = 75,
};

struct UIHandleBlock {
  HFONT uiFont;
  HFONT smallFont;
  HFONT boldFont;
  HPEN lightPen;
  HPEN greyPen;
  HMENU shortcutMenu;
  HWND helpWnd;
  HWND hiddenOwner;
  HWND mainWnd;
  HWND preview;
  HWND previewContainer;
  HWND xRuler;
  HWND yRuler;
  HWND magnifier;
  ControlEntry menuButtons[14];  // 0-2 menu buttons, 3-13 popup buttons
  ControlEntry buttons[100];     // by ButtonKind
  ControlEntry pageButtons[4];
  ControlEntry toggles[5];
  ControlEntry checkBoxes[3];
  ControlEntry tools[9];
  QuickEditEntry quickEdits[3];  // 0 highlight or threshold, 1 shadow, 2 gamma
  ControlEntry texts[44];
};
