// The rulers of the preview: what their labels and markers show.
#pragma once

#include <vector>

#include "winhost/win32.h"

// The label interval in units at zoom factor `z` for a unit command.
int Rul_GetSubdivisions(int z, int unit);
// The labels the ruler wrote at its last paint, left to right (top down).
const std::vector<int>& Rul_DrawnLabels(HWND ruler);
// The two marker positions of the ruler (-1 before any).
void Rul_Markers(HWND ruler, int* first, int* second);
