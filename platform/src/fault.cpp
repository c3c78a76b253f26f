// Fault injection by named points.
#include "internal.h"

namespace {
struct Fault {
  int remaining;  // checks until the failing one; WH_FAULT_ALWAYS for every one
};
std::mutex g_mutex;
// Keys are upper-cased, so point names match whatever their case.
std::map<std::string, Fault> g_faults;

std::string Key(const std::string& point) { return wh::Upper(point); }
}  // namespace

extern "C" {

WH_EXPORT void WINAPI WhFault_Set(const char* point, int nth) {
  if (!point) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  // nth 0 removes the point; any other value replaces the earlier setting and restarts its count.
  if (nth == 0)
    g_faults.erase(Key(point));
  else
    g_faults[Key(point)] = Fault{nth};
}

WH_EXPORT void WINAPI WhFault_Clear(const char* point) { WhFault_Set(point, 0); }

WH_EXPORT void WINAPI WhFault_ClearAll(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_faults.clear();
}

WH_EXPORT BOOL WINAPI WhFault_Check(const char* point) {
  if (!point) return FALSE;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_faults.empty()) return FALSE;
  auto it = g_faults.find(Key(point));
  if (it == g_faults.end()) return FALSE;
  if (it->second.remaining == WH_FAULT_ALWAYS) return TRUE;
  // With nth 3 the first two checks answer FALSE and the third answers TRUE and removes the point.
  // Any count of 1 or less, other than WH_FAULT_ALWAYS, fails on its first check.
  if (--it->second.remaining > 0) return FALSE;
  g_faults.erase(it);
  return TRUE;
}

WH_EXPORT BOOL WINAPI WhFault_CheckArg(const char* name, const char* argument) {
  // Both checks always run, so the counts of "NAME" and of "NAME:argument" each advance on every
  // call.
  BOOL plain = WhFault_Check(name);
  std::string point = std::string(name ? name : "") + ":" + (argument ? argument : "");
  BOOL specific = WhFault_Check(point.c_str());
  return plain || specific;
}

}  // extern "C"
