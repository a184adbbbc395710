#include "binding/entry_tables.h"

namespace tovira {

// The build reads the entry names out of the same lists for the simulated printer libraries; both readings
// must find the same rows.
static_assert(std::size(kReceiptEntryNames) == TOVIRA_RECEIPT_ENTRY_COUNT);
static_assert(std::size(kTscEntryNames) == TOVIRA_TSC_ENTRY_COUNT);
static_assert(std::size(kBplaEntryNames) == TOVIRA_BPLA_ENTRY_COUNT);

namespace {

// One resolver for every entry: the address exported under exactly this name, as the entry's type.
template <typename Fn>
bool Resolve(platform::ModuleHandle module, const char* name, Fn& entry) {
  void* address = platform::ResolveEntry(module, name);
  if (address == nullptr) return false;
  entry = reinterpret_cast<Fn>(address);
  return true;
}

}  // namespace

#define TOVIRA_BIND_ENTRY(name, result, params, args) \
  if (!Resolve(module, #name, api.name)) return #name;

const char* BindEntries(platform::ModuleHandle module, ReceiptApi& api) {
  TOVIRA_RECEIPT_ENTRIES(TOVIRA_BIND_ENTRY)
  return nullptr;
}

const char* BindEntries(platform::ModuleHandle module, TscApi& api) {
  TOVIRA_TSC_ENTRIES(TOVIRA_BIND_ENTRY)
  return nullptr;
}

const char* BindEntries(platform::ModuleHandle module, BplaApi& api) {
  TOVIRA_BPLA_ENTRIES(TOVIRA_BIND_ENTRY)
  return nullptr;
}

#undef TOVIRA_BIND_ENTRY

}  // namespace tovira
