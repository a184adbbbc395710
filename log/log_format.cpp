#include "log/log_format.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/journal.h"

namespace tovira::log_dll {
using journal::FormatArgument;

namespace {

// Room for any conversion within the bounds: a width or precision of kMaxFieldWidth digits, and
// the 309 integer digits of the largest double before them.
constexpr size_t kConversionRoom = 2 * kMaxFieldWidth + 512;

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A conversion as read from the format: %[flags][width][.precision][modifier]conversion.
struct Conversion {
  char flags[6] = {};  // each of "-+ #0" at most once
  int flagCount = 0;
  int width = -1;      // -1: none; above kMaxFieldWidth: too wide
  int precision = -1;  // -1: none
  std::string_view modifier;
  char conversion = '\0';

  bool LeftJustified() const { return std::memchr(flags, '-', static_cast<size_t>(flagCount)) != nullptr; }
  bool Plain() const { return flagCount == 0 && width < 0 && precision < 0; }
  bool Oversized() const { return width > kMaxFieldWidth || precision > kMaxFieldWidth; }
};

// Reads decimal digits at p, saturating just above kMaxFieldWidth.
int ReadCount(const char*& p) {
  int value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value <= kMaxFieldWidth) value = value * 10 + (*p - '0');
    ++p;
  }
  return value;
}

// Reads the conversion after its '%'; p is left behind the conversion character (or on the NUL).
Conversion ReadConversion(const char*& p) {
  Conversion c;
  while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) {
    if (std::memchr(c.flags, *p, static_cast<size_t>(c.flagCount)) == nullptr) c.flags[c.flagCount++] = *p;
    ++p;
  }
  if (*p >= '1' && *p <= '9') c.width = ReadCount(p);
  if (*p == '.') {
    ++p;
    c.precision = ReadCount(p);
  }
  const char* modifierStart = p;
  while (*p != '\0' && std::strchr("hlLqjzt", *p) != nullptr) ++p;
  c.modifier = std::string_view(modifierStart, static_cast<size_t>(p - modifierStart));
  c.conversion = *p;
  if (*p != '\0') ++p;
  return c;
}

enum class Kind { Signed, Unsigned, Character, String, Pointer, Floating, Unknown };

// What argument a conversion reads; Unknown for anything read as it stands.
Kind KindOf(const Conversion& c) {
  const std::string_view m = c.modifier;
  const bool integerModifier = m.empty() || m == "hh" || m == "h" || m == "l" || m == "ll" || m == "q" ||
                               m == "j" || m == "z" || m == "t";
  switch (c.conversion) {
    case 'd': case 'i':
      return integerModifier ? Kind::Signed : Kind::Unknown;
    case 'u': case 'x': case 'X': case 'o':
      return integerModifier ? Kind::Unsigned : Kind::Unknown;
    case 'c':
      return integerModifier ? Kind::Character : Kind::Unknown;
    case 's':
      return m.empty() ? Kind::String : Kind::Unknown;
    case 'p':
      return m.empty() ? Kind::Pointer : Kind::Unknown;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
      return m.empty() || m == "l" || m == "L" ? Kind::Floating : Kind::Unknown;
    default:
      return Kind::Unknown;
  }
}

// The conversion rebuilt for snprintf with the given length modifier, from its parsed parts only.
void BuildConversionText(const Conversion& c, const char* modifier, char (&text)[48]) {
  char* s = text;
  *s++ = '%';
  for (int i = 0; i < c.flagCount; ++i) *s++ = c.flags[i];
  s += c.width >= 0 ? std::snprintf(s, 8, "%d", c.width) : 0;
  s += c.precision >= 0 ? std::snprintf(s, 9, ".%d", c.precision) : 0;
  while (*modifier != '\0') *s++ = *modifier++;
  *s++ = c.conversion;
  *s = '\0';
}

void AppendDecimal(std::string& out, long long value) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, static_cast<size_t>(end - digits));
}

void AppendDecimal(std::string& out, unsigned long long value) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, static_cast<size_t>(end - digits));
}

