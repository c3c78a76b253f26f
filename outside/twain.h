// TWAIN 1.x records and codes, written from the names and values of the
// TWAIN standard, with this platform's layout: every record packed on 2-byte
// boundaries, TW_UINT32/TW_INT32 32 bits wide, TW_HANDLE and TW_MEMREF the
// size of a pointer, strings as fixed arrays of their standard lengths plus
// the standard's padding (TW_STR32 is 34 bytes).
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- base types ------------------------------------------------------------
typedef char TW_STR32[34];
// Each string type keeps its standard character count plus a terminator, rounded up to an even
// size: 64 → 66, 128 → 130, while 255 + 1 is already 256.
typedef char TW_STR64[66];
typedef char TW_STR128[130];
typedef char TW_STR255[256];

typedef int8_t TW_INT8;
typedef int16_t TW_INT16;
typedef int32_t TW_INT32;
typedef uint8_t TW_UINT8;
typedef uint16_t TW_UINT16;
typedef uint32_t TW_UINT32;
// TW_BOOL is 16 bits, so true and false take two bytes in every record.
typedef uint16_t TW_BOOL;
// TW_HANDLE and TW_MEMREF follow the build's pointer width, so records that hold them change size
// between 32- and 64-bit builds; the asserts below check only the 64-bit sizes.
typedef void* TW_HANDLE;
typedef void* TW_MEMREF;
typedef TW_UINT8* TW_PUINT8;

#pragma pack(push, 2)

// The value is Whole + Frac / 65536: 1.5 is Whole 1 with Frac 32768, and -0.5 is Whole -1 with
// Frac 32768.
typedef struct TW_FIX32 {
  TW_INT16 Whole;
  TW_UINT16 Frac;
} TW_FIX32, *pTW_FIX32;

typedef struct TW_FRAME {
  TW_FIX32 Left;
  TW_FIX32 Top;
  TW_FIX32 Right;
  TW_FIX32 Bottom;
} TW_FRAME, *pTW_FRAME;

// Four 16-bit fields and a 34-byte Info string: 8 + 34 = 42 bytes.
typedef struct TW_VERSION {
  TW_UINT16 MajorNum;
  TW_UINT16 MinorNum;
  TW_UINT16 Language;
  TW_UINT16 Country;
  TW_STR32 Info;
} TW_VERSION, *pTW_VERSION;

// 4 + 42 + 2 + 2 + 4 + 3 × 34 = 156 bytes; ProductName starts at 156 − 34 = 122, as asserted
// below.
typedef struct TW_IDENTITY {
  TW_UINT32 Id;
  TW_VERSION Version;
  TW_UINT16 ProtocolMajor;
  TW_UINT16 ProtocolMinor;
  TW_UINT32 SupportedGroups;
  TW_STR32 Manufacturer;
  TW_STR32 ProductFamily;
  TW_STR32 ProductName;
} TW_IDENTITY, *pTW_IDENTITY;

// Packing to 2 places hContainer at offset 4 on both builds, so the size is 4 plus the pointer
// width.
typedef struct TW_CAPABILITY {
  TW_UINT16 Cap;
  TW_UINT16 ConType;
  TW_HANDLE hContainer;
} TW_CAPABILITY, *pTW_CAPABILITY;

// Packing to 2 puts Item at offset 2 instead of 4, giving 6 bytes; the containers below keep their
// 32-bit fields at even offsets the same way.
typedef struct TW_ONEVALUE {
  TW_UINT16 ItemType;
  TW_UINT32 Item;
} TW_ONEVALUE, *pTW_ONEVALUE;

// 2 + 5 × 4 = 22 bytes.
typedef struct TW_RANGE {
  TW_UINT16 ItemType;
  TW_UINT32 MinValue;
  TW_UINT32 MaxValue;
  TW_UINT32 StepSize;
  TW_UINT32 DefaultValue;
  TW_UINT32 CurrentValue;
} TW_RANGE, *pTW_RANGE;

