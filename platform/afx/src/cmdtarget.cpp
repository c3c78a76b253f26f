/*
 * Looks up and calls message handlers through a chain of message maps. GetMessageMap gives the
 * object's own map, and FindMessageEntry walks from it through each pfnGetBaseMap to the base
 * maps, stopping at each map's AfxSig_end entry. OnWndMsg sends menu and accelerator commands to
 * OnCmdMsg and calls other messages' handlers with their parameters. A handler runs only when its
 * signature matches the kind of call.
 */
#include "afxwin.h"

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, {nullptr}}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const {
  bool ranged = message == WM_COMMAND || message == WM_NOTIFY;
  // The first match wins, so an entry in a derived map hides one for the same message in any base
  // map.
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (e->nMessage != message || e->nCode != code) continue;
      if (ranged && (id < e->nID || id > e->nLastID)) continue;
      return e;
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // A zero lParam means the command came from no control; only its id is passed on.
  if (message == WM_COMMAND && lParam == 0) return OnCmdMsg(LOWORD(wParam));
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message, 0, 0);
  if (!e || e->nSig != AfxSig_lwl) return FALSE;
  LRESULT answer = (this->*e->pfn.lwl)(wParam, lParam);
  if (result) *result = answer;
  return TRUE;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, UINT code) {
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_COMMAND, code, id);
  if (!e || e->nSig != AfxSig_vv) return FALSE;
  (this->*e->pfn.vv)();
  return TRUE;
}
