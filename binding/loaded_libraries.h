// The record of the loaded run-time libraries: their handles, their bound entry tables and the one
// flag that says the last load bound everything.
#pragma once

#include "binding/entry_tables.h"
#include "platform/platform.h"

namespace tovira {

struct LoadedLibraries {
  platform::ModuleHandle receiptModule = nullptr;
  platform::ModuleHandle tscModule = nullptr;
  platform::ModuleHandle bplaModule = nullptr;
  platform::ModuleHandle logModule = nullptr;

  ReceiptApi receiptApi;
  TscApi tscApi;
  BplaApi bplaApi;

  // The last load bound every entry of every library; cleared when a load starts and at shutdown.
  // The printing exports work only while it holds, so no entry is ever called unbound.
  bool librariesReady = false;
};

}  // namespace tovira