// ItemList is a one-element placeholder: NumItems items follow the 14-byte head, each as wide as
// ItemType gives, so size an allocation from offsetof(TW_ENUMERATION, ItemList), not from sizeof.
typedef struct TW_ENUMERATION {
  TW_UINT16 ItemType;
  TW_UINT32 NumItems;
  TW_UINT32 CurrentIndex;
  TW_UINT32 DefaultIndex;
  TW_UINT8 ItemList[1];
} TW_ENUMERATION, *pTW_ENUMERATION;

// Same rule with a 6-byte head: items begin at offset 6.
typedef struct TW_ARRAY {
  TW_UINT16 ItemType;
  TW_UINT32 NumItems;
  TW_UINT8 ItemList[1];
} TW_ARRAY, *pTW_ARRAY;

// On 64-bit builds the 8-byte pointer plus the 2-byte message give 10 bytes, with no trailing pad
// under 2-byte packing.
typedef struct TW_EVENT {
  TW_MEMREF pEvent;
  TW_UINT16 TWMessage;
} TW_EVENT, *pTW_EVENT;

typedef struct TW_STATUS {
  TW_UINT16 ConditionCode;
  TW_UINT16 Reserved;
} TW_STATUS, *pTW_STATUS;

typedef struct TW_USERINTERFACE {
  TW_BOOL ShowUI;
  TW_BOOL ModalUI;
  TW_HANDLE hParent;
} TW_USERINTERFACE, *pTW_USERINTERFACE;

// 2 + 4 = 6 bytes; the 32-bit field follows Count with no gap.
typedef struct TW_PENDINGXFERS {
  TW_UINT16 Count;
  TW_UINT32 Reserved;
} TW_PENDINGXFERS, *pTW_PENDINGXFERS;

typedef struct TW_SETUPMEMXFER {
  TW_UINT32 MinBufSize;
  TW_UINT32 MaxBufSize;
  TW_UINT32 Preferred;
} TW_SETUPMEMXFER, *pTW_SETUPMEMXFER;

// 256 + 2 + 2 = 260 bytes.
typedef struct TW_SETUPFILEXFER {
  TW_STR255 FileName;
  TW_UINT16 Format;
  TW_INT16 VRefNum;
} TW_SETUPFILEXFER, *pTW_SETUPFILEXFER;

// Flags combine one owner bit (TWMF_APPOWNS, TWMF_DSMOWNS or TWMF_DSOWNS) with TWMF_POINTER or
// TWMF_HANDLE; on 64-bit builds the record is 4 + 4 + 8 = 16 bytes.
typedef struct TW_MEMORY {
  TW_UINT32 Flags;
  TW_UINT32 Length;
  TW_MEMREF TheMem;
} TW_MEMORY, *pTW_MEMORY;

// The seven leading fields, 2 + 6 × 4 = 26 bytes, put Memory at offset 26 and the 64-bit size at
// 26 + 16 = 42.
typedef struct TW_IMAGEMEMXFER {
  TW_UINT16 Compression;
  TW_UINT32 BytesPerRow;
  TW_UINT32 Columns;
  TW_UINT32 Rows;
  TW_UINT32 XOffset;
  TW_UINT32 YOffset;
  TW_UINT32 BytesWritten;
  TW_MEMORY Memory;
} TW_IMAGEMEMXFER, *pTW_IMAGEMEMXFER;

// 4 + 4 + 4 + 4 + 2 + 8 × 2 + 2 + 2 + 2 + 2 = 42 bytes; BitsPerSample has room for eight samples
// per pixel.
typedef struct TW_IMAGEINFO {
  TW_FIX32 XResolution;
  TW_FIX32 YResolution;
  TW_INT32 ImageWidth;
  TW_INT32 ImageLength;
  TW_INT16 SamplesPerPixel;
  TW_INT16 BitsPerSample[8];
  TW_INT16 BitsPerPixel;
  TW_BOOL Planar;
  TW_INT16 PixelType;
  TW_UINT16 Compression;
} TW_IMAGEINFO, *pTW_IMAGEINFO;

// A 16-byte frame and three 32-bit numbers: 28 bytes.
typedef struct TW_IMAGELAYOUT {
  TW_FRAME Frame;
  TW_UINT32 DocumentNumber;
  TW_UINT32 PageNumber;
  TW_UINT32 FrameNumber;
} TW_IMAGELAYOUT, *pTW_IMAGELAYOUT;

