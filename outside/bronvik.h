// The scanner command library "BRONVIK.DLL", loaded at run time from the
// Windows folder and bound by name, and the records that cross its entries.
//
// Every record is a wire format: offsets are bytes from the start of the
// block, little-endian, no gaps. Fields that hold an address ("token" below)
// are 32 bits wide and carry a token of the layer's token table
// (WhToken_FromPointer / WhToken_ToPointer), so the layouts are byte for byte
// those of the 32-bit build. Every entry returns 0 for success and any other
// value for failure, and takes the status block as its last argument.
#pragma once

#include "winhost/types.h"

WH_BEGIN_C

#define BRONVIK_LIBRARY_NAME "BRONVIK.DLL"

// ---- command codes ------------------------------------------------------------
#define QX_CMD_RESERVE 0x01     // out: u32 reservation token
#define QX_CMD_WAIT 0x03        // in: u32 QX_WAIT_* or a window source code
#define QX_CMD_DESCRIPTOR 0x04  // out: DeviceInfo root (fills the blocks it points to)
#define QX_CMD_SCAN_SIZE 0x05   // in: ScanSizeRequest; out: ScanSizeReply
#define QX_CMD_SET_WINDOW 0x21  // in: WindowRoot
#define QX_CMD_START 0x31       // no blocks
#define QX_CMD_END 0x32         // in: one byte, 0 normal or 0xFF after a failure, cancel or last job
#define QX_CMD_RELEASE 0x41     // in: u32 reservation token
#define QX_CMD_IDENTIFY 0x54    // out: IdentifyReply; sent with handle 0 before QX_Open

#define QX_WAIT_PLAIN 0
#define QX_WAIT_FEEDER_PROBE 1
#define QX_WAIT_ADAPTER_PROBE 2

// Window source codes (ScanWindowBlock.source).
#define QX_SOURCE_FLATBED 0
#define QX_SOURCE_FEEDER 1
#define QX_SOURCE_TRANSPARENCY 2
#define QX_SOURCE_NEGATIVE 3

// Device colour modes (request +5, window +7).
#define QX_MODE_LINEART 0
#define QX_MODE_HALFTONE 1
#define QX_MODE_GREY 2
#define QX_MODE_COLOR_3PASS 5
#define QX_MODE_COLOR 6

// Channel select (window +8).
#define QX_CHANNEL_RED 0x80
#define QX_CHANNEL_GREEN 0x40
#define QX_CHANNEL_BLUE 0x20

// Device status words (DevStatus.status); any other value carries no message.
#define QX_STATUS_BUSY 50
#define QX_STATUS_PAPER_JAM 0x3D00
#define QX_STATUS_DEVICE_MESSAGE 0x3E00
#define QX_STATUS_COVER_OPEN 0x3F00

// DeviceCaps bits.
#define QX_OUTPUT_10BIT 0x200  // outputDepthFlags
#define QX_OUTPUT_12BIT 0x800
#define QX_PROBE_ADAPTER_READY 0x01  // probeBits
#define QX_PROBE_FEEDER_PAPER 0x02
#define QX_PROBE_QUALITY_GAMMAS 0x10
#define QX_PROBE_NO_AUTOFEED 0x40
#define QX_COLOR_GREY 0x02  // colorBits; bits 2-3 the colour method
#define QX_COLOR_METHOD_MASK 0x0C
#define QX_COLOR_3PASS 0x04
#define QX_COLOR_1PASS 0x08
#define QX_GAMMA_ACCEPTED 0x01  // gammaFlags
#define QX_INPUT_10BIT 0x02     // inputDepthBits
#define QX_INPUT_12BIT 0x04
#define QX_OPTION_MENU_2030 0x04     // optionBits
#define QX_OPTION_BATCH_PASSES 0x08  // clear: a batch is scanned in one pass

#pragma pack(push, 1)

// The status block. The caller owns length and transferEnded; the library
// writes the status word and its own twelve bytes only.
typedef struct DevStatus {
  uint32_t length;  // 24, set by the caller before every use
  uint32_t status;  // QX_STATUS_* or another word
  uint8_t library[12];
  uint32_t transferEnded;  // set to 1 by the caller when a transfer ends
} DevStatus;

