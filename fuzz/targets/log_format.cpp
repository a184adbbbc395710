// Log.dll's message formatter: formats built of literal text and conversions (flags, widths and
// precisions as digits or "*" up to past the bound, every length modifier of the C and the
// Microsoft families, known and unknown conversion characters), each given arguments of the types
// it takes, up to three arguments in all. The message must be the snprintf rendering of each
// bounded conversion with the same arguments (a "*" too), %n as it stands with nothing written
// through its pointer, the conversions past the bound as they stand, the unknown ones as they
// stand with the note, all escaped, and always one line.
//   input: pieces until the input ends: a kind byte (even: literal text, odd: a conversion), then
//   the text, or the conversion's parts and its arguments' values.
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "log/log_format.h"

using namespace tovira;
using namespace tovira::fuzz;

namespace {

// What a host passes for "%Lf": Microsoft's long double is a double.
#ifdef _WIN32
using HostLongDouble = double;
#else
using HostLongDouble = long double;
#endif

// The types an argument is passed as. Every C type a conversion takes is one of these on both
// builds: intmax_t, ptrdiff_t, int64_t and the others are each one of the integers of their size.
enum class ArgType { Int, Long, LongLong, Double, LongDouble, Text, WideText, Counted, Pointer };

// Microsoft's ANSI_STRING and UNICODE_STRING.
struct CountedText {
  uint16_t length;
  uint16_t maximumLength;
  const void* buffer;
};

struct Argument {
  ArgType type = ArgType::Int;
  int64_t integer = 0;
  double real = 0;
  std::string text;     // a text, or the bytes of a narrow counted text
  std::wstring wide;    // a wide text, or the characters of a wide counted text
  bool null = false;
  bool wideCounted = false;
  bool count = false;   // the pointer of a %n: the address of countTarget
  CountedText counted{};
};

int countTarget = 0;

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
        case ArgType::Double: return CallWith(out, journal, format, args, next + 1, values..., a.real);
        case ArgType::LongDouble:
          return CallWith(out, journal, format, args, next + 1, values..., static_cast<HostLongDouble>(a.real));
        case ArgType::Text:
          return CallWith(out, journal, format, args, next + 1, values..., a.null ? nullptr : a.text.c_str());
        case ArgType::WideText:
          return CallWith(out, journal, format, args, next + 1, values..., a.null ? nullptr : a.wide.c_str());
        case ArgType::Counted:
          return CallWith(out, journal, format, args, next + 1, values..., a.null ? nullptr : &a.counted);
        case ArgType::Pointer:
          return CallWith(out, journal, format, args, next + 1, values...,
                          a.count ? static_cast<void*>(&countTarget)
                                  : reinterpret_cast<void*>(static_cast<uintptr_t>(a.integer)));
      }
    }
  }
  FormatWith(out, journal, format, values...);
}

template <typename... Values>
std::string Printed(const std::string& conversion, Values... values) {
  const int length = std::snprintf(nullptr, 0, conversion.c_str(), values...);
  FUZZ_CHECK(length >= 0);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), conversion.c_str(), values...);
  text.resize(static_cast<size_t>(length));
  return text;
}

std::string Escaped(std::string_view text) {
  std::string out;
  log_dll::AppendEscaped(out, text.data(), text.size());
  return out;
}

// The argument type of the integers of T's size.
template <typename T>
ArgType IntegerOfSize() {
  return sizeof(T) == sizeof(int) ? ArgType::Int : sizeof(T) == sizeof(long) ? ArgType::Long : ArgType::LongLong;
}

// The type an integer conversion with modifier m takes.
ArgType IntegerType(std::string_view m) {
  if (m == "l") return ArgType::Long;
  if (m == "ll" || m == "q" || m == "L") return ArgType::LongLong;
  if (m == "j") return IntegerOfSize<intmax_t>();
  if (m == "z" || m == "t" || m == "I") return IntegerOfSize<ptrdiff_t>();
  if (m == "I64") return IntegerOfSize<int64_t>();
  return ArgType::Int;
}

// snprintf of reference with the "*" arguments before the value.
template <typename T>
std::string PrintedWith(const std::string& reference, const std::vector<int>& stars, T value) {
  if (stars.size() == 2) return Printed(reference, stars[0], stars[1], value);
  if (stars.size() == 1) return Printed(reference, stars[0], value);
  return Printed(reference, value);
}