typedef struct TW_ELEMENT8 {
  TW_UINT8 Index;
  TW_UINT8 Channel1;
  TW_UINT8 Channel2;
  TW_UINT8 Channel3;
} TW_ELEMENT8, *pTW_ELEMENT8;

// Two 16-bit fields and 256 four-byte elements: 4 + 1024 = 1028 bytes, whatever NumColors says.
typedef struct TW_PALETTE8 {
  TW_UINT16 NumColors;
  TW_UINT16 PaletteType;
  TW_ELEMENT8 Colors[256];
} TW_PALETTE8, *pTW_PALETTE8;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(TW_STR32) == 34, "TW_STR32");
static_assert(sizeof(TW_FIX32) == 4, "TW_FIX32");
static_assert(sizeof(TW_FRAME) == 16, "TW_FRAME");
static_assert(sizeof(TW_VERSION) == 42, "TW_VERSION");
static_assert(sizeof(TW_IDENTITY) == 156, "TW_IDENTITY");
static_assert(sizeof(TW_CAPABILITY) == 4 + sizeof(void*), "TW_CAPABILITY");
// When pointers are not 8 bytes wide, the left side is true and the check passes, so these fixed
// sizes bind only 64-bit builds.
static_assert(sizeof(void*) != 8 || sizeof(TW_CAPABILITY) == 12, "TW_CAPABILITY");
static_assert(sizeof(TW_ONEVALUE) == 6, "TW_ONEVALUE");
static_assert(sizeof(TW_RANGE) == 22, "TW_RANGE");
static_assert(offsetof(TW_ENUMERATION, ItemList) == 14, "TW_ENUMERATION head");
static_assert(offsetof(TW_ARRAY, ItemList) == 6, "TW_ARRAY head");
static_assert(offsetof(TW_IDENTITY, ProductName) == 122, "TW_IDENTITY.ProductName");
static_assert(offsetof(TW_IMAGEMEMXFER, Memory) == 26, "TW_IMAGEMEMXFER.Memory");
static_assert(sizeof(TW_STATUS) == 4, "TW_STATUS");
static_assert(sizeof(TW_SETUPMEMXFER) == 12, "TW_SETUPMEMXFER");
static_assert(sizeof(void*) != 8 || sizeof(TW_MEMORY) == 16, "TW_MEMORY");
static_assert(sizeof(void*) != 8 || sizeof(TW_IMAGEMEMXFER) == 42, "TW_IMAGEMEMXFER");
static_assert(sizeof(TW_IMAGEINFO) == 42, "TW_IMAGEINFO");
static_assert(sizeof(TW_IMAGELAYOUT) == 28, "TW_IMAGELAYOUT");
static_assert(sizeof(TW_SETUPFILEXFER) == 260, "TW_SETUPFILEXFER");
static_assert(sizeof(void*) != 8 || sizeof(TW_USERINTERFACE) == 12, "TW_USERINTERFACE");
static_assert(sizeof(void*) != 8 || sizeof(TW_EVENT) == 10, "TW_EVENT");
static_assert(sizeof(TW_PENDINGXFERS) == 6, "TW_PENDINGXFERS");
static_assert(sizeof(TW_PALETTE8) == 1028, "TW_PALETTE8");
#endif