// Command 4: the root and the five blocks it points to.
typedef struct DeviceInfo {
  uint32_t length;   // 32
  uint32_t inquiry;  // token of DeviceInquiry (block A)
  uint32_t caps;     // token of DeviceCaps (block B)
  uint32_t areas;    // token of DeviceAreas (block C)
  uint32_t blockD;   // token of DeviceBlockD
  uint32_t blockE;   // token of DeviceBlockE
  uint8_t reserved[8];
} DeviceInfo;

typedef struct DeviceInquiry {  // block A
  uint32_t length;              // 48
  uint8_t reserved[4];
  char vendor[12];
  char product[20];
  char revision[8];
} DeviceInquiry;

typedef struct DeviceCaps {  // block B
  uint32_t length;           // 72
  uint16_t maxResolution;
  uint16_t reserved6;
  uint16_t previewDpiCap;
  uint16_t opticalResolution;  // R: areas and windows are in pixels at R
  uint16_t outputDepthFlags;   // QX_OUTPUT_*
  uint8_t lensCount;
  uint8_t probeBits;  // QX_PROBE_*
  uint16_t lens1WidthLimit, lens1HeightLimit;
  uint8_t reserved20[4];
  uint16_t areaWidth, areaHeight;  // W, H
  uint16_t lens2WidthLimit, lens2HeightLimit;
  uint16_t lens2OriginX, lens2OriginY;
  uint16_t lens2AreaWidth, lens2AreaHeight;
  uint8_t colorBits;  // QX_COLOR_*
  uint8_t reserved41;
  uint8_t gammaFlags;  // QX_GAMMA_ACCEPTED
  uint8_t reserved43;
  uint8_t inputDepthBits;  // QX_INPUT_*
  uint8_t reserved45[21];
  uint8_t optionBits;  // QX_OPTION_*
  uint8_t reserved67[5];
} DeviceCaps;

typedef struct DeviceArea {
  uint8_t reserved[4];
  uint16_t x, y, width, height;
} DeviceArea;

typedef struct DeviceAreas {  // block C
  uint32_t length;            // 52
  DeviceArea other;           // sources other than flatbed and feeder (transparency, negative)
  DeviceArea otherHighLens;
  DeviceArea feeder;
  DeviceArea feederHighLens;
} DeviceAreas;

typedef struct DeviceBlockD {
  uint32_t length;  // 16
  uint8_t data[12];
} DeviceBlockD;

typedef struct DeviceBlockE {
  uint32_t length;  // 64
  uint8_t reserved[8];
  char version[52];  // at +12
} DeviceBlockE;

// Command 5.
typedef struct ScanSizeRequest {
  uint32_t length;  // 24
  uint8_t reserved4;
  uint8_t colorMode;  // QX_MODE_*
  uint8_t bitsPerSample;
  uint8_t reserved7;
  uint16_t xResolution, yResolution;  // dpi
  uint16_t left, top, right, bottom;  // pixels at R
  uint8_t lens;                       // 1 or 2
  uint8_t reserved21[3];
} ScanSizeRequest;

typedef struct ScanSizeReply {
  uint32_t pixelsPerLine;  // not read by the data source
  uint32_t bitsPerSample;  // not read by the data source
  uint32_t bytesPerLine;   // of one pass
  uint32_t lines;
} ScanSizeReply;

// Command 0x21: the root, the window, the options and the file block.
typedef struct WindowRoot {
  uint32_t length;   // 32
  uint32_t version;  // 1000
  uint32_t gamma;    // token of the locked GammaBlock, or 0
  uint32_t window;   // token of ScanWindowBlock
  uint32_t options;  // token of ScanOptionsBlock
  uint8_t reserved[12];
} WindowRoot;

