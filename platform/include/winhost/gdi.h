// The software GDI: device contexts over 32-bit surfaces, regions, pens,
// brushes, bitmaps and DIBs, raster operations, palettes, mapping modes,
// shapes, FreeType text, paths, icons and cursors, and printer DCs whose
// drawing is recorded for a printer device registered by the spooler.
//
// COLORREF is 0x00BBGGRR. Rectangles exclude their right and bottom edges.
// GDI handles are small 32-bit values from the layer's own table.
#pragma once

#include "winhost/types.h"
#include "winhost/kernel.h"

WH_BEGIN_C

// ---- colours ----
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
#define CLR_INVALID 0xFFFFFFFF

// ---- records ----
typedef struct tagRGBQUAD {
  // Stored blue first, the reverse of COLORREF (0x00BBGGRR). For red 0x99, green 0x66, blue 0x33
  // the COLORREF is 0x00336699, while the quad's bytes are 0x33, 0x66, 0x99, 0x00. On a
  // little-endian host those bytes read as one DWORD give 0x00996633, the 0x00RRGGBB form that
  // WhGdi_WritePng and WH_PRN_OP pixels use.
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  // Written as zero in colour tables.
  BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

// Three bytes in the same blue-first order, with no padding. Used by 24-bit pixels and by the
// colour tables that follow a BITMAPCOREHEADER.
typedef struct tagRGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
} RGBTRIPLE;

// Takes 40 bytes (4+4+4+2+2+4+4+4+4+4+4). A reader tells it apart from the 12-byte core header by
// the value in its first DWORD.
typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  // Positive means the rows are stored bottom-up; negative means top-down with height |biHeight|.
  LONG biHeight;
  WORD biPlanes;
  // Bits per pixel. For a BI_RGB DIB each row is padded to a multiple of 4 bytes, so 3 pixels at
  // 24 bits take 9 bytes rounded up to 12.
  WORD biBitCount;
  DWORD biCompression;
  // May be 0 for uncompressed BI_RGB images, where the size follows from the stride times the
  // height.
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  // Zero means a full table of 2^biBitCount entries for 8 bits or fewer, for example 256 entries
  // at 8 bits.
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER, *PBITMAPINFOHEADER;

// The older 12-byte header (4+2+2+2+2), with unsigned 16-bit sizes and no compression field.
typedef struct tagBITMAPCOREHEADER {
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
} BITMAPCOREHEADER, *LPBITMAPCOREHEADER;

// bmiColors is a variable-length tail. An 8-bit DIB with a full table needs 40 + 256*4 = 1064
// bytes of header block.
typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO, *PBITMAPINFO;

#pragma pack(push, 2)
// Packed to 2 so that it is 14 bytes (2+4+2+2+4), as stored in files, rather than 16. bfOffBits is
// the file offset of the pixels: 14 + 40 + 1024 = 1078 for an 8-bit file with a full table.
typedef struct tagBITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
} BITMAPFILEHEADER, *LPBITMAPFILEHEADER;
#pragma pack(pop)

// The record that GetObject answers for a bitmap. bmWidthBytes is the byte length of one scan
// line.
typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP, *LPBITMAP;

// Filled by GetObject only when the size passed covers the whole record. dsBitfields holds the
// channel masks of a BI_BITFIELDS section.
typedef struct tagDIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
} DIBSECTION;

// Only lopnWidth.x carries the width; lopnWidth.y is not used for the width.
typedef struct tagLOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN, *LPLOGPEN;

// lbHatch is read according to lbStyle: an HS_* index for BS_HATCHED, or a handle or pointer for
// the pattern styles. That is why it is pointer-sized.
typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
} LOGBRUSH, *LPLOGBRUSH;

// elpStyleEntry is a variable-length tail of elpNumEntries dash lengths.
typedef struct tagEXTLOGPEN {
  DWORD elpPenStyle;
  DWORD elpWidth;
  UINT elpBrushStyle;
  COLORREF elpColor;
  ULONG_PTR elpHatch;
  DWORD elpNumEntries;
  DWORD elpStyleEntry[1];
} EXTLOGPEN;

// The face name holds 32 chars including the terminating NUL, so at most 31 visible characters.
#define LF_FACESIZE 32
typedef struct tagLOGFONTA {
  // Negative is the character height, positive is the cell height including internal leading, and
  // zero asks for a default size.
  LONG lfHeight;
  LONG lfWidth;
  // Tenths of a degree, counter-clockwise from the x axis.
  LONG lfEscapement;
  LONG lfOrientation;
  // An FW_* value from 0 to 900; FW_DONTCARE (0) leaves the choice open.
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *LPLOGFONTA, *PLOGFONTA;

// Same fields as LOGFONTA with a wide face name. Printer operations carry fonts in this form.
typedef struct tagLOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *LPLOGFONTW;

// tmHeight equals tmAscent + tmDescent. tmInternalLeading is the part of tmHeight above the
// character height, so a font created with lfHeight -12 gives tmHeight = 12 + tmInternalLeading.
typedef struct tagTEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICA, *LPTEXTMETRICA;

// As TEXTMETRICA, but the character range fields widen to WCHAR.
typedef struct tagTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICW, *LPTEXTMETRICW;

// Red first, which matches COLORREF byte order and is the reverse of RGBQUAD. peFlags takes PC_*
// bits.
typedef struct tagPALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
} PALETTEENTRY, *LPPALETTEENTRY;

