// The log sink: every diagnostic of the library goes to Log.dll's WriteLog, with a level, a format
// and its arguments. The sink is process-wide and small: the one bound WriteLog entry. While it is
// unbound (Log.dll not loaded, loaded without WriteLog, or released) a write is dropped and the
// caller goes on as if it had been written.
#pragma once

#include <cstdint>

#include "platform/calling_convention.h"

namespace tovira {

// Levels of log messages.
enum class LogLevel : int32_t { Detail = 0, Info = 1, Error = 4 };

// Log.dll's one entry: variadic, so cdecl; its result is never looked at.
using WriteLogEntry = void(TOVIRA_CDECL*)(int32_t level, const char* format, ...);

namespace detail {
// The sink itself: written only through BindLogSink, read on every log write.
inline WriteLogEntry boundLogEntry = nullptr;
}  // namespace detail

// Binds the sink to entry (nullptr unbinds it). The library binding does this as Log.dll is
// loaded and released.
inline void BindLogSink(WriteLogEntry entry) { detail::boundLogEntry = entry; }

// The bound WriteLog entry, or nullptr while the sink is unbound.
inline WriteLogEntry LogSinkEntry() { return detail::boundLogEntry; }

// Writes one message to the log sink. The format is checked against its arguments at compile
// time; host texts only ever travel as arguments ("%s"), never as the format. The arguments are
// handed on to the variadic WriteLog as they are.
#if defined(__clang__)
// Clang has no __builtin_va_arg_pack, so the call is split in two: a declaration that is never
// defined nor called carries the printf check (the macro names it in an unevaluated operand), and
// a variadic template hands the arguments on, each with its own type, as a direct call would.
[[gnu::format(printf, 2, 3)]] void CheckLogMessageFormat(LogLevel level, const char* format, ...);

template <typename... Args>
inline void ForwardLogMessage(LogLevel level, const char* format, Args... args) {
  if (WriteLogEntry sink = LogSinkEntry()) {
    sink(static_cast<int32_t>(level), format, args...);
  }
}

#define WriteLogMessage(level, ...)                                                        \
  (static_cast<void>(sizeof(::tovira::CheckLogMessageFormat((level), __VA_ARGS__), 0)), \
   ::tovira::ForwardLogMessage((level), __VA_ARGS__))
#else
// GCC forwards the arguments of the inlined call itself, so this must always be inlined.
[[gnu::always_inline, gnu::format(printf, 2, 3)]] inline void WriteLogMessage(LogLevel level,
                                                                               const char* format,
                                                                               ...) {
  if (WriteLogEntry sink = LogSinkEntry()) {
    sink(static_cast<int32_t>(level), format, __builtin_va_arg_pack());
  }
}
#endif

}  // namespace tovira