typedef struct ScanWindowBlock {
  uint32_t length;  // 79
  uint8_t reserved4;
  uint8_t lens;
  uint8_t source;  // QX_SOURCE_*
  uint8_t colorMode;
  uint8_t channel;  // QX_CHANNEL_* or 0
  uint8_t bitsPerSample;
  uint16_t xResolution, yResolution;
  uint16_t left, top, right, bottom;
  uint8_t reserved22;  // 0
  uint8_t one23;       // 1
  uint16_t max24;      // 255
  uint16_t threshold;
  uint16_t brightness;
  uint16_t levels[8];  // highlight/shadow: master, red, green, blue
  uint8_t one46;       // 1
  uint8_t quality;     // 2, 3, or 0 for a prescan
  uint8_t reserved48;
  uint16_t lampInverse;  // 256 - lamp
  uint16_t lamp;
  uint8_t imageSource;  // 0; 2 batch order; 1 from the file block
  uint8_t depthCode;    // 4 or 8
  uint16_t nextTop;
  uint16_t one57;  // 1
  uint8_t reserved59[20];
} ScanWindowBlock;

typedef struct ScanOptionsBlock {
  uint32_t length;  // 36
  uint8_t reserved4, reserved5;
  uint16_t reserved6;
  uint16_t filter;
  uint16_t unsharpAmount;
  uint16_t reserved12, reserved14;
  uint16_t screenRuling;
  uint16_t prescanWidth;
  uint32_t fileBlock;  // token of ScanFileBlock, or 0
  uint32_t reserved24;
  uint8_t reserved28[8];
} ScanOptionsBlock;

typedef struct ScanFileBlock {
  uint32_t length;  // 48
  uint32_t file;    // HFILE of the open batch or temporary file
  uint8_t reserved[40];
} ScanFileBlock;

// The gamma block header; 2^inputBits entries per table follow, one byte each
// up to 8 output bits, else two bytes, high byte first.
typedef struct GammaBlock {
  uint32_t length;  // 8
  uint8_t tableCount;
  uint8_t channelIndex;  // 1 red, 2 green, 3 blue, 0 none
  uint8_t inputBits;
  uint8_t outputBits;
} GammaBlock;

// Command 0x54.
typedef struct IdentifyReply {
  char driver[64];         // "VQORND" after upper-casing
  char interfaceName[64];  // "PLB-WX10" (1) or "PLB-WX11" (2)
} IdentifyReply;

// The header of the temporary and batch scan files handed over in the file
// block (eleven u32); the raw lines follow, pixel-interleaved.
typedef struct QornFileHeader {
  char magic[4];       // "QORN"
  uint32_t colorMode;  // 5 written as 6
  uint32_t channel;
  uint32_t bitsPerSample;
  uint32_t opticalResolution;
  uint32_t left, top;
  uint32_t bytesPerLine;
  uint32_t lines;
  uint32_t xResolution, yResolution;
} QornFileHeader;

#pragma pack(pop)

// ---- entries ------------------------------------------------------------------
typedef int32_t(WINAPI* PFN_QX_Open)(uint32_t* handleOut, uint32_t portAddress, DevStatus* status);
typedef int32_t(WINAPI* PFN_QX_Close)(uint32_t handle, DevStatus* status);
typedef int32_t(WINAPI* PFN_QX_Command)(uint32_t handle, uint32_t code, void* in, void* out, DevStatus* status);
typedef int32_t(WINAPI* PFN_QX_Read)(uint32_t handle, void* buffer, uint32_t length, uint32_t* bytesRead,
                                     DevStatus* status);
// Looked up when the library is bound, never called.
typedef int32_t(WINAPI* PFN_PortReserve)(void);
typedef int32_t(WINAPI* PFN_PortFree)(void);
// Bound only in network mode, never reached.
typedef int32_t(WINAPI* PFN_QornNetCommand)(void);

WH_END_C

#ifdef __cplusplus
static_assert(sizeof(DevStatus) == 24 && offsetof(DevStatus, transferEnded) == 20);
static_assert(sizeof(DeviceInfo) == 32 && offsetof(DeviceInfo, blockE) == 20);
static_assert(sizeof(DeviceInquiry) == 48 && offsetof(DeviceInquiry, vendor) == 8 &&
              offsetof(DeviceInquiry, product) == 20 && offsetof(DeviceInquiry, revision) == 40);
