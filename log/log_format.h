// The message formatter of Log.dll: a pure function from a printf-style format and its arguments
// to the bytes of one log line's message, with the journal's rendering of the arguments as an
// option. Nothing here touches a file, the clock or the environment, so it can be tested (and
// fuzzed) on its own.
//
// What it reads: the conversions a printf format can hold (d i u x X o c s p e E f F g G a A, with
// flags, width, precision and the length modifiers hh h l ll q j z t L). What it never does:
//   - execute %n, or read an argument for %*, %n or an unknown conversion (they are written as
//     they stand);
//   - honour a width or a precision above kMaxFieldWidth: such a conversion is written as it
//     stands, and its argument (of a known type) is read and journaled so the later conversions
//     still get theirs;
//   - let a control byte through: every byte below 0x20 and 0x7F of the message (of the format's
//     text and of the arguments alike) is written escaped, "\r", "\n" or "\xHH", so one message is
//     always one line. Bytes from 0x80 up (GBK) are written as they are.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace tovira::log_dll {

inline constexpr int kMaxFieldWidth = 4096;

// Appends the message of format with the arguments in args to out. When journal is not null, it
// also appends to *journal, for each argument read, ", " and its rendering: a string as
// FormatArgument shows it, an integer in decimal, anything else as it was formatted. args is
// read through a copy, so the caller's va_list stays as it was.
void FormatLogMessage(std::string& out, const char* format, va_list args, std::string* journal);

// Appends bytes to out with the control bytes escaped as above.
void AppendEscaped(std::string& out, const char* bytes, size_t length);

}  // namespace tovira::log_dll
