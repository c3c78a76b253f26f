/*
 * Replaces an installer info's component selection with the names in the "select.<entry>" value,
 * which is a comma-separated list.
 */
#include <string.h>

#include <sstream>

#include "entries.h"

namespace installersim {
void ApplySelection(const char* entry, InstallInfo* info) {
  std::string names = Get(std::string("select.") + entry);
  if (names.empty()) return;
  memset(info->pSelectionComponent, 0, sizeof info->pSelectionComponent);
  // An empty value leaves the selection as it was, and "-" leaves it cleared. Otherwise names fill
  // the slots in order, any beyond INSTALLINFO_COMPONENTS are dropped, and each is cut to fit
  // INSTALLINFO_TEXT bytes with its NUL.
  if (names == "-") return;
  std::istringstream in(names);
  int k = 0;
  for (std::string name; k < INSTALLINFO_COMPONENTS && std::getline(in, name, ',');)
    snprintf(info->pSelectionComponent[k++], INSTALLINFO_TEXT, "%s", name.c_str());
}
}  // namespace installersim
