// Log.dll's message formatter: formats built of literal text and up to three conversions (flags,
// widths and precisions up to past the bound, every length modifier, known and unknown
// conversion characters), each given an argument of the type it reads. The message must be the
// snprintf rendering of each bounded conversion, the conversions past the bound and the unknown
// ones as they stand, all escaped, and always one line.
//   input: pieces until the input ends: a kind byte (even: literal text, odd: a conversion), then
//   the text, or the conversion's parts and its argument's value.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "log/log_format.h"

using namespace tovira;
using namespace tovira::fuzz;

namespace {

enum class ArgType { Int, Long, LongLong, IntMax, PtrDiff, Double, LongDouble, String, Pointer };

struct Argument {
  ArgType type = ArgType::Int;
  int64_t integer = 0;
  double real = 0;
  std::string text;
  bool null = false;
};

void FormatWith(std::string& out, std::string* journal, const char* format, ...) {
  va_list args;
  va_start(args, format);
  log_dll::FormatLogMessage(out, format, args, journal);
  va_end(args);
}

// Calls the formatter with the arguments as values of their own types.
template <typename... Values>
void CallWith(std::string& out, std::string* journal, const char* format, const std::vector<Argument>& args,
              size_t next, Values... values) {
  if constexpr (sizeof...(Values) < 3) {
    if (next < args.size()) {
      const Argument& a = args[next];
      switch (a.type) {
        case ArgType::Int: return CallWith(out, journal, format, args, next + 1, values..., static_cast<int>(a.integer));
        case ArgType::Long: return CallWith(out, journal, format, args, next + 1, values..., static_cast<long>(a.integer));
        case ArgType::LongLong:
          return CallWith(out, journal, format, args, next + 1, values..., static_cast<long long>(a.integer));
        case ArgType::IntMax:
          return CallWith(out, journal, format, args, next + 1, values..., static_cast<intmax_t>(a.integer));
        case ArgType::PtrDiff:
          return CallWith(out, journal, format, args, next + 1, values..., static_cast<ptrdiff_t>(a.integer));
        case ArgType::Double: return CallWith(out, journal, format, args, next + 1, values..., a.real);
        case ArgType::LongDouble:
          return CallWith(out, journal, format, args, next + 1, values..., static_cast<long double>(a.real));
        case ArgType::String:
          return CallWith(out, journal, format, args, next + 1, values..., a.null ? nullptr : a.text.c_str());
        case ArgType::Pointer:
          return CallWith(out, journal, format, args, next + 1, values...,
                          reinterpret_cast<void*>(static_cast<uintptr_t>(a.integer)));
      }
    }
  }
  FormatWith(out, journal, format, values...);
}

template <typename T>
std::string Printed(const std::string& conversion, T value) {
  const int length = std::snprintf(nullptr, 0, conversion.c_str(), value);
  FUZZ_CHECK(length >= 0);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), conversion.c_str(), value);
  text.resize(static_cast<size_t>(length));
  return text;
}

std::string Escaped(std::string_view text) {
  std::string out;
  log_dll::AppendEscaped(out, text.data(), text.size());
  return out;
}

bool IsIntegerModifier(std::string_view m) {
  return m.empty() || m == "hh" || m == "h" || m == "l" || m == "ll" || m == "q" || m == "j" || m == "z" || m == "t";
}

// One conversion from the input: its text, the argument it takes (if any) and what the message
// must show for it.
struct Piece {
  std::string format;
  bool takesArgument = false;
  Argument argument;
  std::string expected;
};

