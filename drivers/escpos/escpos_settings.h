// The open receipt driver's settings: the optional section [ESCPOS] of the printer.ini beside the
// host executable (the file whose [COMDEF] tovira.dll reads), read at every POS_Open. Printer
// differences as named settings, as python-escpos's capability profiles keep them:
//   ChineseMode    = on | off        FS & (on) or FS . after ESC @              default on
//   Cut            = partial | full  GS V 66 n or GS V 65 n                     default partial
//   QRCode         = native | image  GS ( k, or the symbol drawn as GS v 0      default native
//   ConnectTimeout = milliseconds    100 .. 60000                               default 3000
//   WriteTimeout   = milliseconds    100 .. 600000                              default 5000
// A value that is none of these gets a line in the journal (common/journal.h) and the default.
#pragma once

#include <cstdint>
#include <string>

#include "drivers/escpos/escpos_encoder.h"

namespace tovira::escpos {

struct DriverSettings {
  EncoderSettings encoder;
  bool qrImage = false;
  int32_t connectTimeoutMs = 3000;
  int32_t writeTimeoutMs = 5000;
};

// The settings of the file at iniPath; every key missing (or the file) gives its default.
DriverSettings ReadDriverSettings(const std::string& iniPath);

}  // namespace tovira::escpos
