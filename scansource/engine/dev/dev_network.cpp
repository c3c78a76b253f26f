/*
 * Reports a product as a network scanner by the length of its [QornScanner] entry in WIN.INI,
 * keyed by the name's first 20 characters.
 */
#include "dev/dev_network.h"

#include <string.h>

#include "winhost/win32.h"

int Dev_GetNetworkFlag(const char* productName) {
  char key[21];
  lstrcpynA(key, productName, sizeof key);
  char value[21] = "";
  GetProfileStringA("QornScanner", key, "", value, sizeof value);
  return static_cast<int>(strlen(value));
}
