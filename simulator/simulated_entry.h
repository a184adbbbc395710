// What every simulated maker's library of ours shares: the journal of calls (common/journal.h),
// scripted results, and the generator of exported entries from the facade's entry lists.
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
#include "common/journal.h"
#include "platform/calling_convention.h"

namespace tovira::simulator {

using journal::AppendJournal;
using journal::FormatArgument;
using journal::JournalEnabled;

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
// tag (see TOVIRA_SIMULATOR_TAGS) before TOVIRA_SIMULATOR_ENTRY is expanded; every other call lands here.
template <typename Tag, typename... Args>
void OnCall(Tag, int32_t, Args...) {}

}  // namespace tovira::simulator

// Declares one empty tag type per entry, in tovira::simulator::tags, for OnCall overloads.
#define TOVIRA_SIMULATOR_TAG(name, result, params, args) struct name {};

// Defines the exported entry `name` with the facade's signature for it: takes the scripted or
// default result, journals the call, lets the library observe it, returns the result.
#define TOVIRA_SIMULATOR_ENTRY(name, result, params, args)                                          \
  extern "C" result TOVIRA_VENDOR_CALL name params {                                              \
    static_assert(std::is_same_v<decltype(&name), ::tovira::vendor::name##_fn>);                 \
    result r = ::tovira::simulator::NextResult(#name, DefaultResult(#name));                         \
    auto arguments = std::make_tuple args;                                                        \
    ::tovira::simulator::JournalCall(#name, r, arguments);                                          \
    std::apply([r](auto... a) { OnCall(::tovira::simulator::tags::name{}, r, a...); }, arguments);  \
    return r;                                                                                     \
  }
