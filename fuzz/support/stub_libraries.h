// In-process stand-ins for the three printer libraries: entry tables whose every entry records its
// call (entry name, integer and text arguments) and returns a scripted result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "binding/entry_tables.h"

namespace tovira::fuzz {

struct StubCall {
  std::string entry;
  std::vector<int32_t> numbers;    // integer arguments in order; a block pointer adds its 3 values
  std::vector<std::string> texts;  // text arguments in order, each up to its NUL
  int32_t result = 0;
};

// The journal of calls since the last Reset, and the script of results: each call takes the next
// script byte; below 0xE0 (or with the script used up) it succeeds with its library's success value
// (POS_Open 3, other POSDLL.dll entries 1001, tsclib.dll 1, bpladll.dll 1000), otherwise it returns
// one of a few failure values.
struct StubLibraries {
  std::vector<StubCall> calls;
  std::string script;
  size_t scriptOffset = 0;

  void Reset(std::string newScript);
  // The names of the calls from index first on, in order.
  std::vector<std::string> EntriesFrom(size_t first) const;
};
StubLibraries& Stubs();

// The success value of an entry, by its library.
int32_t SuccessValue(std::string_view entry);

ReceiptApi StubReceiptApi();
TscApi StubTscApi();
BplaApi StubBplaApi();

}  // namespace tovira::fuzz