Piece ReadConversion(FuzzInput& input) {
  static constexpr std::string_view kModifiers[] = {"", "hh", "h", "l", "ll", "q", "j", "z", "t", "L"};
  static constexpr std::string_view kConversions = "diuxXocspeEfFgGaAny%*";
  const uint8_t flagBits = input.Byte();
  const uint8_t widthSelector = input.Byte();
  const uint8_t precisionSelector = input.Byte();
  std::string_view modifier = kModifiers[input.Byte() % std::size(kModifiers)];
  const char conversion = kConversions[input.Byte() % kConversions.size()];
  if (conversion == 'c') modifier = "";  // %lc reads a wide character, which the log never writes

  std::string flags;
  for (int i = 0; i < 5; ++i) {
    if (flagBits & (1 << i)) flags += "-+ #0"[i];
  }
  // Up to 127, or one of the values around the bound.
  auto count = [&](uint8_t selector) -> int {
    if (selector < 0x80) return selector;
    const int bounds[] = {4095, 4096, 4097, 99999};
    return bounds[selector % 4];
  };
  std::string sizes;
  const int width = widthSelector >= 0x40 ? count(static_cast<uint8_t>(widthSelector - 0x40)) : 0;
  if (width > 0) sizes += std::to_string(width);
  const bool hasPrecision = precisionSelector >= 0x40;
  const int precision = hasPrecision ? count(static_cast<uint8_t>(precisionSelector - 0x40)) : 0;
  if (hasPrecision) sizes += "." + std::to_string(precision);

  Piece piece;
  piece.format = "%" + flags + sizes + std::string(modifier) + conversion;
  const bool integer = std::strchr("diuxXo", conversion) != nullptr;
  const bool floating = std::strchr("eEfFgGaA", conversion) != nullptr;
  const bool known = (integer && IsIntegerModifier(modifier)) || conversion == 'c' ||
                     ((conversion == 's' || conversion == 'p') && modifier.empty()) ||
                     (floating && (modifier.empty() || modifier == "l" || modifier == "L"));
  if (!known) {
    // "%%" is the one that is not written as it stands.
    piece.expected = piece.format == "%%" ? "%" : Escaped(piece.format);
    return piece;
  }

  piece.takesArgument = true;
  Argument& a = piece.argument;
  const bool oversized = width > log_dll::kMaxFieldWidth || precision > log_dll::kMaxFieldWidth;
  // The same conversion for snprintf: "q" spelled "ll".
  const std::string reference = "%" + flags + sizes + std::string(modifier == "q" ? "ll" : modifier) + conversion;
  if (integer || conversion == 'c') {
    a.integer = input.Int64();
    a.type = modifier == "ll" || modifier == "q" ? ArgType::LongLong
             : modifier == "l"                   ? ArgType::Long
             : modifier == "j"                   ? ArgType::IntMax
             : modifier == "z" || modifier == "t" ? ArgType::PtrDiff
                                                  : ArgType::Int;
    switch (a.type) {
      case ArgType::LongLong: piece.expected = Printed(reference, static_cast<long long>(a.integer)); break;
      case ArgType::Long: piece.expected = Printed(reference, static_cast<long>(a.integer)); break;
      case ArgType::IntMax: piece.expected = Printed(reference, static_cast<intmax_t>(a.integer)); break;
      case ArgType::PtrDiff: piece.expected = Printed(reference, static_cast<ptrdiff_t>(a.integer)); break;
      default: piece.expected = Printed(reference, static_cast<int>(a.integer)); break;
    }
  } else if (floating) {
    const uint64_t bits = static_cast<uint64_t>(input.Int64());
    std::memcpy(&a.real, &bits, sizeof a.real);
    a.type = modifier == "L" ? ArgType::LongDouble : ArgType::Double;
    // A long double argument is shown as the double it was made from.
    const std::string asDouble = "%" + flags + sizes + conversion;
    piece.expected = Printed(asDouble, a.real);
  } else if (conversion == 's') {
    a.type = ArgType::String;
    a.text = input.CText();
    piece.expected = Printed(reference, a.text.c_str());
  } else {
    a.type = ArgType::Pointer;
    a.integer = input.Int64();
    // A pointer is always shown plainly, whatever its flags and width.
    piece.expected = Printed(std::string("%p"), reinterpret_cast<void*>(static_cast<uintptr_t>(a.integer)));
  }
  piece.expected = oversized ? Escaped(piece.format) : Escaped(piece.expected);
  return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  std::string format, expected;
  std::vector<Argument> args;
  while (!input.Empty() && format.size() < 4096) {
    if ((input.Byte() & 1) == 0) {
      std::string text = input.CText();
      std::erase(text, '%');
      format += text;
      expected += Escaped(text);
      continue;
    }
    Piece piece = ReadConversion(input);
    if (piece.takesArgument) {
      if (args.size() == 3) continue;
      args.push_back(piece.argument);
    }
    format += piece.format;
    expected += piece.expected;
  }

  std::string out, journal;
  CallWith(out, &journal, format.c_str(), args, 0);
  if (out != expected) {
    std::fprintf(stderr, "format:   [%s]\nmessage:  [%s]\nexpected: [%s]\n", format.c_str(), out.c_str(),
                 expected.c_str());
  }
  FUZZ_CHECK(out == expected);
  // One message is one line: no control byte gets through.
  for (unsigned char c : out) FUZZ_CHECK(c >= 0x20 && c != 0x7F);
  // The journal reads the same arguments and leaves the message as it is.
  std::string withoutJournal;
  CallWith(withoutJournal, nullptr, format.c_str(), args, 0);
  FUZZ_CHECK(withoutJournal == out);
  return 0;
}
