// The spooler stand-in's own control interface: the printers of the machine
// root and the printer-output recorder. Used by tools and tests; the
// system's own code never calls it.
//
// Printers live in the root's printers file, <Windows>\system32\spool\printers.ini,
// one section per printer:
//   [PCL6 Printer]
//   Name=PCL6 Printer            (the name's own spelling; the section's by default)
//   Port=LPT1:
//   Driver=KV PCL6 Driver
//   DriverPath=KVPCL6.DLL        (a bare name lies in the driver directory)
//   ConfigFile=KVPCL6UM.DLL      (exports the DrvSpl entries, when it has them)
//   DataFile=
// The driver directory is <Windows>\system32\spool\drivers\w32x86\2.
//
// A job started with StartDocPrinter on a handle from OpenPrinter goes
// through the driver's DrvSpl entries when its configuration file has them;
// the driver writes to the port through the printer handle it was given, and
// every document on that handle is recorded: its name, data type, output
// file and the bytes of every WritePrinter call, zero-length calls included.
// A document with an output file is also written to that file when it ends.
// The recorder keeps a document's bytes in a host temporary file, never in
// memory, so that jobs of any size can be recorded.
#pragma once

#include "winhost/winspool.h"

WH_BEGIN_C

typedef struct WH_PRINTER_DEF {
  const char* name;
  const char* port;
  const char* driverName;
  const char* driverPath;
  const char* configFile;  // NULL or "": no spool-side entries
  const char* dataFile;    // may be NULL
} WH_PRINTER_DEF;

// Adds or replaces a printer in the root's printers file.
BOOL WINAPI WhSpool_AddPrinter(const WH_PRINTER_DEF* printer);
BOOL WINAPI WhSpool_RemovePrinter(const char* name);
// The Windows paths of the printers file and of the driver directory.
DWORD WINAPI WhSpool_PrintersFile(char* out, DWORD size);
DWORD WINAPI WhSpool_DriverDirectory(char* out, DWORD size);

// ---- the recorder ----------------------------------------------------------------
typedef struct WH_SPOOL_DOCUMENT {
  DWORD jobId;
  const char* name;        // the document name ("" when none was given)
  const char* datatype;    // "RAW" when none was given
  const char* outputFile;  // "" for the printer itself
  int writes;              // WritePrinter calls
  DWORD bytes;             // bytes written in all
  BOOL ended;              // EndDocPrinter (or the end of the job) closed it
  BOOL aborted;            // the job was aborted
} WH_SPOOL_DOCUMENT;

// Documents that reached a printer, in order (printer names compare without case).
int WINAPI WhSpool_DocumentCount(const char* printer);
// Strings stay valid until WhSpool_ClearRecorder.
BOOL WINAPI WhSpool_GetDocument(const char* printer, int index, WH_SPOOL_DOCUMENT* out);
// One WritePrinter call of a document: its bytes and count. The bytes stay
// valid until the next call of WhSpool_GetWrite or WhSpool_ClearRecorder.
BOOL WINAPI WhSpool_GetWrite(const char* printer, int document, int index, const BYTE** data, DWORD* size);
// All bytes of a document; returns the document's size and copies at most
// `size` bytes (out may be NULL to ask the size).
DWORD WINAPI WhSpool_GetDocumentBytes(const char* printer, int document, BYTE* out, DWORD size);
// Writes all bytes of a document to the host file descriptor `fd` where it
// stands, in pieces, for a tool that saves what reached the printer without
// holding it; FALSE with errno set when a read or write fails.
BOOL WINAPI WhSpool_WriteDocumentTo(const char* printer, int document, int fd);
// Passes the documents a printer prints to the printer itself (those
// without an output file) on to the host file descriptor `fd`, where it
// stands, instead of keeping them: for a tool that saves what reached the
// printer without holding it. Documents begun while it is set go there whole
// and in the order they began, as they are written (one that begins while
// another is open waits in a file of its own until that one ends); what a
// job's driver sent is all there when its end of the document returns,
// before its close tidies up. Their
// counts stay; their bytes cannot be read back (WhSpool_GetWrite fails,
// WhSpool_GetDocumentBytes copies none). A new call, -1 to stop, first
// passes on everything still held; FALSE when a write of that fails.
BOOL WINAPI WhSpool_SetSink(const char* printer, int fd);
// The same, with WH_SINK_WRITEBACK for a file the caller flushes when it is
// whole: the disk is asked to start writing each 8 MiB as soon as it is
// written, so that the flush waits for the last stretch only. A file that is
// not flushed is better without it: early writing costs the job its time.
#define WH_SINK_WRITEBACK 0x1u
BOOL WINAPI WhSpool_SetSinkEx(const char* printer, int fd, DWORD flags);
// Forgets every document (a sink stays set).
void WINAPI WhSpool_ClearRecorder(void);

// ---- drivers -------------------------------------------------------------------------
// A printer's configuration file is loaded at its first job and stays loaded,
// as the spooler process keeps its drivers, until this call frees them all.
void WINAPI WhSpool_UnloadDrivers(void);

WH_END_C
