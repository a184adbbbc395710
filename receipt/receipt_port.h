// Opening the receipt printer port (InItConfig, and the Add diagnostic entry).
#pragma once

#include <cstdint>

namespace tovira {

// Opens the port of the connection kind in portType; true when portHandle is not -1 afterwards.
bool OpenReceiptPort();

// InItConfig: logs its entry, opens the port and, over a printer driver, starts the document.
bool InitReceiptPrinter();

// Add: loads and binds the libraries and opens the port. first + second when the load succeeded,
// first - second when it failed, both wrapping in 32 bits.
int32_t LoadAndOpenReceiptPort(int32_t first, int32_t second);

}  // namespace tovira