// A variable-length record: 4 bytes of header plus 4 bytes per entry, so 16 entries need 68 bytes.
typedef struct tagLOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;

// fIcon FALSE marks a cursor, whose hotspot fields give the click point. The caller owns any
// bitmaps that GetIconInfo puts here and must delete them.
typedef struct _ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
} ICONINFO, *PICONINFO;

// 32 bytes (4*4 + a 16-byte RECT). nCount rectangles of nRgnSize bytes in all follow it in Buffer.
typedef struct _RGNDATAHEADER {
  DWORD dwSize;
  DWORD iType;
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
} RGNDATAHEADER;

// Buffer is read as nCount RECTs. A region of 2 rectangles takes 32 + 2*16 = 64 bytes.
typedef struct _RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];
} RGNDATA, *LPRGNDATA;

// A NULL lpszOutput prints to the device; a string names a file. StartDoc passes these to the
// printer device's startDoc as docName and output.
typedef struct _DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;
  LPCSTR lpszDatatype;
  DWORD fwType;
} DOCINFOA, *LPDOCINFOA;

typedef struct _DOCINFOW {
  int cbSize;
  LPCWSTR lpszDocName;
  LPCWSTR lpszOutput;
  LPCWSTR lpszDatatype;
  DWORD fwType;
} DOCINFOW, *LPDOCINFOW;

// Maps a point as x' = x*eM11 + y*eM21 + eDx and y' = x*eM12 + y*eM22 + eDy.
typedef struct tagXFORM {
  FLOAT eM11, eM12, eM21, eM22, eDx, eDy;
} XFORM;

// Output of TranslateCharsetInfo. fs holds a font signature of six DWORDs.
typedef struct tagCHARSETINFO {
  UINT ciCharset;
  UINT ciACP;
  DWORD fs[6];
} CHARSETINFO, *LPCHARSETINFO;

// ---- object kinds, stock objects ----
#define OBJ_PEN 1
// GetObjectType answers these kinds. A DC from CreateCompatibleDC is OBJ_MEMDC, not OBJ_DC.
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11

// Indexes for GetStockObject. WhGdi_LiveObjects does not count these objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
// Stock objects whose colour is the DC's own, set with SetDCBrushColor and SetDCPenColor while
// they are selected.
#define DC_BRUSH 18
#define DC_PEN 19

// ---- pens ----
#define PS_SOLID 0
// Dash styles; the low nibble of a pen style, taken out with PS_STYLE_MASK.
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
// The end cap, join and type bits sit above this nibble. PS_GEOMETRIC | PS_JOIN_MITER |
// PS_ENDCAP_FLAT | PS_DASH is 0x00012201, and masking it gives 1, PS_DASH.
#define PS_STYLE_MASK 0x0000000F
// ROUND cap and join are zero, so a style with no cap or join bits gets round ends.
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000

// ---- brushes ----
#define BS_SOLID 0
// Brush styles for LOGBRUSH.lbStyle. They share the BS_ prefix, and some values, with the button
// styles of dialog.h; which set applies depends on whether the value is a brush style or a window
// style.
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_DIBPATTERN 5
// Hatch indexes carried in lbHatch or passed to CreateHatchBrush.
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// ---- modes ----
#define TRANSPARENT 1
// For SetBkMode. Only OPAQUE fills the background of text, hatches and styled lines with the
// background colour.
#define OPAQUE 2
// Mix modes for SetROP2, from 1 to 16. R2_COPYPEN draws the pen colour unchanged, and R2_XORPEN
// drawn twice restores the surface.
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16
// Modes for SetStretchBltMode, which decide how StretchBlt drops or merges rows when it shrinks an
// image. The STRETCH_* names are aliases of the same values.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE
// Polygon fill rules. For a five-pointed star drawn as one polygon, ALTERNATE leaves the middle
// pentagon empty and WINDING fills it.
#define ALTERNATE 1
#define WINDING 2
// MM_TEXT maps one unit to one pixel with y downward. The metric modes point y upward, in 0.1 mm,
// 0.01 mm, 0.01 in, 0.001 in and 1/1440 in. Only the last two modes take extents from
// SetWindowExtEx and SetViewportExtEx.
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8
// Arc drawing directions.
#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

