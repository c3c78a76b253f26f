#pragma once

// The length of the network entry for the product name ([QornScanner] of
// the user's WIN.INI); 0 when there is none.
int Dev_GetNetworkFlag(const char* productName);
