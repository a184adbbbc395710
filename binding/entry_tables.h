// The bound entry tables of the three printer libraries, generated from
// the entry lists: one function-pointer typedef per entry (in tovira::vendor, so no vendor header
// can clash with them), one table per library, the entry names in binding order, and one
// binding routine per table that stops at the first missing entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "binding/bpla_entries.h"
#include "binding/receipt_entries.h"
#include "binding/tsc_entries.h"
#include "platform/calling_convention.h"
#include "platform/platform.h"

namespace tovira {

namespace vendor {
#define TOVIRA_ENTRY_TYPEDEF(name, result, params, args) using name##_fn = result(TOVIRA_VENDOR_CALL*) params;
TOVIRA_RECEIPT_ENTRIES(TOVIRA_ENTRY_TYPEDEF)
TOVIRA_TSC_ENTRIES(TOVIRA_ENTRY_TYPEDEF)
TOVIRA_BPLA_ENTRIES(TOVIRA_ENTRY_TYPEDEF)
#undef TOVIRA_ENTRY_TYPEDEF
}  // namespace vendor

#define TOVIRA_ENTRY_FIELD(name, result, params, args) vendor::name##_fn name = nullptr;
#define TOVIRA_ENTRY_NAME(name, result, params, args) #name,
#define TOVIRA_ENTRY_COUNT(name, result, params, args) +1

// POSDLL.dll, the receipt printer library.
struct ReceiptApi {
  TOVIRA_RECEIPT_ENTRIES(TOVIRA_ENTRY_FIELD)
};
inline constexpr const char* kReceiptEntryNames[] = {TOVIRA_RECEIPT_ENTRIES(TOVIRA_ENTRY_NAME)};

// tsclib.dll, the TSC label printer library.
struct TscApi {
  TOVIRA_TSC_ENTRIES(TOVIRA_ENTRY_FIELD)
};
inline constexpr const char* kTscEntryNames[] = {TOVIRA_TSC_ENTRIES(TOVIRA_ENTRY_NAME)};

// bpladll.dll, the BPLA label printer library.
struct BplaApi {
  TOVIRA_BPLA_ENTRIES(TOVIRA_ENTRY_FIELD)
};
inline constexpr const char* kBplaEntryNames[] = {TOVIRA_BPLA_ENTRIES(TOVIRA_ENTRY_NAME)};

// Binds every entry of the table from module, in list order. Returns nullptr when all are bound,
// otherwise the name of the first missing entry; the entries before it stay bound, it and the
// later ones keep what they held.
const char* BindEntries(platform::ModuleHandle module, ReceiptApi& api);
const char* BindEntries(platform::ModuleHandle module, TscApi& api);
const char* BindEntries(platform::ModuleHandle module, BplaApi& api);

}  // namespace tovira
