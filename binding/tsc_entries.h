// The entries of tsclib.dll, the TSC label printer library, each written once, in binding order.
// ENTRY(name, result, parameters, arguments), as in receipt_entries.h.
#pragma once

#include <cstdint>

#define TOVIRA_TSC_ENTRIES(ENTRY)                                                                    \
  ENTRY(openport, int32_t, (const char* printerName), (printerName))                                 \
  ENTRY(about, int32_t, (), ())                                                                      \
  ENTRY(barcode, int32_t, (), ())                                                                    \
  ENTRY(clearbuffer, int32_t, (), ())                                                                \
  ENTRY(closeport, int32_t, (), ())                                                                  \
  ENTRY(formfeed, int32_t, (), ())                                                                   \
  ENTRY(downloadpcx, int32_t, (), ())                                                                \
  ENTRY(nobackfeed, int32_t, (), ())                                                                 \
  ENTRY(printerfont, int32_t, (), ())                                                                \
  ENTRY(printlabel, int32_t, (const char* sets, const char* copies), (sets, copies))                 \
  ENTRY(sendcommand, int32_t, (const char* command), (command))                                      \
  ENTRY(setup, int32_t, (const char* width, const char* height, const char* speed,                   \
        const char* density, const char* sensor, const char* gap, const char* offset),               \
        (width, height, speed, density, sensor, gap, offset))                                        \
  ENTRY(windowsfont, int32_t, (int32_t x, int32_t y, int32_t fontHeight, int32_t rotation,           \
        int32_t fontStyle, int32_t underline, const char* faceName, const char* text),               \
        (x, y, fontHeight, rotation, fontStyle, underline, faceName, text))
