#include "log/log_format.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string_view>
#include <type_traits>

#include "common/journal.h"
#include "platform/gbk.h"
#include "platform/platform.h"

namespace tovira::log_dll {
using journal::FormatArgument;

namespace {

// Room for any conversion within the bounds: a width or precision of kMaxFieldWidth digits, and
// the 309 integer digits of the largest double before them.
constexpr size_t kConversionRoom = 2 * kMaxFieldWidth + 512;

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

enum class Length { None, hh, h, l, ll, j, z, t, L, I, I32, I64, w };

// A conversion as read from the format: %[flags][width][.precision][length]conversion.
struct Conversion {
  char flags[6] = {};  // each of "-+ #0" at most once
  int flagCount = 0;
  bool widthArgument = false;      // "*"
  bool precisionArgument = false;  // ".*"
  int width = -1;                  // -1: none; above kMaxFieldWidth: too wide
  int precision = -1;              // -1: none
  Length length = Length::None;
  char conversion = '\0';

  bool HasFlag(char flag) const { return std::memchr(flags, flag, static_cast<size_t>(flagCount)) != nullptr; }
  void AddFlag(char flag) {
    if (!HasFlag(flag)) flags[flagCount++] = flag;
  }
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

// Reads the length modifier at p, if there is one, and steps over it. "q" is BSD's "ll".
Length ReadLength(const char*& p) {
  auto take = [&p](size_t size, Length length) {
    p += size;
    return length;
  };
  switch (*p) {
    case 'h': return p[1] == 'h' ? take(2, Length::hh) : take(1, Length::h);
    case 'l': return p[1] == 'l' ? take(2, Length::ll) : take(1, Length::l);
    case 'q': return take(1, Length::ll);
    case 'j': return take(1, Length::j);
    case 'z': return take(1, Length::z);
    case 't': return take(1, Length::t);
    case 'L': return take(1, Length::L);
    case 'w': return take(1, Length::w);
    case 'I':
      if (p[1] == '6' && p[2] == '4') return take(3, Length::I64);
      if (p[1] == '3' && p[2] == '2') return take(3, Length::I32);
      return take(1, Length::I);
    default: return Length::None;
  }
}

// Reads the conversion after its '%'; p is left behind the conversion character (behind both
// bytes when that is a GBK character, so an unknown one is written whole), or on the NUL.
Conversion ReadConversion(const char*& p) {
  Conversion c;
  while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) c.AddFlag(*p++);
  if (*p == '*') {
    c.widthArgument = true;
    ++p;
  } else if (*p >= '1' && *p <= '9') {
    c.width = ReadCount(p);
  }
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      c.precisionArgument = true;
      ++p;
    } else {
      c.precision = ReadCount(p);
    }
  }
  c.length = ReadLength(p);
  c.conversion = *p;
  if (*p != '\0') ++p;
  if (platform::IsGbkLeadByte(c.conversion) && *p != '\0') ++p;
  return c;
}

enum class Kind {
  Signed, Unsigned, Floating, Pointer, Count,
  NarrowCharacter, WideCharacter, NarrowText, WideText, CountedText, CountedWideText,
  Unknown
};

// What argument a conversion takes; Unknown for the ones no printf of either family knows.
Kind KindOf(const Conversion& c) {
  const Length m = c.length;
  const bool integer = m != Length::w;
  const bool narrow = m == Length::h;
  const bool wide = m == Length::l || m == Length::w;
  switch (c.conversion) {
    case 'd': case 'i':
      return integer ? Kind::Signed : Kind::Unknown;
    case 'u': case 'o': case 'x': case 'X':
      return integer ? Kind::Unsigned : Kind::Unknown;
    case 'n':
      return integer ? Kind::Count : Kind::Unknown;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
      return m == Length::None || m == Length::l || m == Length::L ? Kind::Floating : Kind::Unknown;
    case 'p':
      return m == Length::None ? Kind::Pointer : Kind::Unknown;
    case 'c':
      return m == Length::None || narrow ? Kind::NarrowCharacter : wide ? Kind::WideCharacter : Kind::Unknown;
    case 'C':
      return m == Length::None || wide ? Kind::WideCharacter : narrow ? Kind::NarrowCharacter : Kind::Unknown;
    case 's':
      return m == Length::None || narrow ? Kind::NarrowText : wide ? Kind::WideText : Kind::Unknown;
    case 'S':
      return m == Length::None || wide ? Kind::WideText : narrow ? Kind::NarrowText : Kind::Unknown;
    case 'Z':
      return m == Length::None || narrow ? Kind::CountedText : wide ? Kind::CountedWideText : Kind::Unknown;
    default:
      return Kind::Unknown;
  }
}

