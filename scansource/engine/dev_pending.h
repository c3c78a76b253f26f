// Entries of the tone-table module that the window builders call. They are
// declared here until that module's own header carries them; dev_pending.cpp
// stands in for the ones that have not landed yet.
#pragma once

int Img_BrightnessToLevel(int brightness);
int Img_ToneFlagsForScan(int forDisplay);
int Img_BuildToneTables(int count, int flags, int levelsFlag);
int Img_BuildDeviceTables(int applyComposite);

// The preview's pixels per inch at 100 % zoom (the preview module's).
extern unsigned short g_viewDpi;
