/* tovira.dll: one flat C API for a receipt printer and a label printer.
 *
 * Every export is cdecl and exported under its bare name at a fixed ordinal. Texts are
 * NUL-terminated narrow strings in code page 936 (GBK), passed to the printer libraries unchanged;
 * the library copies whatever it keeps. A bool result is one byte: 1 success, 0 failure.
 *
 * Calling order: LoadAddress, Initconfigini, InItConfig (receipt output only), then receipt and
 * label calls in any order, and Unloaddll last. A printing export used before a successful
 * LoadAddress, or after Unloaddll, returns its failure value without touching a printer library.
 *
 * Hosts that link at build time use the import library; hosts that bind at run time can take the
 * types from these declarations, for example decltype(&TSCWinPrintln).
 */
#ifndef TOVIRA_H
#define TOVIRA_H

/* TOVIRA_VERSION_MAJOR, _MINOR, _PATCH and TOVIRA_VERSION_STRING ("1.0.0"): the version of the
 * library this header was shipped with, the same as in tovira.dll's version resource. */
#include "tovira_version.h"

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define TOVIRA_CALL __cdecl
#else
#define TOVIRA_CALL
#endif

#ifndef TOVIRA_API
#if defined(_WIN32) && !defined(TOVIRA_BUILDING)
#define TOVIRA_API __declspec(dllimport)
#else
#define TOVIRA_API
#endif
#endif

/* Ordinal 1. Loads bpladll.dll, Log.dll, tsclib.dll and POSDLL.dll and binds their entries. */
TOVIRA_API bool TOVIRA_CALL LoadAddress(void);
/* Ordinal 2. Opens the receipt printer port chosen by the configuration. */
TOVIRA_API bool TOVIRA_CALL InItConfig(void);
/* Ordinal 3. Logs the paper width; in driver mode starts and ends a receipt document. */
TOVIRA_API void TOVIRA_CALL PrintData(void);
/* Ordinal 4. Does nothing, whatever arguments it is given. */
TOVIRA_API void TOVIRA_CALL Print2dData();
/* Ordinal 5. Finishes the receipt, closes the port, releases every library. 1 when Log.dll was loaded. */
TOVIRA_API bool TOVIRA_CALL Unloaddll(void);
/* Ordinal 6. Takes the configuration: nineteen values separated by "|". */
TOVIRA_API void TOVIRA_CALL Initconfigini(const char* config);
/* Ordinal 7. Loads the libraries and opens the receipt port: first + second on success, else first - second. */
TOVIRA_API int TOVIRA_CALL Add(int first, int second);
/* Ordinal 8. Prints one receipt text line. */
TOVIRA_API bool TOVIRA_CALL PrintDataLine(const char* text, int fontType, int fontStyle, int widthTimes,
                                          int heightTimes);
/* Ordinal 9. Prints a CODE128 barcode (code set A) of at most 97 bytes. */
TOVIRA_API bool TOVIRA_CALL PrintBarCode(const char* text, int barcodeType, int originX, int hriFontType,
                                         int moduleWidth, int barcodeHeight, int hriPosition);
/* Ordinal 10. Prints a QR code. */
TOVIRA_API bool TOVIRA_CALL PrintQRCode(const char* text, int qrParam1, int qrParam2, int qrParam3);
/* Ordinal 11. Feeds one receipt line; returns the receipt library's result. */
TOVIRA_API int TOVIRA_CALL FreeLine(void);
/* Ordinal 12. Appends a line (or, with a non-zero scale, width-wrapped lines) to the label page. */
TOVIRA_API int TOVIRA_CALL TSCWinPrintln(int x, int y, int fontHeight, int reserved, int fontStyle, int lineGap,
                                         int underline, const char* faceName, const char* text, double scale);
/* Ordinal 13. Prints the label page: 1 printed, 0 not. */
TOVIRA_API int TOVIRA_CALL TSCWinPrintPage(void);
/* Ordinal 14. Empties the label page. */
TOVIRA_API int TOVIRA_CALL TSCInit(void);

#ifdef __cplusplus
}
#endif

#endif /* TOVIRA_H */
