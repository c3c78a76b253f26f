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
// The ruler's length along itself as it was made, which it draws.
int Rul_Length(HWND ruler);
// Fits both rulers into the preview's client area, where Windows shows a
// child and takes its clicks: a ruler keeps the length it was made with and
// draws as that long, but its window ends at the client's edge, so that it
// never lies over the preview's border or scroll bars. Called when the
// rulers are made and whenever the preview's client area changes size.
void Rul_FitToPreview(void);