// ---- raster operations ----
#define SRCCOPY 0x00CC0020
// Raster operations for BitBlt, StretchBlt, PatBlt and MaskBlt. PatBlt takes only operations
// without a source: PATCOPY, PATINVERT, DSTINVERT, BLACKNESS and WHITENESS.
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// ---- regions and clipping ----
#define ERROR 0
// Region complexity, answered by CombineRgn, OffsetRgn, GetRgnBox and the clipping calls; ERROR
// (0) means failure.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
// CombineRgn modes. With a = (0,0,10,10) and b = (5,5,15,15), AND gives (5,5,10,10) as
// SIMPLEREGION and OR gives COMPLEXREGION. DIFF keeps a minus b, and COPY ignores b.
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// ---- device capabilities ----
#define DRIVERVERSION 0
// GetDeviceCaps(TECHNOLOGY) answers a DT_* technology value. These share the prefix, not the
// meaning, with DrawText's DT_* flags below.
#define TECHNOLOGY 2
// Sizes in millimetres.
#define HORZSIZE 4
#define VERTSIZE 6
// Pixels of the drawable area; for a printer DC these come from WH_PRN_CAPS.horzRes and vertRes.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
// Dots per inch; on a printer DC they are the dpiX and dpiY of WH_PRN_CAPS.
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
// The whole sheet in device units, for example 5100 × 6600 for an 8.5 × 11 inch page at 600 dpi.
// PHYSICALOFFSET* is the unprintable margin before the printable area begins.
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define VREFRESH 116
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
// TECHNOLOGY answers; a printer DC reports DT_RASPRINTER.
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
// Bits of GetDeviceCaps(RASTERCAPS); test them with &, not ==.
#define RC_BITBLT 1
#define RC_PALETTE 0x0100
#define RC_DI_BITMAP 0x0080
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

// ---- bitmaps and DIBs ----
#define BI_RGB 0
// biCompression values. BI_BITFIELDS puts three DWORD masks after the header, for example 0xF800,
// 0x07E0 and 0x001F for 16-bit 5-6-5 pixels.
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
// DIB_RGB_COLORS means the colour table holds RGBQUADs; DIB_PAL_COLORS means it holds WORD indexes
// into the DC's selected palette.
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
// For CreateDIBitmap: without this flag the bits and info arguments are not used to fill the
// bitmap.
#define CBM_INIT 0x04

// ---- palettes ----
#define PC_RESERVED 0x01
// Bits for PALETTEENTRY.peFlags.
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04
// Answers of GetSystemPaletteUse and SetSystemPaletteUse, with 0 meaning failure.
#define SYSPAL_ERROR 0
#define SYSPAL_STATIC 1
#define SYSPAL_NOSTATIC 2
#define SYSPAL_NOSTATIC256 3

// ---- fonts and text ----
#define FW_DONTCARE 0
// Weights for lfWeight and tmWeight. FW_NORMAL and FW_REGULAR share 400.
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900
// lfCharSet values; HANGEUL_ and HANGUL_CHARSET are the same 129.
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGEUL_CHARSET 129
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
// lfPitchAndFamily holds the pitch in the low two bits and the family in the high nibble, so
// FIXED_PITCH | FF_MODERN is 0x31.
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
// Bits of tmPitchAndFamily. TMPF_FIXED_PITCH is set when the font is variable pitch, the reverse
// of what its name suggests.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TRUETYPE_FONTTYPE 0x0004

// Alignment bits for SetTextAlign. TA_CENTER (6) contains TA_RIGHT (2) and TA_BASELINE (24)
// contains TA_BOTTOM (8), so compare (align & TA_CENTER) and (align & TA_BASELINE) with a value. A
// plain bit test cannot tell right from centre.
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
// ExtTextOut options: OPAQUE fills the rectangle with the background colour, and CLIPPED clips the
// text to it.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
// The failure answer of calls that return a UINT or DWORD, such as SetTextAlign.
#define GDI_ERROR 0xFFFFFFFF

// DrawText format flags. DT_VCENTER and DT_BOTTOM take effect only with DT_SINGLELINE. DT_CALCRECT
// measures into the rectangle and draws nothing.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_HIDEPREFIX 0x00100000
#define DT_WORD_ELLIPSIS 0x00040000

// With TCI_SRCCHARSET, TranslateCharsetInfo reads the pointer argument's value itself as the
// charset number, not what it points to.
#define TCI_SRCCHARSET 1
#define TCI_SRCCODEPAGE 2

// ---- paths ----
#define PT_CLOSEFIGURE 0x01
// Point types from GetPath. PT_MOVETO (6) has both the LINETO and BEZIERTO bits, so clear
// PT_CLOSEFIGURE and compare with ==. The last point of a closed figure carries PT_LINETO |
// PT_CLOSEFIGURE = 3.
#define PT_LINETO 0x02
#define PT_BEZIERTO 0x04
#define PT_MOVETO 0x06

// ---- system colours ----
#define COLOR_SCROLLBAR 0
// Indexes for GetSysColor and GetSysColorBrush. A class background given as (HBRUSH)(COLOR_WINDOW
// + 1) stands for that colour.
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
// Aliases of the same indexes under other names.
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT

// ---- edges and frame controls ----
#define BDR_RAISEDOUTER 0x0001
// DrawEdge border bits. BDR_OUTER and BDR_INNER are masks, and EDGE_ETCHED is SUNKENOUTER |
// RAISEDINNER = 6.
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define BDR_OUTER 0x0003
#define BDR_INNER 0x000C
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
// Sides and options for DrawEdge. With BF_ADJUST the rectangle, passed non-const, is shrunk by the
// border that was drawn.
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

