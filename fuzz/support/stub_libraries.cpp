#include "fuzz/support/stub_libraries.h"

#include <cstring>
#include <type_traits>

namespace tovira::fuzz {

StubLibraries& Stubs() {
  static StubLibraries stubs;
  return stubs;
}

void StubLibraries::Reset(std::string newScript) {
  calls.clear();
  script = std::move(newScript);
  scriptOffset = 0;
}

std::vector<std::string> StubLibraries::EntriesFrom(size_t first) const {
  std::vector<std::string> names;
  for (size_t i = first; i < calls.size(); ++i) names.push_back(calls[i].entry);
  return names;
}

int32_t SuccessValue(std::string_view entry) {
  if (entry == "POS_Open") return 3;
  if (entry.substr(0, 4) == "POS_") return 1001;
  if (entry.substr(0, 5) == "BPLA_") return 1000;
  return 1;
}

namespace {

constexpr int32_t kFailureValues[] = {0, -1, 1, 1000, 1001, 2, 2147483647, -2147483647 - 1};

template <typename Arg>
void RecordArgument(StubCall& call, Arg arg) {
  if constexpr (std::is_same_v<Arg, const char*>) {
    call.texts.push_back(arg != nullptr ? std::string(arg, std::strlen(arg)) : std::string());
  } else if constexpr (std::is_same_v<Arg, int32_t*>) {
    for (int i = 0; i < 3; ++i) call.numbers.push_back(arg[i]);
  } else {
    static_assert(std::is_same_v<Arg, int32_t>);
    call.numbers.push_back(arg);
  }
}

template <typename... Args>
int32_t RecordCall(const char* entry, Args... args) {
  StubLibraries& stubs = Stubs();
  StubCall call;
  call.entry = entry;
  (RecordArgument(call, args), ...);
  call.result = SuccessValue(entry);
  if (stubs.scriptOffset < stubs.script.size()) {
    const auto step = static_cast<unsigned char>(stubs.script[stubs.scriptOffset++]);
    if (step >= 0xE0) call.result = kFailureValues[step % std::size(kFailureValues)];
  }
  stubs.calls.push_back(call);
  return call.result;
}

#define TOVIRA_STUB_ENTRY(name, result, params, args) \
  result TOVIRA_VENDOR_CALL Stub_##name params { return RecordCall(#name EXPAND_ARGS args); }
#define EXPAND_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
TOVIRA_RECEIPT_ENTRIES(TOVIRA_STUB_ENTRY)
TOVIRA_TSC_ENTRIES(TOVIRA_STUB_ENTRY)
TOVIRA_BPLA_ENTRIES(TOVIRA_STUB_ENTRY)
#undef TOVIRA_STUB_ENTRY

#define TOVIRA_STUB_FIELD(name, result, params, args) api.name = Stub_##name;

}  // namespace

ReceiptApi StubReceiptApi() {
  ReceiptApi api;
  TOVIRA_RECEIPT_ENTRIES(TOVIRA_STUB_FIELD)
  return api;
}

TscApi StubTscApi() {
  TscApi api;
  TOVIRA_TSC_ENTRIES(TOVIRA_STUB_FIELD)
  return api;
}

BplaApi StubBplaApi() {
  BplaApi api;
  TOVIRA_BPLA_ENTRIES(TOVIRA_STUB_FIELD)
  return api;
}

}  // namespace tovira::fuzz
