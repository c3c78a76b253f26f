// Setting files (the working file kvds32.ini, user files *.twn, the preset
// slots kvnew01.ini to kvnew05.ini and the defaults file kvdef32.ini) and the
// built-in starting values of the settings.
//
// All files are INI files read and written with the private-profile calls,
// so a bare name lives in the Windows directory. A setting file is outside
// input: a value outside its range is clamped (levels, brightness) or refused
// in favour of the key's default (codes, units, flags), and the rest of the
// file still loads.
#pragma once

#include "bronvik.h"
#include "records.h"

#define CFG_WORKING_FILE "kvds32.ini"
#define CFG_DEFAULTS_FILE "kvdef32.ini"

// The .twn file last loaded or saved is g_store.settingsFileName (value
// store); the load and save dialogs' choices are cfg/cfg_state.h's, and
// g_lastSettingsCurrent is window_seam.h's.

// The most jobs a file may create; a larger TotalJob is read as this many.
enum { kCfgMaxJobs = 200 };

void Cfg_MakeKey(char* key, const char* base, int index);

int Cfg_LoadFile(const char* path, int append, ScanSettings* settings);
// Replaces the file with one holding every key of the save: 1 done, 0 when
// it could not be written (the file is then left as it was).
int Cfg_SaveFile(const char* path, int allJobs, ScanSettings* settings);
int Cfg_LoadUserValues(const char* path, int index, ScanSettings* settings);
int Cfg_CurveKnots(const char* path, int index, int write);
void Cfg_SavePlacement(const char* path);
void Cfg_LoadPreferences(void);
void Cfg_SavePreferences(void);

int Cfg_LoadDialog(void);
void Cfg_Save(ScanSettings* settings);
int Cfg_SaveAsDialog(ScanSettings* settings);

// Defaults and presets.
int Cfg_InitSettings(DeviceInfo* info, ScanSettings* settings, Preferences* prefs);
int Cfg_LoadDefaults(ScanSettings* settings);
int Cfg_ResetCurrent(ScanSettings* settings);
// The file of a preset slot: 1-5 kvnew0<slot>.ini, any other kvdef32.ini.
const char* Cfg_PresetFile(int slot);
void Cfg_LoadPreset(ScanSettings* settings, int slot);
// 1 saved; 0 not, after a box that says so.
int Cfg_SavePreset(ScanSettings* settings, int slot);
// The same with the name the user gave the saved setting ([Zentro]
// "SettingName"), in the same save as the values.
int Cfg_SaveNamedPreset(ScanSettings* settings, int slot, const char* name);
// The name of the setting a slot holds; empty when the slot holds none (no
// version, or the "0" a deleted setting gets) or one saved without a name.
void Cfg_PresetName(int slot, char* out, int size);
