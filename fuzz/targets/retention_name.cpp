// The retention's name test: which names in the log folder count as expired daily logs, and the
// date read out of a name, held to strtoll.
//   input: a selector byte (below 0x80: a cutoff near today's dates, otherwise any 64-bit value
//   from the next 8 bytes), then the name (the rest; it may hold NUL bytes).
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "common/decimal.h"
#include "fuzz/support/fuzz_support.h"
#include "logging/retention.h"
#include "platform/gbk.h"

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

// name without the "-" that start a character: the second byte of a double-byte character is
// part of that character, whatever its value.
std::string WithoutHyphens(const std::string& name) {
  std::string kept;
  for (size_t pos = 0; pos < name.size();) {
    const size_t length = platform::GbkCharLength(name, pos);
    if (!(length == 1 && name[pos] == '-')) kept.append(name, pos, length);
    pos += length;
  }
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const uint8_t selector = input.Byte();
  const int64_t cutoff = selector < 0x80 ? 20240101 + int64_t{selector} * 37 : input.Int64();
  const std::string name = input.Rest();

  // The date: the hyphens removed, then the leading number, as strtoll reads it (which stops at a
  // NUL).
  const std::string withoutHyphens = WithoutHyphens(name);
  FUZZ_CHECK(ReplaceAll(name, "-", "") == withoutHyphens);
  const int64_t date = FileDateValue(name);
  FUZZ_CHECK(date == std::strtoll(withoutHyphens.c_str(), nullptr, 10));
  FUZZ_CHECK(ReadLeadingInt64(name) == std::strtoll(name.c_str(), nullptr, 10));
  FUZZ_CHECK(ReadLeadingInt32(name) == StrtolInt32(name));

  // Exactly the daily files' names count: 14 characters ending in ".log" in any case, dated after
  // 2000-00-00 and before the cutoff.
  const bool inRange = name.size() == 14 && date > 20000000 && date < cutoff;
  FUZZ_CHECK(IsExpiredLogName(name, cutoff) == (inRange && EndsInLogAnyCase(name)));
  return 0;
}
