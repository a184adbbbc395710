// The checks of tovira-check, one section of the report each. None of them calls an entry of a
// library; only the print test drives tovira.dll.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "config/printer_settings.h"
#include "tools/check/report.h"

namespace tovira::check {

// tovira.dll in folder: present, loadable, its fourteen exports, its version.
Section CheckTovira(const std::filesystem::path& folder);

// The four libraries in LoadAddress's order: found, loadable, every bound entry present, and the
// step at which LoadAddress would stop, with what the log would then show.
Section CheckLibraries(const std::filesystem::path& folder);

// Whose a printer library is: the open driver of the package's drivers/, the simulated printer of
// simulator/, or (neither) the printer maker's. Told by the texts each of ours carries.
enum class LibraryOrigin { Missing, Open, Simulated, Maker };
LibraryOrigin OriginOf(const std::filesystem::path& library);

// The warning when the configuration selects BPLA (labelBackend "1") and folder holds the open
// bpladll.dll, which prints nothing; added to the configuration's section.
void CheckBplaLibraryForConfig(Section& configSection, const std::filesystem::path& folder,
                               const PrinterSettings& settings);

// What one configuration string does on a first Initconfigini, computed by the library's own
// splitting and storing.
struct ConfigReading {
  std::string config;  // GBK, as the host passes it
  PrinterSettings settings;
  size_t pieceCount = 0;
  bool reset = false;
};
ConfigReading ReadConfig(const std::string& config);

// The nineteen settings with the value each receives, and the traps the string falls into.
Section CheckConfig(const ConfigReading& reading);

// printer.ini beside the host in folder, as the serial receipt connection reads it.
Section CheckSerialSettings(const std::filesystem::path& folder);

// The log folder: writable, today's file, the dated files the retention at Unloaddll would delete
// with keepDays (none when no configuration says).
Section CheckLogs(const std::filesystem::path& folder, std::optional<int32_t> keepDays);

// Drives tovira.dll in folder through one load, configuration, receipt line, label page and
// unload, and reports each export's result and what the library wrote to standard output.
Section RunPrintTest(const std::filesystem::path& folder, const std::string& config);

// What a system error code of a library load means, in both languages.
Text LoadErrorMeaning(uint32_t error);

}  // namespace tovira::check