// Control kinds for DrawFrameControl. The low DFCS_* values are read according to the kind: 0
// means CLOSE, ARROW, UP or CHECK.
#define DFC_CAPTION 1
#define DFC_MENU 2
#define DFC_SCROLL 3
#define DFC_BUTTON 4
#define DFCS_CAPTIONCLOSE 0x0000
#define DFCS_CAPTIONMIN 0x0001
#define DFCS_CAPTIONMAX 0x0002
#define DFCS_CAPTIONRESTORE 0x0003
#define DFCS_MENUARROW 0x0000
#define DFCS_MENUCHECK 0x0001
#define DFCS_MENUBULLET 0x0002
#define DFCS_SCROLLUP 0x0000
#define DFCS_SCROLLDOWN 0x0001
#define DFCS_SCROLLLEFT 0x0002
#define DFCS_SCROLLRIGHT 0x0003
#define DFCS_SCROLLCOMBOBOX 0x0005
#define DFCS_SCROLLSIZEGRIP 0x0008
#define DFCS_BUTTONCHECK 0x0000
#define DFCS_BUTTONRADIO 0x0004
#define DFCS_BUTTON3STATE 0x0008
#define DFCS_BUTTONPUSH 0x0010
// State bits OR'd onto a kind's value: DFC_BUTTON with DFCS_BUTTONCHECK | DFCS_CHECKED gives
// 0x0400.
#define DFCS_INACTIVE 0x0100
#define DFCS_PUSHED 0x0200
#define DFCS_CHECKED 0x0400
#define DFCS_FLAT 0x4000
#define DFCS_MONO 0x8000

// ---- icons, cursors and images ----
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
// Integer resource ids wrapped by MAKEINTRESOURCEA. The icon and cursor ids overlap (32512 is both
// APPLICATION and ARROW), so the call used, LoadIcon or LoadCursor, decides which image is meant.
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
#define IDI_WINLOGO MAKEINTRESOURCEA(32517)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_UPARROW MAKEINTRESOURCEA(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEA(32650)
#define IDC_HELP MAKEINTRESOURCEA(32651)
// Also defined, under a guard, in dialog.h. The definitions are identical token for token, so
// either include order compiles, and both must keep the same values.
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
// Load flags. With LR_LOADFROMFILE the name is a file path; images loaded with LR_SHARED are not
// destroyed by the caller.
#define LR_DEFAULTCOLOR 0x0000
#define LR_MONOCHROME 0x0001
#define LR_LOADFROMFILE 0x0010
#define LR_LOADTRANSPARENT 0x0020
#define LR_DEFAULTSIZE 0x0040
#define LR_CREATEDIBSECTION 0x2000
#define LR_SHARED 0x8000
// DrawIconEx flags; DI_NORMAL is MASK | IMAGE.
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_DEFAULTSIZE 0x0008

// An enumeration callback: returning 0 stops EnumFontFamiliesA, and nonzero continues.
typedef int(CALLBACK* FONTENUMPROCA)(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM);

// ---- device contexts ----
HDC WINAPI CreateCompatibleDC(HDC dc);
// The name "DISPLAY" gives a screen DC. Any other device name goes to the registered printer
// device's open, which receives the names as WCHAR strings.
HDC WINAPI CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const void* devMode);
HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const void* devMode);
// As CreateDCA, but for an information context that answers queries and does not draw.
HDC WINAPI CreateICA(LPCSTR driver, LPCSTR device, LPCSTR port, const void* devMode);
BOOL WINAPI DeleteDC(HDC dc);
// SaveDC answers a level. RestoreDC takes that level, or a negative count back from the latest
// save, with -1 meaning the latest.
int WINAPI SaveDC(HDC dc);
BOOL WINAPI RestoreDC(HDC dc, int saved);
// Index one of the capability constants above.
int WINAPI GetDeviceCaps(HDC dc, int index);
// Answers an OBJ_* kind.
DWORD WINAPI GetObjectType(HGDIOBJ object);

// ---- objects ----
HGDIOBJ WINAPI GetStockObject(int index);
// Answers the object that was selected before, which should be selected back before this one is
// deleted. Selecting a region answers a region complexity instead.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type);
// Releases one object; WhGdi_LiveObjects counts those not yet released.
BOOL WINAPI DeleteObject(HGDIOBJ object);
// size picks how much is filled: sizeof(BITMAP) or sizeof(DIBSECTION) for a bitmap,
// sizeof(LOGFONTA) for a font.
int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID out);
int WINAPI GetObjectW(HGDIOBJ object, int size, LPVOID out);
BOOL WINAPI UnrealizeObject(HGDIOBJ object);
HPEN WINAPI CreatePen(int style, int width, COLORREF color);
HPEN WINAPI CreatePenIndirect(const LOGPEN* pen);
HPEN WINAPI ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
HBRUSH WINAPI CreateSolidBrush(COLORREF color);
HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color);
HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap);
HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush);
// A packed DIB is a BITMAPINFO with its colour table followed directly by the pixel bits.
HBRUSH WINAPI CreateDIBPatternBrushPt(const void* packedDib, UINT usage);
// The brush origin aligns patterns and hatches across separate fills.
BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old);
DWORD WINAPI GetSysColor(int index);
HBRUSH WINAPI GetSysColorBrush(int index);
// Changes colours and notifies windows with WM_SYSCOLORCHANGE; WhGdi_SetSysColor changes one
// without the notice.
BOOL WINAPI SetSysColors(int count, const INT* indexes, const COLORREF* colors);

