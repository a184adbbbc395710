// The label page printed through tsclib.dll on a TSC label printer.
#pragma once

#include <cstdint>

#include "binding/entry_tables.h"
#include "config/printer_settings.h"
#include "label/line_list.h"

namespace tovira {

// Opens the label printer by its Windows printer name, sets the label up, sends every line of the
// page as TrueType text, prints one label and closes the printer. Returns 1 when the label was
// printed; 0 when the printer did not open (then nothing else is called and the cursor stays) or
// when printing the label failed (the printer is still closed). Every page that got past the
// opening leaves the cursor at 0.
int32_t PrintTscPage(LabelPage& page, const PrinterSettings& settings, const TscApi& tsc);

}  // namespace tovira
