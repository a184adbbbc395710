// The label page printed through tsclib.dll on a TSC label printer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "binding/entry_tables.h"
#include "config/printer_settings.h"
#include "label/line_list.h"

namespace tovira {

// The size of the buffers the label's setup texts (labelWidth, labelHeight, labelSpeed,
// labelDensity) reach tsclib.dll in: each is cut to its first kTscSetupTextBytes - 1 bytes (whole
// characters).
inline constexpr size_t kTscSetupTextBytes = 20;

// Opens the label printer by its Windows printer name, sets the label up, sends every line of the
// page as TrueType text, prints one label and closes the printer. Returns 1 when every line was
// taken and the label printed; 0 when the printer did not open (then nothing else is called and the
// cursor stays), when a line was refused (each is logged; every line is still sent and the label
// still printed) or when printing the label failed (the printer is still closed). Every page that
// got past the opening leaves the cursor at 0.
int32_t PrintTscPage(LabelPage& page, const PrinterSettings& settings, const TscApi& tsc);

}  // namespace tovira