// ---- attributes ----
COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
COLORREF WINAPI GetTextColor(HDC dc);
// Used only where the background mode is OPAQUE.
COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);
COLORREF WINAPI GetBkColor(HDC dc);
int WINAPI SetBkMode(HDC dc, int mode);
int WINAPI GetBkMode(HDC dc);
int WINAPI SetROP2(HDC dc, int mode);
int WINAPI GetROP2(HDC dc);
int WINAPI SetStretchBltMode(HDC dc, int mode);
int WINAPI GetStretchBltMode(HDC dc);
int WINAPI SetPolyFillMode(HDC dc, int mode);
int WINAPI GetPolyFillMode(HDC dc);
UINT WINAPI SetTextAlign(HDC dc, UINT align);
UINT WINAPI GetTextAlign(HDC dc);
// Takes effect only while the stock DC_BRUSH or DC_PEN is selected.
COLORREF WINAPI SetDCBrushColor(HDC dc, COLORREF color);
COLORREF WINAPI SetDCPenColor(HDC dc, COLORREF color);

// ---- mapping ----
int WINAPI SetMapMode(HDC dc, int mode);
// Answers an MM_* mode.
int WINAPI GetMapMode(HDC dc);
// A device point is (logical − window origin) × viewport extent / window extent + viewport origin.
// In MM_TEXT with the window origin at (100,0), logical x 150 maps to device x 50.
BOOL WINAPI SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL WINAPI GetWindowOrgEx(HDC dc, LPPOINT out);
BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL WINAPI GetViewportOrgEx(HDC dc, LPPOINT out);
BOOL WINAPI OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old);
BOOL WINAPI OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT old);
// Extents count only in MM_ISOTROPIC and MM_ANISOTROPIC; the isotropic mode keeps the x and y
// scales equal.
BOOL WINAPI SetWindowExtEx(HDC dc, int x, int y, LPSIZE old);
BOOL WINAPI GetWindowExtEx(HDC dc, LPSIZE out);
BOOL WINAPI SetViewportExtEx(HDC dc, int x, int y, LPSIZE old);
BOOL WINAPI GetViewportExtEx(HDC dc, LPSIZE out);
// Converts count points in place, using the formula at SetWindowOrgEx.
BOOL WINAPI DPtoLP(HDC dc, LPPOINT points, int count);
BOOL WINAPI LPtoDP(HDC dc, LPPOINT points, int count);
BOOL WINAPI GetDCOrgEx(HDC dc, LPPOINT out);

// ---- regions and clipping ----
HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
HRGN WINAPI CreateRectRgnIndirect(const RECT* rect);
// Regions use the same exclusive right and bottom edges as rectangles.
HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN WINAPI CreateEllipticRgnIndirect(const RECT* rect);
HRGN WINAPI CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h);
// fillMode is ALTERNATE or WINDING, as for the polygon fill mode.
HRGN WINAPI CreatePolygonRgn(const POINT* points, int count, int fillMode);
// dest must be an existing region and may be the same as a or b; answers a region complexity or
// ERROR.
int WINAPI CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
int WINAPI OffsetRgn(HRGN region, int dx, int dy);
BOOL WINAPI PtInRegion(HRGN region, int x, int y);
BOOL WINAPI RectInRegion(HRGN region, const RECT* rect);
int WINAPI GetRgnBox(HRGN region, LPRECT out);
BOOL WINAPI EqualRgn(HRGN a, HRGN b);
BOOL WINAPI SetRectRgn(HRGN region, int left, int top, int right, int bottom);
// With out NULL this answers the bytes needed: 32 plus 16 per rectangle.
DWORD WINAPI GetRegionData(HRGN region, DWORD size, LPRGNDATA out);
BOOL WINAPI FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL WINAPI FrameRgn(HDC dc, HRGN region, HBRUSH brush, int w, int h);
BOOL WINAPI PaintRgn(HDC dc, HRGN region);
BOOL WINAPI InvertRgn(HDC dc, HRGN region);
// A NULL region removes clipping. Clip regions are in device units, while IntersectClipRect and
// ExcludeClipRect take logical units.
int WINAPI SelectClipRgn(HDC dc, HRGN region);
int WINAPI ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int WINAPI ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int WINAPI OffsetClipRgn(HDC dc, int dx, int dy);
int WINAPI GetClipBox(HDC dc, LPRECT out);
int WINAPI GetClipRgn(HDC dc, HRGN out);
BOOL WINAPI PtVisible(HDC dc, int x, int y);
BOOL WINAPI RectVisible(HDC dc, const RECT* rect);
// Takes the path closed by EndPath and consumes it.
int WINAPI SelectClipPath(HDC dc, int mode);