// The entry points. Data source: DS_Entry (origin, dg, dat, msg, data);
// source manager: DSM_Entry (origin, destination, dg, dat, msg, data).
typedef TW_UINT16 (*DSENTRYPROC)(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
// The manager entry takes a destination identity after the origin; otherwise its arguments match
// DSENTRYPROC.
typedef TW_UINT16 (*DSMENTRYPROC)(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                  TW_MEMREF data);

// ---- protocol version --------------------------------------------------------
#define TWON_PROTOCOLMAJOR 1
// Protocol 1.5, the version given in TW_IDENTITY.ProtocolMajor and ProtocolMinor.
#define TWON_PROTOCOLMINOR 5

// ---- container types -----------------------------------------------------------
#define TWON_ARRAY 3
// These go into TW_CAPABILITY.ConType and select which container hContainer holds.
#define TWON_ENUMERATION 4
#define TWON_ONEVALUE 5
#define TWON_RANGE 6
// Don't-care markers sized for 8-, 16- and 32-bit fields.
#define TWON_DONTCARE8 0xff
#define TWON_DONTCARE16 0xffff
#define TWON_DONTCARE32 0xffffffffu

// ---- item types ------------------------------------------------------------------
#define TWTY_INT8 0x0000
#define TWTY_INT16 0x0001
#define TWTY_INT32 0x0002
#define TWTY_UINT8 0x0003
#define TWTY_UINT16 0x0004
#define TWTY_UINT32 0x0005
#define TWTY_BOOL 0x0006
// Item widths follow the base types: TWTY_UINT16 takes 2 bytes, TWTY_FIX32 4, TWTY_FRAME 16 and
// TWTY_STR32 34.
#define TWTY_FIX32 0x0007
#define TWTY_FRAME 0x0008
#define TWTY_STR32 0x0009
#define TWTY_STR64 0x000a
#define TWTY_STR128 0x000b
#define TWTY_STR255 0x000c

// ---- memory flags ------------------------------------------------------------------
#define TWMF_APPOWNS 0x0001
#define TWMF_DSMOWNS 0x0002
#define TWMF_DSOWNS 0x0004
#define TWMF_POINTER 0x0008
#define TWMF_HANDLE 0x0010

// ---- palette types -------------------------------------------------------------------
#define TWPA_RGB 0
#define TWPA_GRAY 1
#define TWPA_CMY 2

// ---- data groups -----------------------------------------------------------------------
#define DG_CONTROL 0x0001ul
// Data groups are single bits, with the ul suffix so they pass as the 32-bit dg argument.
#define DG_IMAGE 0x0002ul
#define DG_AUDIO 0x0004ul

// ---- data argument types ------------------------------------------------------------------
#define DAT_NULL 0x0000
// Values from 0x8000 up are left to custom use; the standard ones stay below it, control types in
// 0x00xx and image types in 0x01xx.
#define DAT_CUSTOMBASE 0x8000
#define DAT_CAPABILITY 0x0001
#define DAT_EVENT 0x0002
#define DAT_IDENTITY 0x0003
#define DAT_PARENT 0x0004
#define DAT_PENDINGXFERS 0x0005
#define DAT_SETUPMEMXFER 0x0006
#define DAT_SETUPFILEXFER 0x0007
#define DAT_STATUS 0x0008
#define DAT_USERINTERFACE 0x0009
#define DAT_XFERGROUP 0x000a
#define DAT_IMAGEINFO 0x0101
#define DAT_IMAGELAYOUT 0x0102
#define DAT_IMAGEMEMXFER 0x0103
#define DAT_IMAGENATIVEXFER 0x0104
#define DAT_IMAGEFILEXFER 0x0105
#define DAT_CIECOLOR 0x0106
#define DAT_GRAYRESPONSE 0x0107
#define DAT_RGBRESPONSE 0x0108
#define DAT_JPEGCOMPRESSION 0x0109
#define DAT_PALETTE8 0x010a

// ---- messages ---------------------------------------------------------------------------------
#define MSG_NULL 0x0000
#define MSG_CUSTOMBASE 0x8000
// The high byte groups the messages: 0x00 capability get and set, 0x01 source-to-application
// notices, 0x03 manager open and close, 0x04 source open, close and select, 0x05 enable and
// disable, 0x06 event handling, 0x07 end of transfer.
#define MSG_GET 0x0001
#define MSG_GETCURRENT 0x0002
#define MSG_GETDEFAULT 0x0003
#define MSG_GETFIRST 0x0004
#define MSG_GETNEXT 0x0005
#define MSG_SET 0x0006
#define MSG_RESET 0x0007
#define MSG_QUERYSUPPORT 0x0008
#define MSG_XFERREADY 0x0101
#define MSG_CLOSEDSREQ 0x0102
#define MSG_CLOSEDSOK 0x0103
#define MSG_OPENDSM 0x0301
#define MSG_CLOSEDSM 0x0302
#define MSG_OPENDS 0x0401
#define MSG_CLOSEDS 0x0402
#define MSG_USERSELECT 0x0403
#define MSG_DISABLEDS 0x0501
#define MSG_ENABLEDS 0x0502
#define MSG_PROCESSEVENT 0x0601
#define MSG_ENDXFER 0x0701

// ---- return codes ---------------------------------------------------------------------------------
#define TWRC_SUCCESS 0
// TWRC_FAILURE and TWRC_CHECKSTATUS leave the reason to be read as a condition code through
// DAT_STATUS.
#define TWRC_FAILURE 1
#define TWRC_CHECKSTATUS 2
#define TWRC_CANCEL 3
// TWRC_DSEVENT and TWRC_NOTDSEVENT answer MSG_PROCESSEVENT: they say whether the source took the
// event or the application must handle it.
#define TWRC_DSEVENT 4
#define TWRC_NOTDSEVENT 5
#define TWRC_XFERDONE 6
#define TWRC_ENDOFLIST 7

// ---- condition codes ----------------------------------------------------------------------------------
#define TWCC_SUCCESS 0
// Condition codes travel in TW_STATUS.ConditionCode.
#define TWCC_BUMMER 1
#define TWCC_LOWMEMORY 2
#define TWCC_NODS 3
#define TWCC_MAXCONNECTIONS 4
#define TWCC_OPERATIONERROR 5
#define TWCC_BADCAP 6
#define TWCC_BADPROTOCOL 9
#define TWCC_BADVALUE 10
#define TWCC_SEQERROR 11
#define TWCC_BADDEST 12

// ---- languages and countries (the ones this system names) ----------------------------------------------
#define TWLG_USA 13
// Language and country codes fill TW_VERSION.Language and Country.
#define TWCY_USA 1

// ---- capabilities ---------------------------------------------------------------------------------------------
#define CAP_CUSTOMBASE 0x8000
// The high byte groups capabilities: 0x00xx for transfer count and basic image settings, 0x10xx
// for general ones, 0x11xx for image ones, and 0x8000 up for custom ones.
#define CAP_XFERCOUNT 0x0001
#define ICAP_COMPRESSION 0x0100
#define ICAP_PIXELTYPE 0x0101
#define ICAP_UNITS 0x0102
#define ICAP_XFERMECH 0x0103
#define CAP_AUTHOR 0x1000
#define CAP_CAPTION 0x1001
#define CAP_FEEDERENABLED 0x1002
#define CAP_FEEDERLOADED 0x1003
#define CAP_TIMEDATE 0x1004
#define CAP_SUPPORTEDCAPS 0x1005
#define CAP_EXTENDEDCAPS 0x1006
#define CAP_AUTOFEED 0x1007
#define CAP_CLEARPAGE 0x1008
#define CAP_FEEDPAGE 0x1009
#define CAP_REWINDPAGE 0x100a
#define CAP_INDICATORS 0x100b
#define CAP_SUPPORTEDCAPSEXT 0x100c
#define CAP_PAPERDETECTABLE 0x100d
#define CAP_UICONTROLLABLE 0x100e
#define CAP_DEVICEONLINE 0x100f
#define ICAP_AUTOBRIGHT 0x1100
#define ICAP_BRIGHTNESS 0x1101
#define ICAP_CONTRAST 0x1103
#define ICAP_CUSTHALFTONE 0x1104
#define ICAP_EXPOSURETIME 0x1105
#define ICAP_FILTER 0x1106
#define ICAP_FLASHUSED 0x1107
#define ICAP_GAMMA 0x1108
#define ICAP_HALFTONES 0x1109
#define ICAP_HIGHLIGHT 0x110a
#define ICAP_IMAGEFILEFORMAT 0x110c
#define ICAP_LAMPSTATE 0x110d
#define ICAP_LIGHTSOURCE 0x110e
#define ICAP_ORIENTATION 0x1110
#define ICAP_PHYSICALWIDTH 0x1111
#define ICAP_PHYSICALHEIGHT 0x1112
#define ICAP_SHADOW 0x1113
#define ICAP_FRAMES 0x1114
#define ICAP_XNATIVERESOLUTION 0x1116
#define ICAP_YNATIVERESOLUTION 0x1117
#define ICAP_XRESOLUTION 0x1118
#define ICAP_YRESOLUTION 0x1119
#define ICAP_MAXFRAMES 0x111a
#define ICAP_TILES 0x111b
#define ICAP_BITORDER 0x111c
#define ICAP_CCITTKFACTOR 0x111d
#define ICAP_LIGHTPATH 0x111e
#define ICAP_PIXELFLAVOR 0x111f
#define ICAP_PLANARCHUNKY 0x1120
#define ICAP_ROTATION 0x1121
#define ICAP_SUPPORTEDSIZES 0x1122
#define ICAP_THRESHOLD 0x1123
#define ICAP_XSCALING 0x1124
#define ICAP_YSCALING 0x1125
#define ICAP_BITORDERCODES 0x1126
#define ICAP_PIXELFLAVORCODES 0x1127
#define ICAP_JPEGPIXELTYPE 0x1128
#define ICAP_TIMEFILL 0x112a
#define ICAP_BITDEPTH 0x112b
#define ICAP_BITDEPTHREDUCTION 0x112c

// ---- capability values --------------------------------------------------------------------------------------------
// ICAP_PIXELTYPE
#define TWPT_BW 0
#define TWPT_GRAY 1
// These differ from FELDROS_PT_* (RGB is 2 here and 3 there, palette 3 here and 2 there), so pixel
// types must be mapped, not copied.
#define TWPT_RGB 2
#define TWPT_PALETTE 3
#define TWPT_CMY 4
#define TWPT_CMYK 5
// ICAP_UNITS
#define TWUN_INCHES 0
#define TWUN_CENTIMETERS 1
#define TWUN_PICAS 2
#define TWUN_POINTS 3
#define TWUN_TWIPS 4
// Units apply to TW_FRAME coordinates, which are TW_FIX32 values.
#define TWUN_PIXELS 5
// ICAP_XFERMECH
#define TWSX_NATIVE 0
#define TWSX_FILE 1
// Native is 0, file is 1 (set up through TW_SETUPFILEXFER), and memory is 2 (set up through
// TW_SETUPMEMXFER and delivered in TW_IMAGEMEMXFER strips).
#define TWSX_MEMORY 2
// ICAP_COMPRESSION
#define TWCP_NONE 0
// ICAP_IMAGEFILEFORMAT
#define TWFF_TIFF 0
// File formats are the values of TW_SETUPFILEXFER.Format.
#define TWFF_PICT 1
#define TWFF_BMP 2
#define TWFF_XBM 3
#define TWFF_JFIF 4
// ICAP_BITORDER
#define TWBO_LSBFIRST 0
// Bit order inside each byte of 1-bit data: least or most significant bit first.
#define TWBO_MSBFIRST 1
// ICAP_PIXELFLAVOR
#define TWPF_CHOCOLATE 0
// Chocolate means a zero sample is the darkest shade; vanilla means zero is the lightest.
#define TWPF_VANILLA 1
// ICAP_LIGHTSOURCE
#define TWLS_RED 0
// Light sources and filters share the same numbering at the start: red 0, green 1, blue 2, none 3,
// white 4.
#define TWLS_GREEN 1
#define TWLS_BLUE 2
#define TWLS_NONE 3
#define TWLS_WHITE 4
#define TWLS_UV 5
#define TWLS_IR 6
// ICAP_FILTER
#define TWFT_RED 0
#define TWFT_GREEN 1
#define TWFT_BLUE 2
#define TWFT_NONE 3
#define TWFT_WHITE 4
#define TWFT_CYAN 5
#define TWFT_MAGENTA 6
#define TWFT_YELLOW 7
#define TWFT_BLACK 8
// ICAP_LIGHTPATH
#define TWLP_REFLECTIVE 0
// Reflective light serves prints, transmissive light serves film and slides.
#define TWLP_TRANSMISSIVE 1
// ICAP_SUPPORTEDSIZES
#define TWSS_NONE 0
// TWSS_NONE 0 means no fixed size; the other values name standard paper sizes.
#define TWSS_A4LETTER 1
#define TWSS_B5LETTER 2
#define TWSS_USLETTER 3
#define TWSS_USLEGAL 4
#define TWSS_A5 5
#define TWSS_B4 6
#define TWSS_B6 7

#ifdef __cplusplus
}
#endif