// The caller's arguments, read one by one.
struct Arguments {
  va_list list;
};

long long ReadSigned(Length m, Arguments& a) {
  switch (m) {
    case Length::hh: return static_cast<signed char>(va_arg(a.list, int));
    case Length::h: return static_cast<short>(va_arg(a.list, int));
    case Length::l: return va_arg(a.list, long);
    case Length::ll: case Length::L: return va_arg(a.list, long long);
    case Length::j: return va_arg(a.list, intmax_t);
    case Length::z: case Length::t: case Length::I: return va_arg(a.list, ptrdiff_t);
    case Length::I32: return va_arg(a.list, int32_t);
    case Length::I64: return va_arg(a.list, int64_t);
    default: return va_arg(a.list, int);
  }
}

unsigned long long ReadUnsigned(Length m, Arguments& a) {
  switch (m) {
    case Length::hh: return static_cast<unsigned char>(va_arg(a.list, unsigned int));
    case Length::h: return static_cast<unsigned short>(va_arg(a.list, unsigned int));
    case Length::l: return va_arg(a.list, unsigned long);
    case Length::ll: case Length::L: return va_arg(a.list, unsigned long long);
    case Length::j: return va_arg(a.list, uintmax_t);
    case Length::z: case Length::t: case Length::I: return va_arg(a.list, size_t);
    case Length::I32: return va_arg(a.list, uint32_t);
    case Length::I64: return va_arg(a.list, uint64_t);
    default: return va_arg(a.list, unsigned int);
  }
}

double ReadFloating(Length m, Arguments& a) {
#ifdef _WIN32
  // Microsoft's long double is a double: a host built with its compiler passes 8 bytes for "%Lf".
  (void)m;
  return va_arg(a.list, double);
#else
  return m == Length::L ? static_cast<double>(va_arg(a.list, long double)) : va_arg(a.list, double);
#endif
}