// ---- bitmaps and DIBs ----
HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* bitmap);
HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
LONG WINAPI GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID out);
LONG WINAPI SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
// *bits receives the section's pixel memory. Call GdiFlush after GDI drawing and before touching
// the pixels directly.
HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
HBITMAP WINAPI CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                              const BITMAPINFO* info, UINT usage);
// start and lines count scan lines from the bottom for a bottom-up DIB.
int WINAPI SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
                     UINT usage);
// With bits NULL, only the header in info is filled.
int WINAPI GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage);
int WINAPI SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan,
                             UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
int WINAPI StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                         const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
UINT WINAPI GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* out);
UINT WINAPI SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);
BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                       int srcHeight, DWORD rop);
BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// Where the mask bit is 1 the foreground operation applies, and where it is 0 the background one
// does.
BOOL WINAPI MaskBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, HBITMAP mask, int maskX,
                    int maskY, DWORD rop);
// SetPixel answers the colour actually set, or CLR_INVALID; SetPixelV answers only success.
COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color);
BOOL WINAPI SetPixelV(HDC dc, int x, int y, COLORREF color);
// Answers CLR_INVALID for points outside the clip area.
COLORREF WINAPI GetPixel(HDC dc, int x, int y);
BOOL WINAPI GdiFlush(void);

// ---- palettes ----
HPALETTE WINAPI CreatePalette(const LOGPALETTE* palette);
HPALETTE WINAPI CreateHalftonePalette(HDC dc);
// Selecting a palette does not map its colours; RealizePalette has to follow.
HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL background);
UINT WINAPI RealizePalette(HDC dc);
UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY out);
UINT WINAPI SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
UINT WINAPI GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
COLORREF WINAPI GetNearestColor(HDC dc, COLORREF color);
UINT WINAPI GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY out);
UINT WINAPI GetSystemPaletteUse(HDC dc);
UINT WINAPI SetSystemPaletteUse(HDC dc, UINT use);

// ---- lines and shapes ----
BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT old);
// The current position is set by MoveToEx, LineTo and the ...To calls.
BOOL WINAPI GetCurrentPositionEx(HDC dc, LPPOINT out);
// Draws from the current position to (x,y), leaving the end pixel unset, and moves the current
// position there.
BOOL WINAPI LineTo(HDC dc, int x, int y);
// Polyline neither reads nor moves the current position; PolylineTo starts at it and leaves it at
// the last point.
BOOL WINAPI Polyline(HDC dc, const POINT* points, int count);
BOOL WINAPI PolylineTo(HDC dc, const POINT* points, DWORD count);
// counts lists the number of points in each of the polylines, taken one after another from points.
BOOL WINAPI PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines);
BOOL WINAPI Polygon(HDC dc, const POINT* points, int count);
BOOL WINAPI PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);
// count is 1 + 3n, so 7 points draw two curves. PolyBezierTo takes 3n points that start from the
// current position.
BOOL WINAPI PolyBezier(HDC dc, const POINT* points, DWORD count);
BOOL WINAPI PolyBezierTo(HDC dc, const POINT* points, DWORD count);
// Outlined with the pen and filled with the brush; the right and bottom edges are left out.
BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL WINAPI RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
// Uses the brush given, not the selected pen or brush; a brush of (HBRUSH)(COLOR_* + 1) means that
// system colour.
int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int WINAPI FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL WINAPI InvertRect(HDC dc, const RECT* rect);
// Drawn with XOR, so a second call with the same rectangle erases it.
BOOL WINAPI DrawFocusRect(HDC dc, const RECT* rect);
// Combines the BDR_* or EDGE_* bits with the BF_* bits.
BOOL WINAPI DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
BOOL WINAPI DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state);

// ---- icons, cursors, resource images ----
HBITMAP WINAPI LoadBitmapA(HINSTANCE instance, LPCSTR name);
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags);
// The caller keeps ownership of the bitmaps in info and deletes them.
HICON WINAPI CreateIconIndirect(PICONINFO info);
BOOL WINAPI GetIconInfo(HICON icon, PICONINFO out);
HICON WINAPI CopyIcon(HICON icon);
// DestroyIcon is for icons and DestroyCursor for cursors; neither applies to images loaded with
// LR_SHARED.
BOOL WINAPI DestroyIcon(HICON icon);
BOOL WINAPI DestroyCursor(HCURSOR cursor);
BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon);
// width and height 0 with DI_DEFAULTSIZE draw at the system icon size.
BOOL WINAPI DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker, UINT flags);

