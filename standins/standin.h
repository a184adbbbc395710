// What every stand-in vendor library of ours shares: the journal of calls, scripted results, and
// the generator of exported entries from the facade's entry lists.
//
// Journal: when the environment variable TOVIRA_JOURNAL names a file, every call appends one line
//   POS_Open("Driver", 0, 0, 0, 0, 20) = 3
// with the entry, every argument and the result. Strings are written in double quotes with their
// bytes as they are (GBK stays GBK), except that a backslash, a double quote, control bytes and
// 0x7F are escaped (\\, \", \xHH); a null string is NULL; an int32_t* block shows its three values.
//
// Scripted results: when TOVIRA_STANDIN_SCRIPT names a file, its lines "ENTRY = r1 r2 ... rn" give
// the results of the entry's successive calls; the last one repeats for every later call.
// Unscripted entries return the library's default success value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "binding/entry_tables.h"
#include "platform/calling_convention.h"

namespace tovira::standin {

// One journal argument, as it appears in a line.
std::string FormatArgument(const char* text);
std::string FormatArgument(int32_t value);
std::string FormatArgument(const int32_t* block);

// Whether there is a journal: TOVIRA_JOURNAL, read once, names a file.
bool JournalEnabled();

// Appends one line (a newline is added) to the journal, when there is one.
void AppendJournal(const std::string& line);

// The result of the next call of entry: its scripted value, or defaultResult.
int32_t NextResult(std::string_view entry, int32_t defaultResult);

template <typename... Args>
void JournalCall(const char* entry, int32_t result, const std::tuple<Args...>& args) {
  if (!JournalEnabled()) return;
  std::string line = entry;
  line += '(';
  std::apply(
      [&line](const auto&... a) {
        bool first = true;
        ((line += first ? "" : ", ", line += FormatArgument(a), first = false), ...);
      },
      args);
  line += ") = ";
  line += std::to_string(result);
  AppendJournal(line);
}

// A library observes the calls it cares about by declaring an overload of OnCall for the entry's
// tag (see TOVIRA_STANDIN_TAGS) before TOVIRA_STANDIN_ENTRY is expanded; every other call lands here.
template <typename Tag, typename... Args>
void OnCall(Tag, int32_t, Args...) {}

}  // namespace tovira::standin

// Declares one empty tag type per entry, in tovira::standin::tags, for OnCall overloads.
#define TOVIRA_STANDIN_TAG(name, result, params, args) struct name {};

// Defines the exported entry `name` with the facade's signature for it: takes the scripted or
// default result, journals the call, lets the library observe it, returns the result.
#define TOVIRA_STANDIN_ENTRY(name, result, params, args)                                          \
  extern "C" result TOVIRA_VENDOR_CALL name params {                                              \
    static_assert(std::is_same_v<decltype(&name), ::tovira::vendor::name##_fn>);                 \
    result r = ::tovira::standin::NextResult(#name, DefaultResult(#name));                         \
    auto arguments = std::make_tuple args;                                                        \
    ::tovira::standin::JournalCall(#name, r, arguments);                                          \
    std::apply([r](auto... a) { OnCall(::tovira::standin::tags::name{}, r, a...); }, arguments);  \
    return r;                                                                                     \
  }