static_assert(sizeof(DeviceCaps) == 72);
static_assert(offsetof(DeviceCaps, maxResolution) == 4 && offsetof(DeviceCaps, previewDpiCap) == 8 &&
              offsetof(DeviceCaps, opticalResolution) == 10 && offsetof(DeviceCaps, outputDepthFlags) == 12 &&
              offsetof(DeviceCaps, lensCount) == 14 && offsetof(DeviceCaps, probeBits) == 15 &&
              offsetof(DeviceCaps, lens1WidthLimit) == 16 && offsetof(DeviceCaps, areaWidth) == 24 &&
              offsetof(DeviceCaps, lens2WidthLimit) == 28 && offsetof(DeviceCaps, lens2OriginX) == 32 &&
              offsetof(DeviceCaps, lens2AreaWidth) == 36 && offsetof(DeviceCaps, colorBits) == 40 &&
              offsetof(DeviceCaps, gammaFlags) == 42 && offsetof(DeviceCaps, inputDepthBits) == 44 &&
              offsetof(DeviceCaps, optionBits) == 66);
static_assert(sizeof(DeviceAreas) == 52 && offsetof(DeviceAreas, other) + offsetof(DeviceArea, width) == 12 &&
              offsetof(DeviceAreas, otherHighLens) + offsetof(DeviceArea, width) == 24 &&
              offsetof(DeviceAreas, feeder) + offsetof(DeviceArea, width) == 36 &&
              offsetof(DeviceAreas, feederHighLens) + offsetof(DeviceArea, width) == 48);
static_assert(sizeof(DeviceBlockD) == 16 && sizeof(DeviceBlockE) == 64 && offsetof(DeviceBlockE, version) == 12);
static_assert(sizeof(ScanSizeRequest) == 24 && offsetof(ScanSizeRequest, colorMode) == 5 &&
              offsetof(ScanSizeRequest, xResolution) == 8 && offsetof(ScanSizeRequest, left) == 12 &&
              offsetof(ScanSizeRequest, bottom) == 18 && offsetof(ScanSizeRequest, lens) == 20);
static_assert(sizeof(ScanSizeReply) == 16 && offsetof(ScanSizeReply, bytesPerLine) == 8);
static_assert(sizeof(WindowRoot) == 32 && offsetof(WindowRoot, gamma) == 8 && offsetof(WindowRoot, options) == 16);
static_assert(sizeof(ScanWindowBlock) == 79);
static_assert(offsetof(ScanWindowBlock, lens) == 5 && offsetof(ScanWindowBlock, channel) == 8 &&
              offsetof(ScanWindowBlock, xResolution) == 10 && offsetof(ScanWindowBlock, left) == 14 &&
              offsetof(ScanWindowBlock, bottom) == 20 && offsetof(ScanWindowBlock, max24) == 24 &&
              offsetof(ScanWindowBlock, threshold) == 26 && offsetof(ScanWindowBlock, brightness) == 28 &&
              offsetof(ScanWindowBlock, levels) == 30 && offsetof(ScanWindowBlock, one46) == 46 &&
              offsetof(ScanWindowBlock, quality) == 47 && offsetof(ScanWindowBlock, lampInverse) == 49 &&
              offsetof(ScanWindowBlock, lamp) == 51 && offsetof(ScanWindowBlock, imageSource) == 53 &&
              offsetof(ScanWindowBlock, depthCode) == 54 && offsetof(ScanWindowBlock, nextTop) == 55 &&
              offsetof(ScanWindowBlock, one57) == 57);
static_assert(sizeof(ScanOptionsBlock) == 36 && offsetof(ScanOptionsBlock, filter) == 8 &&
              offsetof(ScanOptionsBlock, screenRuling) == 16 && offsetof(ScanOptionsBlock, prescanWidth) == 18 &&
              offsetof(ScanOptionsBlock, fileBlock) == 20);
static_assert(sizeof(ScanFileBlock) == 48 && offsetof(ScanFileBlock, file) == 4);
static_assert(sizeof(GammaBlock) == 8);
static_assert(sizeof(IdentifyReply) == 128 && offsetof(IdentifyReply, interfaceName) == 64);
static_assert(sizeof(QornFileHeader) == 44 && offsetof(QornFileHeader, bytesPerLine) == 28 &&
              offsetof(QornFileHeader, yResolution) == 40);
#endif
