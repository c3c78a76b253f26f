// Common controls: the tab control, the progress bar, the list view in report
// view, tool tips and image lists, with their notifications in WM_NOTIFY.
#pragma once

#include "winhost/types.h"
#include "winhost/kernel.h"
#include "winhost/user.h"

// Every declaration from here to WH_END_C sits inside the pair this macro opens, so C and C++
// callers see the same names.
WH_BEGIN_C

// The header of every WM_NOTIFY notification (defined here once for the layer).
#ifndef WH_NMHDR_DEFINED
#define WH_NMHDR_DEFINED
typedef struct tagNMHDR {
  // The control that sends the notification; idFrom is its id and code is one of the NM_, TCN_,
  // LVN_ or TTN_ codes below.
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
} NMHDR, *LPNMHDR;
#endif

// dwICC takes the ICC_ bits below, or-ed together.
typedef struct tagINITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;
#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
// 0xFF covers the six class bits above (0x01 to 0x20 or-ed give 0x3F), while ICC_STANDARD_CLASSES
// at 0x4000 lies outside it.
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_STANDARD_CLASSES 0x00004000

void WINAPI InitCommonControls(void);
BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);

// ---- generic notification codes ----
#define NM_FIRST 0U
// Codes count down from their family's FIRST in unsigned arithmetic, so NM_OUTOFMEMORY wraps to
// the largest UINT and NM_CLICK is one below it; they compare exactly with NMHDR's UINT code.
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)

#define CCM_FIRST 0x2000
// 0x2001, outside the WM_USER range, and shared by the progress bar's PBM_SETBKCOLOR.
#define CCM_SETBKCOLOR (CCM_FIRST + 1)

// ---- image lists ----
struct _IMAGELIST;
// A pointer to a struct declared but never defined here, so a caller can only hold and pass the
// list, not read into it.
typedef struct _IMAGELIST* HIMAGELIST;
#define ILC_MASK 0x0001
#define ILC_COLOR 0x0000
#define ILC_COLOR4 0x0004
#define ILC_COLOR8 0x0008
#define ILC_COLOR16 0x0010
// The depth values are not separate bits: ILC_COLOR24 (0x18) is ILC_COLOR8 and ILC_COLOR16
// together, so a depth is read as one value.
#define ILC_COLOR24 0x0018
#define ILC_COLOR32 0x0020
#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001
#define ILD_MASK 0x0010
#ifndef CLR_NONE
// Guarded, so a definition made by another header first stands; here it means "no mask colour" to
// ImageList_LoadImageA and "transparent" from WhImageList_GetPixel.
#define CLR_NONE 0xFFFFFFFFL
#endif
#ifndef CLR_DEFAULT
#define CLR_DEFAULT 0xFF000000L
#endif
HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL WINAPI ImageList_Destroy(HIMAGELIST list);
int WINAPI ImageList_GetImageCount(HIMAGELIST list);
BOOL WINAPI ImageList_SetImageCount(HIMAGELIST list, UINT count);
BOOL WINAPI ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
BOOL WINAPI ImageList_Remove(HIMAGELIST list, int index);
COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST list);
// Draws image `index` with its top-left corner at (x, y); transparent pixels
// are left alone (ILD_TRANSPARENT, or a list without background colour).
BOOL WINAPI ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
// Cuts a bitmap resource into images `cx` pixels wide from the left; pixels of
// `mask` (CLR_NONE: none) are transparent.
HIMAGELIST WINAPI ImageList_LoadImageA(HINSTANCE instance, LPCSTR name, int cx, int grow, COLORREF mask, UINT type,
                                       UINT flags);
// Fixes the type to 0 and the flags to 0, e.g. ImageList_LoadBitmap(i, "X", 16, 4, CLR_NONE)
// becomes ImageList_LoadImageA(i, "X", 16, 4, CLR_NONE, 0, 0).
#define ImageList_LoadBitmap(i, n, cx, g, m) ImageList_LoadImageA(i, n, cx, g, m, 0 /*IMAGE_BITMAP*/, 0)
// Only the A (char) forms are declared, so the plain names are aliases of them.
#define ImageList_LoadImage ImageList_LoadImageA
// Adds the images of a packed DIB (header, colour table, bits) as
// ImageList_AddMasked does with a bitmap; answers the first new index or -1.
int WINAPI WhImageList_AddDib(HIMAGELIST list, const void* packedDib, size_t size, COLORREF mask);
// One pixel of an image as 0x00BBGGRR, or CLR_NONE where it is transparent.
COLORREF WINAPI WhImageList_GetPixel(HIMAGELIST list, int index, int x, int y);

