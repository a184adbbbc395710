#include "receipt/receipt_port.h"

#include "binding/library_loader.h"
#include "facade/state.h"

namespace tovira {
namespace {

int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrappingSubtract(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

// Not built yet: reports failure and touches no library.
bool OpenReceiptPort() { return false; }

// Not built yet: reports failure and touches no library.
bool InitReceiptPrinter() { return false; }

int32_t LoadAndOpenReceiptPort(int32_t first, int32_t second) {
  if (!LoadPrinterLibraries()) return WrappingSubtract(first, second);
  OpenReceiptPort();  // its result is not looked at
  return WrappingAdd(first, second);
}

}  // namespace tovira
