// The image-adjustment dialogs of the scan window: the Enhancement dialog
// with its three sample panes, its levels page and its tone-curve page, the
// histograms of the framed prescan with the automatic adjustments derived
// from them, and the histogram dialog.
#pragma once

#include <stdint.h>

#include "window_seam.h"
#include "text_ids.h"
#include "winhost/win32.h"

enum { kEnhSamples = 3, kEnhChannels = 4 };

// One full set of tone parameters with the geometry of its preview pane.
struct EnhSample {
  RECT image;  // where the sample's image is painted (dialog client coordinates)
  RECT pane;   // the whole pane control, for hit testing
  int32_t highlight[4];
  int32_t shadow[4];
  int32_t gamma[4];  // x 100
  int32_t outputHigh[4];
  int32_t outputLow[4];
  KnotBlock knots;
  int32_t balance[12];
  int32_t adjust[12];
  int32_t wheelPoints[8];
};

struct EnhDialogState {
  int current;     // 0 Original, 1 Sample 1, 2 Sample 2
  int pageSample;  // the sample the pages last showed
  int sample2Visited;
  int initialised;
  int closing;
  int timerRunning;
  HCURSOR dragCursor;
};

struct HistogramStats {
  float mean[4];
  int32_t median[4];
  float deviation[4];
};

enum : int {
  kEnhDialogId = 390,
  kEnhLevelsPage = 392,
  kEnhCurvePage = 394,
  kEnhRepaintTimer = 911,
  kEnhLevelsTimer = 666,
  kEnhOk = kTxtDlgButtonOK,
  kEnhCancel = kTxtDlgButtonCancel,
  kEnhReset = kTxtDlgButtonReset,
  kEnhHelp = kTxtDlgButtonHelp,
  kEnhHistogram = kTxtDlgButtonHistogram,
  kEnhAuto = kTxtDlgButtonAuto,
  kEnhLoad = kTxtDlgButtonLoad,
  kEnhSave = kTxtDlgButtonSave,
  kEnhMaster = kTxtDlgTextMaster,  // 22046-22049: master, red, green, blue
  kEnhHistogramPane = 427,
  kEnhGradientBar = 428,
  kEnhCurveGraph = 430,
};

extern EnhSample g_enhSamples[kEnhSamples];
extern EnhDialogState g_enh;
extern HGLOBAL g_enhCurveHandles[4];
extern uint16_t* g_enhCurveTables[4];
extern HistogramStats g_histogramStats;

inline EnhSample& Enh_CurrentSample() { return g_enhSamples[g_enh.current]; }

// The dialog (enh_dialog.cpp).
int Enh_ShowDialog(int page);
LRESULT CALLBACK Enh_DialogCallback(HWND dialog, UINT pageId, UINT message, WPARAM wParam, LPARAM lParam);
int Enh_InitSamples(HWND dialog);
void Enh_PaintSample(HDC dc, int sample);
void Enh_ApplyParams(HWND dialog, int id);
int Enh_OpenHistogramDialog(HWND owner);
// The four curve tables from the sample's curves, all 256 entries.
void Enh_EvaluateCurveTables(const EnhSample& sample);

// The pages.
LRESULT Enh_LevelsPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT Enh_CurvePageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shared page helpers: statics and buttons on the light-grey background
// (true when the message was one of the WM_CTLCOLOR ones), the channel
// buttons enabled for the scan mode.
bool Enh_GreyBackground(UINT message, WPARAM wParam, LRESULT* result);
void Enh_EnableChannelButtons(HWND dialog, int channel);
RECT Enh_ControlRect(HWND dialog, int id);

// Tone curves and CRV files (enh_curves.cpp).
enum { kCrvMaxPoints = kMaxKnots, kCrvChannels = kKnotChannels };
// A channel that cannot be shown or edited (fewer than two knots, more than
// the row holds, inputs not rising) becomes the two-knot identity; true when
// it was changed.
bool Crv_MakeEditable(KnotBlock* knots, int channel);
int Crv_DeleteKnot(int knot, int channel);
int Crv_InsertKnotSlot(int knot, int channel);
// The interior knot under x or the index of a new slot; -1 when no knot can
// be added there (the row is full or the neighbours leave no input between).
int Crv_HitOrInsertKnot(int x, int y, RECT graph, int channel);
void Crv_SaveDrawnCurve(int channel);
void Crv_Draw(HDC dc, const uint16_t* table, const KnotBlock* knots, int channel);
// The file's bytes for four curves and the straight fifth, and back: 0 when
// the bytes are not four or five curves of 2-25 rising points that end
// exactly at the end of the data (the knots are then untouched).
size_t Crv_Encode(const KnotBlock& knots, uint8_t* out, size_t size);
int Crv_Decode(const uint8_t* data, size_t size, KnotBlock* knots);
int Crv_ReadFile(const char* path);
int Crv_WriteFile(const char* path);
POINT Enh_PointToCurve(RECT graph, int x, int y);
void Enh_MoveKnot(HWND dialog, const POINT* pt, RECT graph, int knot, int channel, bool place);

// Levels page helpers (enh_levels.cpp).
int Enh_GammaToMidtone(float gamma, int shadow, int highlight);
double Enh_MidtoneToGamma(int midtone, int shadow, int highlight);
void UI_DrawMarker(HDC dc, int x, int y, HGDIOBJ brush, bool erase);
void Enh_SetMarkerRect(const RECT* strip, RECT* marker, int level);
void Enh_SetLevelsTimer(HWND dialog, int milliseconds);
void Enh_MoveLevelMarker(HWND dialog, RECT strip, POINT* newPos, POINT* oldPos, int level, int channel, int valueId);

// Histograms and automatic adjustment (enh_histogram.cpp).
int Enh_ComputeHistogram(HistogramSet* set, int withColour, HGLOBAL dib, int whole, RECT area);
float Enh_HistogramPercentAt(int level, int channel);
void Enh_DrawHistogram(HDC dc, int left, int top, int right, int bottom, HistogramSet* set, int first, int together);
int Enh_AutoLevels(HGLOBAL cumulative, int count, int* highlight, int* shadow);
int Enh_AutoLevelsAll(HistogramSet* set, int count, int* highlight, int* shadow);
int Enh_AutoGamma(HGLOBAL cumulative, int count, int highlight, int shadow, int* gamma);
int Enh_OtsuThreshold(HGLOBAL cumulative);
int Enh_OtsuBrightness(HGLOBAL cumulative, int count, int* brightness);
int Enh_AutoAdjustFromPrescan(const RECT* frame);
int Enh_StartAutoAdjust(const RECT* frame);
// Enh_AutoAdjustFromPrescan without the "no image in the selected area" box,
// for a refresh of the controls.
int Enh_AutoAdjustQuietly(const RECT* frame);
int Enh_LevelFromSliderPos(RECT strip, int x);
void Enh_DrawGradientBar(HDC dc, RECT r, int channel);
void Enh_DrawHistogramPane(HDC dc, RECT r, int channel);
INT_PTR CALLBACK Enh_HistogramDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