// One conversion from the input: its text, the arguments it takes and what the message must show
// for it.
struct Piece {
  std::string format;
  std::vector<Argument> arguments;
  std::string expected;
};

// A width or a precision: none, digits or "*" with its int, up to 127 or around the bound.
struct Count {
  std::string text;
  bool star = false;
  int value = -1;  // -1: none
};

Count ReadCount(FuzzInput& input, bool precision) {
  const uint8_t selector = input.Byte();
  Count c;
  if (selector < 0x40) return c;
  const uint8_t magnitude = input.Byte();
  const int bounds[] = {4095, 4096, 4097, 99999};
  c.value = magnitude < 0x80 ? magnitude : bounds[magnitude % 4];
  if (selector < 0xC0) {
    // Digits; a width of 0 would be the flag "0".
    if (c.value == 0 && !precision) c.value = 1;
    c.text = (precision ? "." : "") + std::to_string(c.value);
    return c;
  }
  c.star = true;
  c.text = precision ? ".*" : "*";
  if (selector & 1) c.value = -c.value;
  if (selector == 0xFF) c.value = INT_MIN;
  return c;
}

Piece ReadConversion(FuzzInput& input) {
  static constexpr std::string_view kModifiers[] = {"", "hh", "h", "l", "ll", "q", "j", "z", "t", "L",
                                                    "I", "I32", "I64", "w"};
  static constexpr std::string_view kConversions = "diuxXocCsSZpneEfFgGaAy%";
  const uint8_t flagBits = input.Byte();
  const Count width = ReadCount(input, false);
  const Count precision = ReadCount(input, true);
  const std::string_view modifier = kModifiers[input.Byte() % std::size(kModifiers)];
  const char conversion = kConversions[input.Byte() % kConversions.size()];

  std::string flags;
  for (int i = 0; i < 5; ++i) {
    if (flagBits & (1 << i)) flags += "-+ #0"[i];
  }
  Piece piece;
  piece.format = "%" + flags + width.text + precision.text + std::string(modifier) + conversion;
  if (piece.format == "%%") {
    piece.expected = "%";
    return piece;
  }
  const bool integer = std::strchr("diuxXo", conversion) != nullptr;
  const bool floating = std::strchr("eEfFgGaA", conversion) != nullptr;
  const bool textual = std::strchr("cCsSZ", conversion) != nullptr;
  const bool textModifier = modifier.empty() || modifier == "h" || modifier == "l" || modifier == "w";
  const bool known = ((integer || conversion == 'n') && modifier != "w") || (conversion == 'p' && modifier.empty()) ||
                     (floating && (modifier.empty() || modifier == "l" || modifier == "L")) ||
                     (textual && textModifier);
  if (!known) {
    piece.expected = Escaped(piece.format) + log_dll::kUnknownConversionNote;
    return piece;
  }

  std::vector<int> stars;
  for (const Count* c : {&width, &precision}) {
    if (!c->star) continue;
    stars.push_back(c->value);
    Argument star;
    star.integer = c->value;
    piece.arguments.push_back(star);
  }
  const int widthValue = width.value == INT_MIN ? INT_MAX : width.value < 0 ? -width.value : width.value;
  const bool oversized = widthValue > log_dll::kMaxFieldWidth || precision.value > log_dll::kMaxFieldWidth;

  Argument a;
  // Text conversions are padded with spaces: the flags that mean nothing to them are left out of
  // the reference.
  const std::string referenceFlags = textual ? (flags.find('-') != std::string::npos ? "-" : "") : flags;
  const std::string sizes = width.text + precision.text;
  const bool wide = (conversion == 'C' || conversion == 'S') ? modifier != "h" : modifier == "l" || modifier == "w";
  std::string expected;
  if (integer) {
    a.type = IntegerType(modifier);
    a.integer = input.Int64();
    const std::string keep = modifier == "hh" || modifier == "h" ? std::string(modifier) : "";
    const std::string reference = "%" + flags + sizes + keep;
    if (!oversized) {
      switch (a.type) {
        case ArgType::LongLong:
          expected = PrintedWith(reference + "ll" + conversion, stars, static_cast<long long>(a.integer));
          break;
        case ArgType::Long:
          expected = PrintedWith(reference + "l" + conversion, stars, static_cast<long>(a.integer));
          break;
        default: expected = PrintedWith(reference + conversion, stars, static_cast<int>(a.integer)); break;
      }
    }
  } else if (floating) {
    const uint64_t bits = static_cast<uint64_t>(input.Int64());
    std::memcpy(&a.real, &bits, sizeof a.real);
    a.type = modifier == "L" ? ArgType::LongDouble : ArgType::Double;
    // A long double argument is shown as the double it was made from.
    if (!oversized) expected = PrintedWith("%" + flags + sizes + conversion, stars, a.real);
  } else if (conversion == 'p') {
    a.type = ArgType::Pointer;
    a.integer = input.Int64();
    // A pointer is always shown plainly, whatever its flags and width.
    expected = Printed(std::string("%p"), reinterpret_cast<void*>(static_cast<uintptr_t>(a.integer)));
  } else if (conversion == 'n') {
    a.type = ArgType::Pointer;
    a.count = true;
    expected = piece.format;
  } else if (conversion == 'c' || conversion == 'C') {
    // Wide characters are ASCII here, so that snprintf in the C locale writes them too.
    a.type = ArgType::Int;
    a.integer = wide ? 1 + input.Byte() % 0x7F : static_cast<int>(input.Int32());
    const std::string reference = "%" + referenceFlags + sizes + (wide ? "lc" : "c");
    if (!oversized) {
      expected = wide ? PrintedWith(reference, stars, static_cast<wint_t>(a.integer))
                      : PrintedWith(reference, stars, static_cast<int>(a.integer));
    }
  } else {
    // Texts: narrow ones any bytes, wide ones ASCII; null now and then.
    std::string text = input.CText();
    a.null = !text.empty() && text[0] == '\x7F';
    if (wide) {
      for (char ch : text) a.wide += static_cast<wchar_t>(1 + static_cast<unsigned char>(ch) % 0x7F);
    } else {
      a.text = text;
    }
    if (conversion == 'Z') {
      a.type = ArgType::Counted;
      a.wideCounted = wide;
    } else {
      a.type = wide ? ArgType::WideText : ArgType::Text;
    }
    const std::string reference = "%" + referenceFlags + sizes + (wide ? "ls" : "s");
    if (!oversized) {
      if (a.null) {
        expected = PrintedWith("%" + referenceFlags + sizes + "s", stars, "(null)");
      } else {
        expected = wide ? PrintedWith(reference, stars, a.wide.c_str()) : PrintedWith(reference, stars, a.text.c_str());
      }
    }
  }
  piece.arguments.push_back(a);
  piece.expected = oversized || conversion == 'n' ? Escaped(piece.format) : Escaped(expected);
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
    if (args.size() + piece.arguments.size() > 3) continue;
    args.insert(args.end(), piece.arguments.begin(), piece.arguments.end());
    format += piece.format;
    expected += piece.expected;
  }
  // The counted texts point into their own arguments, now that these stay where they are.
  for (Argument& a : args) {
    if (a.type != ArgType::Counted) continue;
    const size_t bytes = a.wideCounted ? a.wide.size() * sizeof(wchar_t) : a.text.size();
    a.counted = CountedText{static_cast<uint16_t>(bytes), static_cast<uint16_t>(bytes),
                            a.wideCounted ? static_cast<const void*>(a.wide.data()) : a.text.data()};
  }

  countTarget = 0x5A5A;
  std::string out, journal;
  CallWith(out, &journal, format.c_str(), args, 0);
  if (out != expected) {
    std::fprintf(stderr, "format:   [%s]\nmessage:  [%s]\nexpected: [%s]\n", format.c_str(), out.c_str(),
                 expected.c_str());
  }
  FUZZ_CHECK(out == expected);
  // Nothing is written through the pointer of %n.
  FUZZ_CHECK(countTarget == 0x5A5A);
  // One message is one line: no control byte gets through.
  for (unsigned char c : out) FUZZ_CHECK(c >= 0x20 && c != 0x7F);
  // The journal reads the same arguments and leaves the message as it is.
  std::string withoutJournal;
  CallWith(withoutJournal, nullptr, format.c_str(), args, 0);
  FUZZ_CHECK(withoutJournal == out);
  return 0;
}