// A wide character as the host passed it: wint_t, promoted to int where it is narrower.
wchar_t ReadWideCharacter(Arguments& a) {
  using Passed = std::conditional_t<(sizeof(wint_t) < sizeof(int)), int, wint_t>;
  return static_cast<wchar_t>(va_arg(a.list, Passed));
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

template <typename T>
void AppendDecimal(std::string& out, T value) {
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
  if (!c.HasFlag('-')) out.append(pad, ' ');
  AppendEscaped(out, text, length);
  if (c.HasFlag('-')) out.append(pad, ' ');
}

// The length of text up to its NUL, but at most limit characters; never reads past either.
template <typename Char>
size_t BoundedLength(const Char* text, int limit) {
  size_t n = 0;
  while ((limit < 0 || n < static_cast<size_t>(limit)) && text[n] != Char()) ++n;
  return n;
}

// A wide text in GBK, at most limit bytes of it (limit < 0: all) and never half a character.
// Each wide character gives at least one byte, so no more than limit of them are read.
std::string GbkOfWide(const wchar_t* text, size_t length, int limit) {
  std::string gbk = platform::GbkFromWide(std::wstring_view(text, length));
  if (limit >= 0) gbk.resize(platform::GbkPrefixLength(gbk, static_cast<size_t>(limit)));
  return gbk;
}

// Microsoft's counted texts: ANSI_STRING and UNICODE_STRING (Length and MaximumLength in bytes).
struct CountedText {
  uint16_t length;
  uint16_t maximumLength;
  const void* buffer;
};

// The text of what a text conversion took, in GBK; false for a null text.
bool TextOf(Kind kind, const void* argument, int precision, std::string& gbk) {
  if (argument == nullptr) return false;
  switch (kind) {
    case Kind::NarrowText: {
      const char* text = static_cast<const char*>(argument);
      gbk.assign(text, BoundedLength(text, precision));
      return true;
    }
    case Kind::WideText: {
      const wchar_t* text = static_cast<const wchar_t*>(argument);
      gbk = GbkOfWide(text, BoundedLength(text, precision), precision);
      return true;
    }
    case Kind::CountedText: {
      const CountedText* counted = static_cast<const CountedText*>(argument);
      if (counted->buffer == nullptr) return false;
      size_t length = counted->length;
      if (precision >= 0 && static_cast<size_t>(precision) < length) length = static_cast<size_t>(precision);
      gbk.assign(static_cast<const char*>(counted->buffer), length);
      return true;
    }
    default: {  // Kind::CountedWideText
      const CountedText* counted = static_cast<const CountedText*>(argument);
      if (counted->buffer == nullptr) return false;
      size_t length = counted->length / sizeof(wchar_t);
      if (precision >= 0 && static_cast<size_t>(precision) < length) length = static_cast<size_t>(precision);
      gbk = GbkOfWide(static_cast<const wchar_t*>(counted->buffer), length, precision);
      return true;
    }
  }
}

template <typename T>
void JournalDecimal(std::string* journal, T value) {
  if (journal == nullptr) return;
  *journal += ", ";
  AppendDecimal(*journal, value);
}

// An integer conversion's value, journaled in decimal and written by snprintf with the "ll" of
// its type (the plain decimal ones straight away), unless it is written as it stands.
template <typename T>
void AppendInteger(std::string& out, const Conversion& c, T value, bool asWritten, std::string* journal) {
  JournalDecimal(journal, value);
  if (asWritten) return;
  if (c.Plain() && (std::is_signed_v<T> || c.conversion == 'u')) {
    AppendDecimal(out, value);
  } else {
    char conversionText[48];
    BuildConversionText(c, "ll", conversionText);
    AppendPrinted(out, conversionText, value);
  }
}

// Reads the arguments of one known conversion (its "*" ones first) and appends what it writes to
// out, or the conversion as written when a width or precision is beyond the bound.
void FormatConversion(std::string& out, Conversion c, Kind kind, std::string_view written, Arguments& a,
                      std::string* journal) {
  if (c.widthArgument) {
    const int width = va_arg(a.list, int);
    JournalDecimal(journal, width);
    if (width < 0) c.AddFlag('-');
    c.width = width == INT_MIN ? kMaxFieldWidth + 1 : width < 0 ? -width : width;
  }
  if (c.precisionArgument) {
    const int precision = va_arg(a.list, int);
    JournalDecimal(journal, precision);
    c.precision = precision < 0 ? -1 : precision;
  }
  const bool asWritten = c.Oversized();
  if (asWritten) AppendEscaped(out, written.data(), written.size());
  char conversionText[48];

  switch (kind) {
    case Kind::Signed:
      AppendInteger(out, c, ReadSigned(c.length, a), asWritten, journal);
      break;
    case Kind::Unsigned:
      AppendInteger(out, c, ReadUnsigned(c.length, a), asWritten, journal);
      break;
    case Kind::Floating: {
      const double v = ReadFloating(c.length, a);
      std::string shown;
      if (asWritten) {
        AppendPrinted(shown, "%g", v);
      } else {
        BuildConversionText(c, "", conversionText);
        AppendPrinted(shown, conversionText, v);
        out += shown;
      }
      if (journal != nullptr) *journal += ", " + shown;
      break;
    }
    case Kind::Pointer:
    case Kind::Count: {
      // A pointer is shown plainly, whatever its flags and width. Nothing is written through the
      // pointer of a count: it is written as it stands.
      void* v = va_arg(a.list, void*);
      std::string shown;
      AppendPrinted(shown, "%p", v);
      if (journal != nullptr) *journal += ", " + shown;
      if (asWritten) break;
      if (kind == Kind::Pointer) {
        out += shown;
      } else {
        AppendEscaped(out, written.data(), written.size());
      }
      break;
    }
    case Kind::NarrowCharacter: {
      const int v = va_arg(a.list, int);
      JournalDecimal(journal, v);
      const char ch = static_cast<char>(v);
      if (!asWritten) AppendField(out, c, &ch, 1);
      break;
    }
    case Kind::WideCharacter: {
      const wchar_t ch = ReadWideCharacter(a);
      JournalDecimal(journal, static_cast<long long>(ch));
      if (asWritten) break;
      const std::string gbk = platform::GbkFromWide(std::wstring_view(&ch, 1));
      AppendField(out, c, gbk.data(), gbk.size());
      break;
    }
    default: {  // the texts
      const void* argument = va_arg(a.list, const void*);
      std::string gbk;
      const bool present = TextOf(kind, argument, asWritten ? -1 : c.precision, gbk);
      if (journal != nullptr) {
        *journal += kind == Kind::WideText || kind == Kind::CountedWideText ? ", L" : ", ";
        *journal += FormatArgument(present ? gbk.c_str() : nullptr);
      }
      if (asWritten) break;
      if (!present) gbk.assign("(null)", c.precision >= 0 && c.precision < 6 ? static_cast<size_t>(c.precision) : 6);
      AppendField(out, c, gbk.data(), gbk.size());
      break;
    }
  }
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
  Arguments a;
  va_copy(a.list, args);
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
    const Kind kind = KindOf(c);
    const std::string_view written(percent, static_cast<size_t>(p - percent));
    if (kind == Kind::Unknown) {
      AppendEscaped(out, written.data(), written.size());
      out += kUnknownConversionNote;
    } else {
      FormatConversion(out, c, kind, written, a, journal);
    }
  }
  va_end(a.list);
}

}  // namespace tovira::log_dll