// ---- tab control ----
#define WC_TABCONTROLA "SysTabControl32"
#define WC_TABCONTROL WC_TABCONTROLA
#define TCS_BOTTOM 0x0002
#define TCS_MULTILINE 0x0200
#define TCS_FIXEDWIDTH 0x0400
#define TCS_BUTTONS 0x0100
#define TCS_FOCUSNEVER 0x8000
#define TCS_TOOLTIPS 0x4000
// Mask bits of TCITEMA: they say which of its fields a get or set reads or fills.
#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_RTLREADING 0x0004
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010
typedef struct tagTCITEMA {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
} TCITEMA, *LPTCITEMA;
#define TCITEM TCITEMA
#define LPTCITEM LPTCITEMA
typedef struct tagTCHITTESTINFO {
  POINT pt;
  UINT flags;
} TCHITTESTINFO, *LPTCHITTESTINFO;
#define TCHT_NOWHERE 0x0001
#define TCHT_ONITEMICON 0x0002
#define TCHT_ONITEMLABEL 0x0004
// Both the icon and the label bit (0x06), so a test with & matches a hit on either part of a tab.
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)
#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMA (TCM_FIRST + 5)
#define TCM_SETITEMA (TCM_FIRST + 6)
#define TCM_INSERTITEMA (TCM_FIRST + 7)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_SETITEMEXTRA (TCM_FIRST + 14)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_SETITEMSIZE (TCM_FIRST + 41)
#define TCM_GETROWCOUNT (TCM_FIRST + 44)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)
#define TCM_GETITEM TCM_GETITEMA
#define TCM_SETITEM TCM_SETITEMA
#define TCM_INSERTITEM TCM_INSERTITEMA
#define TCN_FIRST (0U - 550U)
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)
// Each wrapper sends to the tab control and casts SendMessageA's answer to the type of the
// message's result; an index goes in wParam, an item pointer in lParam.
#define TabCtrl_GetCurSel(h) (int)SendMessageA((h), TCM_GETCURSEL, 0, 0)
#define TabCtrl_SetCurSel(h, i) (int)SendMessageA((h), TCM_SETCURSEL, (WPARAM)(i), 0)
#define TabCtrl_GetItemCount(h) (int)SendMessageA((h), TCM_GETITEMCOUNT, 0, 0)
#define TabCtrl_InsertItem(h, i, item) (int)SendMessageA((h), TCM_INSERTITEMA, (WPARAM)(i), (LPARAM)(item))
#define TabCtrl_SetItem(h, i, item) (BOOL) SendMessageA((h), TCM_SETITEMA, (WPARAM)(i), (LPARAM)(item))
#define TabCtrl_SetImageList(h, l) (HIMAGELIST) SendMessageA((h), TCM_SETIMAGELIST, 0, (LPARAM)(l))
// The answer is dropped; the rectangle pointed to by r is the result, and larger goes in wParam.
#define TabCtrl_AdjustRect(h, larger, r) (void)SendMessageA((h), TCM_ADJUSTRECT, (WPARAM)(larger), (LPARAM)(r))

// ---- progress bar ----
#define PROGRESS_CLASSA "msctls_progress32"
#define PROGRESS_CLASS PROGRESS_CLASSA
#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04
// These are WM_USER offsets, so they share numbers with the tool tip's TTM_ messages (PBM_SETRANGE
// and TTM_ACTIVATE are both WM_USER + 1): a number means something only to the class that receives
// it.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETBARCOLOR (WM_USER + 9)
// The common CCM_SETBKCOLOR, 0x2001, not a WM_USER offset as the other PBM_ messages are.
#define PBM_SETBKCOLOR CCM_SETBKCOLOR
typedef struct {
  int iLow;
  int iHigh;
} PBRANGE, *PPBRANGE;