// ---- fonts and text ----
HFONT WINAPI CreateFontIndirectA(const LOGFONTA* font);
HFONT WINAPI CreateFontIndirectW(const LOGFONTW* font);
// height follows lfHeight's rule, negative for character height. The DWORD flags are read as BYTE
// fields of LOGFONTA.
HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                         DWORD quality, DWORD pitchAndFamily, LPCSTR face);
HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                         DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
// count is a character count, and the text need not end with NUL.
BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
// dx, when given, holds one advance per character instead of the font's own widths.
BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx);
BOOL WINAPI ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx);
// A count of -1 means a NUL-terminated string. Answers the height of the drawn text.
int WINAPI DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
int WINAPI DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size);
BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
BOOL WINAPI GetTextExtentPointA(HDC dc, LPCSTR text, int count, LPSIZE size);
BOOL WINAPI GetTextMetricsA(HDC dc, LPTEXTMETRICA out);
BOOL WINAPI GetTextMetricsW(HDC dc, LPTEXTMETRICW out);
// first and last are inclusive, so 'A'..'Z' fills 26 widths.
BOOL WINAPI GetCharWidthA(HDC dc, UINT first, UINT last, LPINT widths);
BOOL WINAPI GetCharWidth32A(HDC dc, UINT first, UINT last, LPINT widths);
int WINAPI GetTextFaceA(HDC dc, int size, LPSTR out);
// A NULL family enumerates one entry for each family.
int WINAPI EnumFontFamiliesA(HDC dc, LPCSTR family, FONTENUMPROCA proc, LPARAM lParam);
BOOL WINAPI TranslateCharsetInfo(DWORD* source, LPCHARSETINFO out, DWORD flags);
// Extra space added after each character by the text calls; answers the earlier value.
int WINAPI SetTextCharacterExtra(HDC dc, int extra);

// ---- paths ----
BOOL WINAPI BeginPath(HDC dc);
// Follows BeginPath and the drawing calls. StrokePath, FillPath, StrokeAndFillPath, PathToRegion
// and SelectClipPath then consume the closed path.
BOOL WINAPI EndPath(HDC dc);
BOOL WINAPI AbortPath(HDC dc);
BOOL WINAPI CloseFigure(HDC dc);
// Turns Bézier segments into line runs, so GetPath then reports only MOVETO and LINETO points.
BOOL WINAPI FlattenPath(HDC dc);
// With size 0 this answers the number of points in the path.
int WINAPI GetPath(HDC dc, LPPOINT points, LPBYTE types, int size);
BOOL WINAPI StrokePath(HDC dc);
BOOL WINAPI FillPath(HDC dc);
BOOL WINAPI StrokeAndFillPath(HDC dc);
HRGN WINAPI PathToRegion(HDC dc);

// ---- printing ----
int WINAPI StartDocA(HDC dc, const DOCINFOA* info);
// Order: StartDoc, then for each page StartPage, drawing and EndPage, then EndDoc or AbortDoc. The
// printer device has a callback for each of these steps.
int WINAPI StartDocW(HDC dc, const DOCINFOW* info);
int WINAPI StartPage(HDC dc);
int WINAPI EndPage(HDC dc);
int WINAPI EndDoc(HDC dc);
int WINAPI AbortDoc(HDC dc);
// The failure answer of the printing calls.
#define SP_ERROR (-1)

// Unsuffixed names map to the ANSI forms; wide callers must name the W functions.
#define CreateFontIndirect CreateFontIndirectA
#define CreateFont CreateFontA
#define CreateDC CreateDCA
#define CreateIC CreateICA
#define TextOut TextOutA
#define ExtTextOut ExtTextOutA
#define DrawText DrawTextA
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define GetTextMetrics GetTextMetricsA
#define GetCharWidth GetCharWidthA
#define GetTextFace GetTextFaceA
#define EnumFontFamilies EnumFontFamiliesA
#define GetObject GetObjectA
#define LoadBitmap LoadBitmapA
#define LoadIcon LoadIconA
#define LoadCursor LoadCursorA
#define LoadImage LoadImageA
#define StartDoc StartDocA
#define LOGFONT LOGFONTA
#define TEXTMETRIC TEXTMETRICA
#define DOCINFO DOCINFOA

// ---- control interface (tools, stand-ins and tests) ----

// Writes the pixels of `rect` (NULL: all) of a DC's surface, or of a bitmap,
// as an 8-bit RGB PNG file at a Linux path. FALSE when the file cannot be
// written or the rectangle holds no pixels.
BOOL WINAPI WhGdi_WritePngDC(HDC dc, const RECT* rect, const char* linuxPath);
// As WhGdi_WritePngDC, for a bitmap not selected in any DC.
BOOL WINAPI WhGdi_WritePngBitmap(HBITMAP bitmap, const RECT* rect, const char* linuxPath);
// The same for a raw surface: `pixels` top-down rows of 0x00RRGGBB values,
// `stride` pixels apart.
BOOL WINAPI WhGdi_WritePng(const DWORD* pixels, int width, int height, int stride, const RECT* rect,
                           const char* linuxPath);
