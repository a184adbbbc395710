// What every simulated maker's library of ours shares: the journal of calls (common/journal.h),
// scripted results, the printers' warnings, and the generator of exported entries from the
// facade's entry lists.
//
// Scripted results: when TOVIRA_STANDIN_SCRIPT names a file, its lines "ENTRY = r1 r2 ... rn" give
// the results of the entry's successive calls; the last one repeats for every later call.
// Unscripted entries return the library's default success value, unless the simulated printer
// refuses the call (EntryCall::Refuse).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/entry_tables.h"
#include "common/journal.h"
#include "platform/calling_convention.h"

namespace tovira::simulator {

using journal::AppendJournal;
using journal::FormatArgument;
using journal::JournalEnabled;

// The scripted result of the next call of entry; none when the entry is not scripted.
std::optional<int32_t> ScriptedResult(std::string_view entry);

// Gives a printer's warning (GBK): in the journal, and the same line in UTF-8 on standard error.
void GiveWarning(const std::string& warning);

// One call of an exported entry: its result, and the warnings the simulated printer gives for it,
// which follow the call's own line in the journal.
class EntryCall {
 public:
  EntryCall(std::optional<int32_t> scripted, int32_t defaultResult)
      : result_(scripted.value_or(defaultResult)), scripted_(scripted.has_value()) {}

  int32_t Result() const { return result_; }
  bool Scripted() const { return scripted_; }
  // The printer could not do what the call asks: it returns failure, unless its result is
  // scripted (a scripted result always stands), and gives warning when it is not empty.
  void Refuse(int32_t failure, std::string warning) {
    if (!scripted_) result_ = failure;
    Warn(std::move(warning));
  }
  void Warn(std::string warning) {
    if (!warning.empty()) warnings_.push_back(std::move(warning));
  }
  // Gives the warnings, after the call's line is journaled.
  void GiveWarnings() const {
    for (const std::string& warning : warnings_) GiveWarning(warning);
  }

 private:
  int32_t result_;
  bool scripted_;
  std::vector<std::string> warnings_;
};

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

// A library's printer acts on the calls it cares about by declaring an overload of OnCall for the
// entry's tag (see TOVIRA_SIMULATOR_TAG) before TOVIRA_SIMULATOR_ENTRY is expanded: it sees the
// call's result (and may refuse the call) before the call is journaled. Every other call lands here.
template <typename Tag, typename... Args>
void OnCall(Tag, EntryCall&, Args...) {}

}  // namespace tovira::simulator

// Declares one empty tag type per entry, in tovira::simulator::tags, for OnCall overloads.
#define TOVIRA_SIMULATOR_TAG(name, result, params, args) struct name {};

// Defines the exported entry `name` with the facade's signature for it: takes the scripted or
// default result, lets the library's printer act on the call, journals it with its result and
// the printer's warnings, returns the result.
#define TOVIRA_SIMULATOR_ENTRY(name, result, params, args)                                          \
  extern "C" result TOVIRA_VENDOR_CALL name params {                                              \
    static_assert(std::is_same_v<decltype(&name), ::tovira::vendor::name##_fn>);                 \
    ::tovira::simulator::EntryCall call(::tovira::simulator::ScriptedResult(#name),                 \
                                        DefaultResult(#name));                                      \
    auto arguments = std::make_tuple args;                                                        \
    std::apply([&call](auto... a) { OnCall(::tovira::simulator::tags::name{}, call, a...); },       \
               arguments);                                                                        \
    ::tovira::simulator::JournalCall(#name, call.Result(), arguments);                              \
    call.GiveWarnings();                                                                          \
    return call.Result();                                                                         \
  }