// ---- list view (report view) ----
#define WC_LISTVIEWA "SysListView32"
#define WC_LISTVIEW WC_LISTVIEWA
// The four views are values 0 to 3 under LVS_TYPEMASK: a style of 0x0005 gives 0x0005 &
// LVS_TYPEMASK = 1, LVS_REPORT, with LVS_SINGLESEL also set.
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSCROLL 0x2000
#define LVS_NOSORTHEADER 0x8000
// Extended styles live in their own word, set through LVM_SETEXTENDEDLISTVIEWSTYLE:
// LVS_EX_GRIDLINES has the same value as LVS_REPORT.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
// state carries these bits and stateMask says which of them a call reads or changes.
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMLABEL 0x0004
// 0x0E takes in LVHT_ONITEMLABEL (0x04) and the bits 0x02 and 0x08 around it, so & with it matches
// any part of an item.
#define LVHT_ONITEM 0x000E
typedef struct tagLVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
} LVCOLUMNA, *LPLVCOLUMNA;
typedef struct tagLVITEMA {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
} LVITEMA, *LPLVITEMA;
typedef struct tagLVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
} LVHITTESTINFO, *LPLVHITTESTINFO;
// NMHDR comes first, so the lParam of WM_NOTIFY can be read as an LPNMHDR for its code, then as
// this struct when the code is a list view one.
typedef struct tagNMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW;
// The fields of NMLISTVIEW in the same order with uKeyFlags added at the end, so the two read
// alike up to lParam.
typedef struct tagNMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE;
#define LVCOLUMN LVCOLUMNA
#define LVITEM LVITEMA
// The offsets are not listed in order: LVM_GETCOLUMNA (0x1019) comes below LVM_GETTOPINDEX
// (0x1027) in value.
#define LVM_FIRST 0x1000
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEMA (LVM_FIRST + 5)
#define LVM_SETITEMA (LVM_FIRST + 6)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_GETCOLUMNA (LVM_FIRST + 25)
#define LVM_SETCOLUMNA (LVM_FIRST + 26)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETITEM LVM_GETITEMA
#define LVM_SETITEM LVM_SETITEMA
#define LVM_INSERTITEM LVM_INSERTITEMA
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNA
#define LVM_GETCOLUMN LVM_GETCOLUMNA
#define LVM_SETCOLUMN LVM_SETCOLUMNA
#define LVM_GETITEMTEXT LVM_GETITEMTEXTA
#define LVM_SETITEMTEXT LVM_SETITEMTEXTA
// LVN_ codes run down from 0U - 100U, so LVN_KEYDOWN is 0U - 155U and cannot meet NM_ codes, which
// stop at 0U - 8.
#define LVN_FIRST (0U - 100U)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_KEYDOWN (LVN_FIRST - 55)

// ---- tool tips ----
#define TOOLTIPS_CLASSA "tooltips_class32"
#define TOOLTIPS_CLASS TOOLTIPS_CLASSA
#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_SUBCLASS 0x0010
#define TTF_TRACK 0x0020
#define TTF_ABSOLUTE 0x0080
#define TTF_TRANSPARENT 0x0100
#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3
// A pointer made from -1 through LONG_PTR, with every bit set: a marker to compare lpszText with,
// not text to read.
#define LPSTR_TEXTCALLBACKA ((LPSTR)(LONG_PTR)-1)
typedef struct tagTOOLINFOA {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPSTR lpszText;
  LPARAM lParam;
} TOOLINFOA, *LPTOOLINFOA;
#define TOOLINFO TOOLINFOA
#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_ADDTOOLA (WM_USER + 4)
#define TTM_DELTOOLA (WM_USER + 5)
#define TTM_NEWTOOLRECTA (WM_USER + 6)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLINFOA (WM_USER + 8)
// TTM_GETTEXTA is WM_USER + 11 and TTM_UPDATETIPTEXTA below it is WM_USER + 12; the order of the
// list is not the order of the values.
#define TTM_GETTEXTA (WM_USER + 11)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_UPDATETIPTEXTA (WM_USER + 12)
#define TTM_POP (WM_USER + 28)
#define TTM_ADDTOOL TTM_ADDTOOLA
#define TTM_DELTOOL TTM_DELTOOLA
#define TTM_UPDATETIPTEXT TTM_UPDATETIPTEXTA
// TTN_ codes lie between the LVN_ and TCN_ families: TTN_SHOW is 0U - 521U, TCN_SELCHANGE 0U -
// 551U.
#define TTN_FIRST (0U - 520U)
#define TTN_GETDISPINFOA (TTN_FIRST - 0)
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)

// Closes the pair WH_BEGIN_C opened.
WH_END_C
