// The message formatter of Log.dll: a pure function from a printf-style format and its arguments
// to the bytes of one log line's message, with the journal's rendering of the arguments as an
// option. Nothing here touches a file, the clock or the environment, so it can be tested (and
// fuzzed) on its own.
//
// Every conversion of the C and the Microsoft printf families takes exactly the arguments it takes
// there, so whatever a host passes, each conversion reads its own argument and no later one reads
// an integer as a pointer:
//   - flags "-+ #0"; a width and a precision as digits or "*" (an int argument, read before the
//     value: a negative width means left-justified, a negative precision none);
//   - the length modifiers hh h l ll q j z t L and Microsoft's I I32 I64 w ("L" with an integer
//     conversion is "ll"; "I" is the size of a pointer);
//   - d i u o x X, e E f F g G a A, c C s S, p, n and Microsoft's Z. %lc %wc %C take a wide
//     character, %ls %ws %S a wide text, %hc %hC and %hs %hS a narrow one; %Z takes a pointer to a
//     counted text (USHORT Length, USHORT MaximumLength, then the pointer to its Buffer: an
//     ANSI_STRING, or with l or w a UNICODE_STRING). A wide argument is wchar_t as the host's
//     platform passes it (16-bit UTF-16 on Windows, 32-bit natively) and is written in GBK, a
//     character GBK lacks as "?".
//   - "L" with a floating conversion takes a long double of the platform's C library: on Windows
//     Microsoft's, which is an 8-byte double; natively the compiler's.
// What it never does:
//   - write through the pointer of %n (and %hhn, %ln, ...): the pointer is taken, and the
//     conversion is written as it stands;
//   - read an argument for a conversion it does not know (nor for its "*"): that is written as it
//     stands followed by kUnknownConversionNote;
//   - honour a width or a precision above kMaxFieldWidth: such a conversion is written as it
//     stands, and its arguments are read and journaled so the later conversions still get theirs;
//   - let a control byte through: every byte below 0x20 and 0x7F of the message (of the format's
//     text and of the arguments alike) is written escaped, "\r", "\n" or "\xHH", so one message is
//     always one line. Bytes from 0x80 up (GBK) are written as they are.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace tovira::log_dll {

inline constexpr int kMaxFieldWidth = 4096;

// Written right after a conversion the formatter does not know ("unknown format").
inline constexpr char kUnknownConversionNote[] = "(未知格式)";

// Appends the message of format with the arguments in args to out. When journal is not null, it
// also appends to *journal, for each argument read, ", " and its rendering: a string as
// FormatArgument shows it (a wide one converted to GBK, after an "L"), an integer, a character
// and a width or precision in decimal, anything else as it was formatted. args is read through a
// copy, so the caller's va_list stays as it was.
void FormatLogMessage(std::string& out, const char* format, va_list args, std::string* journal);

// Appends bytes to out with the control bytes escaped as above.
void AppendEscaped(std::string& out, const char* bytes, size_t length);

}  // namespace tovira::log_dll
