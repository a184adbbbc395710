// Texts that only our own run-time libraries hold, each written into its library by the code that
// uses it (a journal note, an environment variable's name), so that tovira-check can tell our
// libraries from a maker's of the same name by reading the file, on any platform. Macros, so that
// each stands inside a longer literal and the file holds it byte for byte.
#pragma once

// The open tsclib.dll's note for about().
#define TOVIRA_MARK_OPEN_TSPL "the open TSPL label driver of tovira"
// The open bpladll.dll's note for BPLA_GetVersion.
#define TOVIRA_MARK_OPEN_BPLA "the open bpladll.dll prints nothing"
// The start of the open POSDLL.dll's note on a bad [ESCPOS] setting.
#define TOVIRA_MARK_OPEN_ESCPOS "POSDLL.dll: printer.ini [ESCPOS] "
// The simulated printers' script variable.
#define TOVIRA_MARK_SIMULATED "TOVIRA_STANDIN_SCRIPT"
