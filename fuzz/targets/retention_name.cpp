// The retention's name test: which names in the log folder count as expired daily logs, and the
// date read out of a name, held to strtoll.
//   input: a selector byte (below 0x80: a cutoff near today's dates, otherwise any 64-bit value
//   from the next 8 bytes), then the name (the rest; it may hold NUL bytes).
#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/decimal.h"
#include "fuzz/support/fuzz_support.h"
#include "logging/retention.h"

using namespace tovira;
using namespace tovira::fuzz;

namespace {

bool EndsInLogAnyCase(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ending = name.substr(name.size() - 4);
  std::transform(ending.begin(), ending.end(), ending.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return ending == ".log";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const uint8_t selector = input.Byte();
  const int64_t cutoff = selector < 0x80 ? 20240101 + int64_t{selector} * 37 : input.Int64();
  const std::string name = input.Rest();

  // The date: every "-" removed, then the leading number, as strtoll reads it (which stops at a NUL).
  std::string withoutHyphens = name;
  std::erase(withoutHyphens, '-');
  FUZZ_CHECK(ReplaceAll(name, "-", "") == withoutHyphens);
  const int64_t date = FileDateValue(name);
  FUZZ_CHECK(date == std::strtoll(withoutHyphens.c_str(), nullptr, 10));
  FUZZ_CHECK(ReadLeadingInt64(name) == std::strtoll(name.c_str(), nullptr, 10));
  FUZZ_CHECK(ReadLeadingInt32(name) == StrtolInt32(name));

  // Only a daily file's name, dated after 2000-00-00 and before the cutoff, counts; every such name
  // ending in ".log" does.
  const bool inRange = name.size() == 14 && date > 20000000 && date < cutoff;
  const bool expired = IsExpiredLogName(name, cutoff);
  if (expired) FUZZ_CHECK(inRange);
  if (inRange && EndsInLogAnyCase(name)) FUZZ_CHECK(expired);
  return 0;
}
