// The localisation table: texts by id from the module's string resources
// (ids below 20000) and from the localisation file (ids from 20000 up).
#pragma once

#include "winhost/win32.h"

struct LocKeyIndex {
  int32_t id;
  char name[40];
};

struct LocString {
  HGLOBAL selfHandle;
  int32_t id;
  int32_t length;
  char* text;
  LocString* next;
};

enum { kLocBuckets = 100, kLocKeyCount = 770 };

// The text ids the localisation file may define, ending with -1: the key-id
// list that the data source hands to Loc_LoadFile.
extern const int g_locKeyIds[kLocKeyCount + 1];

extern LocString** g_locBuckets;
extern int g_locBucketCount;

int Loc_LoadFile(const char* path, const int* keyIds);
void Loc_Free(void);
int Loc_GetString(int id, char* buffer, int size);
int Loc_LoadModuleString(int id, char* buffer, int size);
// Splits a line into its key and its text, in place; 0 when either is missing.
int Loc_SplitLine(char* line, char** key, char** text);