// Number of live GDI objects (pens, brushes, fonts, bitmaps, palettes,
// regions, DCs; stock objects excluded), for leak checks.
int WINAPI WhGdi_LiveObjects(void);
// Fonts realised at a size (in use or kept for reuse) and the bytes of glyph
// bitmaps they hold, for checks that the font caches stay bounded.
int WINAPI WhGdi_RealizedFonts(void);
// Bytes of cached glyph bitmaps; a check can watch this and WhGdi_RealizedFonts over repeated
// drawing.
size_t WINAPI WhGdi_GlyphBitmapBytes(void);
// Sets a system colour without the broadcast (the window system sends
// WM_SYSCOLORCHANGE through SetSysColors).
void WINAPI WhGdi_SetSysColor(int index, COLORREF color);

// ---- printer devices ----
// A printer device turns the drawing of a printer DC into output. The
// spooler registers one; CreateDC / CreateIC on any device name other than
// "DISPLAY" asks it to open the printer. All coordinates handed to the device
// are device units (pixels of the page at the printer's resolution).

// A recorded drawing operation of a printer DC.
typedef enum WH_PRN_OP_KIND {
  // Only the members of the op's own kind are meaningful, besides the clip members that every kind
  // shares.
  WH_PRN_PATH = 1,   // points/types: a path (PT_* types); stroke and/or fill
  WH_PRN_TEXT = 2,   // text at a reference point with a font
  WH_PRN_IMAGE = 3,  // a 32-bit top-down image into a destination rectangle
} WH_PRN_OP_KIND;

// One drawing step handed to the printer device's draw callback, in device units.
typedef struct WH_PRN_OP {
  int kind;  // WH_PRN_OP_KIND
  // WH_PRN_PATH
  int count;
  // count points with one PT_* byte each in types, as GetPath reports them.
  const POINT* points;
  const BYTE* types;
  BOOL stroke;  // outline with the pen
  BOOL fill;    // fill with the brush (fillMode ALTERNATE or WINDING)
  // Read only when fill is set.
  int fillMode;
  LOGPEN pen;  // width in device units
  LOGBRUSH brush;
  // The R2_* mix mode in force when the path was drawn.
  int rop2;
  // WH_PRN_TEXT
  POINT origin;  // the reference point after text alignment: left end of the baseline
  // Wide text of textLength characters, which need not end with NUL.
  const WCHAR* text;
  int textLength;
  LOGFONTW font;  // lfHeight in device units (negative: character height)
  COLORREF textColor;
  COLORREF bkColor;
  // TRANSPARENT or OPAQUE; bkColor matters only for OPAQUE.
  int bkMode;
  // The TA_* bits are kept for reference, since origin has already been moved to the left end of
  // the baseline.
  UINT align;  // the DC's text alignment when drawn
  // WH_PRN_IMAGE
  RECT dest;
  // The image may differ in size from dest; the device maps the whole image onto it. A 100×50
  // image into (0,0,200,100) is doubled.
  int imageWidth;
  int imageHeight;
  const DWORD* pixels;  // 0x00RRGGBB, top-down, imageWidth per row
  // the clip box of the DC in device units, when clipping is set
  BOOL clipped;
  // Valid only when clipped is TRUE.
  RECT clip;
} WH_PRN_OP;

// Capabilities the open callback fills. At 600 dpi on letter paper physWidth is 5100, and horzRes
// is smaller by the margins, with offsetX the left margin.
typedef struct WH_PRN_CAPS {
  int dpiX, dpiY;             // LOGPIXELSX / LOGPIXELSY
  int physWidth, physHeight;  // PHYSICALWIDTH / PHYSICALHEIGHT (device units)
  int offsetX, offsetY;       // PHYSICALOFFSETX / PHYSICALOFFSETY
  int horzRes, vertRes;       // HORZRES / VERTRES (printable area)
  // 1 for monochrome printers, 24 for colour.
  int bitsPixel;              // BITSPIXEL (1 or 24)
} WH_PRN_CAPS;

// Callbacks that the registered printer device supplies; each receives the context that open
// produced.
typedef struct WH_PRN_DEVICE {
  // Opens a printer for a DC: fills the caps and a context value; FALSE when
  // there is no such printer (CreateDC then answers NULL with the last
  // error the callback set). `devMode` is the caller's block, may be NULL.
  BOOL(WINAPI* open)
  (const WCHAR* driver, const WCHAR* device, const WCHAR* port, const void* devMode, WH_PRN_CAPS* caps, void** context);
  // Document and pages: StartDoc answers the job number (> 0) or <= 0.
  int(WINAPI* startDoc)(void* context, const WCHAR* docName, const WCHAR* output);
  int(WINAPI* startPage)(void* context);
  // Receives the recorded operations of the DC as they are passed to the device.
  void(WINAPI* draw)(void* context, const WH_PRN_OP* op);
  // endPage, endDoc and abortDoc answer the values the matching GDI calls report.
  int(WINAPI* endPage)(void* context);
  int(WINAPI* endDoc)(void* context);
  int(WINAPI* abortDoc)(void* context);
  // The DC is deleted (after EndDoc or AbortDoc, or without a document).
  void(WINAPI* close)(void* context);
} WH_PRN_DEVICE;

// Registers the printer device (NULL removes it). The table is copied.
void WINAPI WhGdi_RegisterPrinterDevice(const WH_PRN_DEVICE* device);

WH_END_C
