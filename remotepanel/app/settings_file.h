// Settings files (.stf): the settings block and the changeable values of
// the machine block (all but the image quality) in an INI file, written and
// read through the private-profile functions.
#pragma once

// What a load found; only kSettingsLoaded changed MachineData.
enum SettingsLoadResult {
  kSettingsNotOpened = 0,  // the file does not open
  kSettingsLoaded = 1,
  kSettingsIncomplete = 2,  // a key of "Settings", or of an "Advanced" section that is there, is missing
  kSettingsOutOfRange = 3,  // a number below 0 or above 255
};

// 1 written, 0 when the file could not be written whole (a file that was
// there is then left as it was).
int SaveSettingsFile(const char* path);
// Puts the file's values into MachineData, all of them or none.
SettingsLoadResult LoadSettingsFile(const char* path);
