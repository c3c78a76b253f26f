// twainhost cap: one capability request between MSG_OPENDS and MSG_CLOSEDS.
//
//   cap get|getcurrent|getdefault|reset|querysupport NAME
//   cap set NAME VALUE                                   (a one value)
//   cap set NAME enum CURRENTINDEX VALUE [VALUE ...]
//   cap set NAME range MIN MAX STEP DEFAULT CURRENT
//   cap set NAME array VALUE [VALUE ...]
//
// A VALUE is read as the capability's standard item type unless it starts
// with a type ("TWTY_UINT32:2"). Prints the request, its return code, the
// condition code after a failure and the container the source answered.
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>

#include <map>

#include "capvalue.h"
#include "commands.h"
#include "names.h"
#include "winhost/win32.h"

namespace {

int CapUsage() {
  fprintf(stderr,
          "usage: twainhost ... cap get|getcurrent|getdefault|reset|querysupport NAME\n"
          "       twainhost ... cap set NAME VALUE\n"
          "       twainhost ... cap set NAME enum CURRENTINDEX VALUE [VALUE ...]\n"
          "       twainhost ... cap set NAME range MIN MAX STEP DEFAULT CURRENT\n"
          "       twainhost ... cap set NAME array VALUE [VALUE ...]\n");
  return 2;
}

bool ParseItems(TW_UINT16 cap, const std::vector<std::string>& texts, TW_UINT16* itemType,
                std::vector<TW_UINT32>* items) {
  for (const std::string& text : texts) {
    TW_UINT32 item;
    if (!ParseCapItem(cap, text, itemType, &item)) {
      fprintf(stderr, "twainhost: bad value %s\n", text.c_str());
      return false;
    }
    items->push_back(item);
  }
  return true;
}

// The container of a MSG_SET from the words after the capability's name.
bool BuildSetContainer(TW_UINT16 cap, const std::vector<std::string>& words, TW_CAPABILITY* request) {
  if (words.empty()) return false;
  TW_UINT16 itemType = CapItemType(cap);
  std::vector<TW_UINT32> items;
  const std::string& form = words[0];
  if (strcasecmp(form.c_str(), "enum") == 0) {
    char* end = nullptr;
    if (words.size() < 3) return false;
    const unsigned long current = strtoul(words[1].c_str(), &end, 0);
    if (*end != 0 || current > 0xFFFFFFFFul) return false;
    if (!ParseItems(cap, {words.begin() + 2, words.end()}, &itemType, &items)) return false;
    request->ConType = TWON_ENUMERATION;
    request->hContainer = NewEnumeration(itemType, items, static_cast<TW_UINT32>(current), 0);
  } else if (strcasecmp(form.c_str(), "range") == 0) {
    if (words.size() != 6 || !ParseItems(cap, {words.begin() + 1, words.end()}, &itemType, &items)) return false;
    const TW_UINT32 values[5] = {items[0], items[1], items[2], items[3], items[4]};
    request->ConType = TWON_RANGE;
    request->hContainer = NewRange(itemType, values);
  } else if (strcasecmp(form.c_str(), "array") == 0) {
    if (words.size() < 2 || !ParseItems(cap, {words.begin() + 1, words.end()}, &itemType, &items)) return false;
    request->ConType = TWON_ARRAY;
    request->hContainer = NewArray(itemType, items);
  } else {
    if (words.size() != 1 || !ParseItems(cap, words, &itemType, &items)) return false;
    request->ConType = TWON_ONEVALUE;
    request->hContainer = NewOneValue(itemType, items[0]);
  }
  return request->hContainer != nullptr;
}

}  // namespace

int CmdCap(TwainHost& host, const std::vector<std::string>& args) {
  static const std::map<std::string, TW_UINT16> kMessages = {
      {"get", MSG_GET}, {"getcurrent", MSG_GETCURRENT}, {"getdefault", MSG_GETDEFAULT},
      {"set", MSG_SET}, {"reset", MSG_RESET},           {"querysupport", MSG_QUERYSUPPORT},
  };
  if (args.size() < 2) return CapUsage();
  const auto message = kMessages.find(args[0]);
  if (message == kMessages.end()) return CapUsage();
  const TW_UINT16 msg = message->second;
  TW_CAPABILITY request{};
  if (!ParseCapName(args[1], &request.Cap)) {
    fprintf(stderr, "twainhost: unknown capability %s\n", args[1].c_str());
    return 2;
  }
  request.ConType = TWON_DONTCARE16;
  const std::vector<std::string> words(args.begin() + 2, args.end());
  if (msg == MSG_SET ? !BuildSetContainer(request.Cap, words, &request) : !words.empty()) {
    if (request.hContainer) GlobalFree(request.hContainer);
    return CapUsage();
  }
  // What the application sent stays its own; the source answers in a block
  // of its own, which the application frees.
  const TW_HANDLE sent = request.hContainer;

  const TW_UINT16 openRc = host.OpenSource();
  if (openRc != TWRC_SUCCESS) {
    const TW_UINT16 cc = host.ConditionCode();
    printf("open: rc: %u %s\n", openRc, TwainName("TWRC_", openRc));
    printf("cc: %u %s\n", cc, TwainName("TWCC_", cc));
    if (sent) GlobalFree(sent);
    return 1;
  }

  const char* capName =
      *TwainName("CAP_", request.Cap) ? TwainName("CAP_", request.Cap) : TwainName("ICAP_", request.Cap);
  printf("%s %s\n", *capName ? capName : args[1].c_str(), TwainName("MSG_", msg));
  const TW_UINT16 rc = host.Call(DG_CONTROL, DAT_CAPABILITY, msg, &request);
  printf("rc: %u %s\n", rc, TwainName("TWRC_", rc));
  int status = 0;
  if (rc == TWRC_FAILURE) {
    const TW_UINT16 cc = host.ConditionCode();
    printf("cc: %u %s\n", cc, TwainName("TWCC_", cc));
    status = 1;
  }
  const TW_HANDLE answered = request.hContainer;
  if (rc == TWRC_SUCCESS && msg != MSG_SET && msg != MSG_RESET && answered && answered != sent) {
    PrintCapContainer(stdout, request.Cap, request.ConType, answered);
    GlobalFree(answered);
  }
  if (sent) GlobalFree(sent);
  host.RunEventLoop([](const TwainNotice& n) { printf("notice: %s\n", TwainName("MSG_", n.msg)); });
  host.CloseSource();
  return status;
}