// snprintf of one bounded conversion with its value, appended to out.
template <typename T>
void AppendPrinted(std::string& out, const char* conversionText, T value) {
  char buffer[kConversionRoom];
  int n = std::snprintf(buffer, sizeof buffer, conversionText, value);
  if (n <= 0) return;
  out.append(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

// text (length bytes) in a field of c's width, escaped.
void AppendField(std::string& out, const Conversion& c, const char* text, size_t length) {
  const size_t pad = c.width > 0 && static_cast<size_t>(c.width) > length ? static_cast<size_t>(c.width) - length : 0;
  if (!c.LeftJustified()) out.append(pad, ' ');
  AppendEscaped(out, text, length);
  if (c.LeftJustified()) out.append(pad, ' ');
}

// The length of text up to its NUL, but at most limit bytes; never reads past either.
size_t BoundedLength(const char* text, int limit) {
  size_t n = 0;
  while ((limit < 0 || n < static_cast<size_t>(limit)) && text[n] != '\0') ++n;
  return n;
}

}  // namespace

void AppendEscaped(std::string& out, const char* bytes, size_t length) {
  size_t i = 0;
  while (i < length) {
    size_t run = i;
    while (run < length && !IsControl(static_cast<unsigned char>(bytes[run]))) ++run;
    out.append(bytes + i, run - i);
    if (run == length) break;
    const unsigned char c = static_cast<unsigned char>(bytes[run]);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const char escaped[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
      out.append(escaped, 4);
    }
    i = run + 1;
  }
}

void FormatLogMessage(std::string& out, const char* format, va_list args, std::string* journal) {
  va_list ap;
  va_copy(ap, args);
  const char* p = format;
  while (*p != '\0') {
    const char* percent = std::strchr(p, '%');
    if (percent == nullptr) {
      AppendEscaped(out, p, std::strlen(p));
      break;
    }
    AppendEscaped(out, p, static_cast<size_t>(percent - p));
    p = percent + 1;
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    const Conversion c = ReadConversion(p);
    const Kind kind = c.conversion == '\0' ? Kind::Unknown : KindOf(c);
    const std::string_view written(percent, static_cast<size_t>(p - percent));
    const std::string_view m = c.modifier;
    // Written as it stands: too wide conversions (their argument is still read below) and unknown
    // ones (no argument is read).
    const bool asWritten = kind == Kind::Unknown || c.Oversized();
    if (asWritten) AppendEscaped(out, written.data(), written.size());
    char conversionText[48];

    switch (kind) {
      case Kind::Signed: {
        long long v = m == "ll" || m == "q" ? va_arg(ap, long long)
                      : m == "l"             ? va_arg(ap, long)
                      : m == "j"             ? static_cast<long long>(va_arg(ap, intmax_t))
                      : m == "z" || m == "t" ? static_cast<long long>(va_arg(ap, ptrdiff_t))
                                             : va_arg(ap, int);
        if (m == "hh") v = static_cast<signed char>(v);
        if (m == "h") v = static_cast<short>(v);
        if (journal != nullptr) {
          *journal += ", ";
          AppendDecimal(*journal, v);
        }
        if (asWritten) break;
        if (c.Plain()) {
          AppendDecimal(out, v);
        } else {
          BuildConversionText(c, "ll", conversionText);
          AppendPrinted(out, conversionText, v);
        }
        break;
      }
      case Kind::Unsigned:
      case Kind::Character: {
        unsigned long long v = m == "ll" || m == "q" ? va_arg(ap, unsigned long long)
                               : m == "l"             ? va_arg(ap, unsigned long)
                               : m == "j"             ? static_cast<unsigned long long>(va_arg(ap, uintmax_t))
                               : m == "z" || m == "t" ? static_cast<unsigned long long>(va_arg(ap, size_t))
                                                      : va_arg(ap, unsigned int);
        if (m == "hh") v = static_cast<unsigned char>(v);
        if (m == "h") v = static_cast<unsigned short>(v);
        if (journal != nullptr) {
          *journal += ", ";
          AppendDecimal(*journal, v);
        }
        if (asWritten) break;
        if (kind == Kind::Character) {
          const char ch = static_cast<char>(v);
          AppendField(out, c, &ch, 1);
        } else if (c.Plain() && c.conversion == 'u') {
          AppendDecimal(out, v);
        } else {
          BuildConversionText(c, "ll", conversionText);
          AppendPrinted(out, conversionText, v);
        }
        break;
      }
      case Kind::String: {
        const char* s = va_arg(ap, const char*);
        if (journal != nullptr) *journal += ", " + FormatArgument(s);
        if (asWritten) break;
        const char* text = s != nullptr ? s : "(null)";
        AppendField(out, c, text, BoundedLength(text, c.precision));
        break;
      }
      case Kind::Pointer: {
        void* v = va_arg(ap, void*);
        std::string shown;
        AppendPrinted(shown, "%p", v);
        if (journal != nullptr) *journal += ", " + shown;
        if (!asWritten) out += shown;
        break;
      }
      case Kind::Floating: {
        const double v = m == "L" ? static_cast<double>(va_arg(ap, long double)) : va_arg(ap, double);
        const size_t at = out.size();
        if (asWritten) {
          if (journal != nullptr) {
            std::string shown;
            AppendPrinted(shown, "%g", v);
            *journal += ", " + shown;
          }
          break;
        }
        BuildConversionText(c, "", conversionText);
        AppendPrinted(out, conversionText, v);
        if (journal != nullptr) *journal += ", " + out.substr(at);
        break;
      }
      case Kind::Unknown:
        break;
    }
  }
  va_end(ap);
}

}  // namespace tovira::log_dll
