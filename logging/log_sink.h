// The log sink: every diagnostic of the library goes to Log.dll's WriteLog, with a level, a format
// and its arguments. While the sink is unbound (Log.dll not loaded, or loaded without WriteLog, or
// released) a write is dropped and the caller goes on as if it had been written.
#pragma once

#include <cstdint>

#include "facade/state.h"

namespace tovira {

// The bound WriteLog entry, or nullptr while the sink is unbound.
inline vendor::WriteLog_fn LogSinkEntry() {
  return g_state.logModule != nullptr ? g_state.writeLog : nullptr;
}

// Writes one message to the log sink. The format is checked against its arguments at compile
// time; host texts only ever travel as arguments ("%s"), never as the format. The arguments are
// handed on to the variadic WriteLog as they are, so this must always be inlined.
[[gnu::always_inline, gnu::format(printf, 2, 3)]] inline void WriteLogMessage(LogLevel level,
                                                                               const char* format,
                                                                               ...) {
  if (vendor::WriteLog_fn sink = LogSinkEntry()) {
    sink(static_cast<int32_t>(level), format, __builtin_va_arg_pack());
  }
}

}  // namespace tovira
