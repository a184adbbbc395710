// The call journal that our run-time libraries keep for tests and host developers: the simulated
// printers and Log.dll each append one line per call when the environment variable TOVIRA_JOURNAL
// names a file, for example
//   POS_Open("Driver", 0, 0, 0, 0, 20) = 3
// with the entry, every argument and the result. Strings are written in double quotes with their
// bytes as they are (GBK stays GBK), except that a backslash, a double quote, control bytes and
// 0x7F are escaped (\\, \", \xHH); a null string is NULL; an int32_t* block shows its three values.
// Not part of tovira.dll.
#pragma once

#include <cstdint>
#include <string>

namespace tovira::journal {

// One journal argument, as it appears in a line.
std::string FormatArgument(const char* text);
std::string FormatArgument(int32_t value);
std::string FormatArgument(const int32_t* block);

// Whether there is a journal: TOVIRA_JOURNAL, read once, names a file.
bool JournalEnabled();

// Appends one line (a newline is added) to the journal, when there is one. Lines of several
// threads never mix.
void AppendJournal(const std::string& line);

}  // namespace tovira::journal
