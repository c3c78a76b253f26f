// The built-in device descriptor: what the data source assumes about the
// scanner before the scanner has described itself.
#include <string.h>

#include "dev_command.h"

static void Put8(void* block, int offset, int v) { static_cast<uint8_t*>(block)[offset] = static_cast<uint8_t>(v); }

static void Put16(void* block, int offset, int v) {
  uint8_t* p = static_cast<uint8_t*>(block) + offset;
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// The text and its terminating zero; the rest of the field is left alone.
static void PutText(void* block, int offset, const char* text) {
  memcpy(static_cast<uint8_t*>(block) + offset, text, strlen(text) + 1);
}

void Dev_SetDefaultInfo(DeviceInfo* info) {
  if (!info) return;
  if (void* a = WhToken_ToPointer(info->inquiry)) {
    PutText(a, 8, "QORN");
    PutText(a, 20, "HX5100R");
    PutText(a, 40, "V3.0");
  }
  if (void* b = WhToken_ToPointer(info->caps)) {
    Put16(b, 4, 2400);
    Put16(b, 6, 1);
    Put16(b, 10, 1200);
    Put16(b, 12, 0x89);
    Put8(b, 14, 1);
    Put16(b, 16, 600);
    Put16(b, 18, 1200);
    Put16(b, 24, 9600);
    Put16(b, 26, 14160);
    Put16(b, 28, 600);
    Put16(b, 30, 1200);
    Put16(b, 36, 9600);
    Put16(b, 38, 14160);
    Put16(b, 40, 1);
    Put16(b, 42, 14);
    Put8(b, 44, 1);
    Put8(b, 45, 0);
    Put8(b, 47, 1);
    Put16(b, 48, 0);
  }
  if (void* d = WhToken_ToPointer(info->blockD)) {
    Put8(d, 4, 1);
    Put8(d, 5, 1);
    Put16(d, 6, 127);
    Put8(d, 9, 3);
  }
}
