#include "config/serial_settings.h"

#include <cstdio>
#include <cstring>

#include "facade/state.h"
#include "platform/platform.h"

namespace tovira {
namespace {

constexpr const char kIniFileName[] = "printer.ini";
constexpr const char kSection[] = "COMDEF";

}  // namespace

bool IniPathBesideExecutable(std::string_view executablePath, char separator, char (&iniPath)[256]) {
  std::memset(iniPath, 0, sizeof iniPath);
  size_t cut = executablePath.rfind(separator);
  if (cut == std::string_view::npos) return false;
  size_t folderLength = cut + 1;
  constexpr size_t nameLength = sizeof kIniFileName - 1;
  if (folderLength + nameLength > sizeof iniPath - 1) return false;
  std::memcpy(iniPath, executablePath.data(), folderLength);
  std::memcpy(iniPath + folderLength, kIniFileName, nameLength);
  return true;
}

bool IniFilePath() {
  std::string folder = platform::ExecutableFolder();
  std::memset(g_state.iniPath, 0, sizeof g_state.iniPath);
  bool usable = !folder.empty() &&
                IniPathBesideExecutable(folder + platform::kPathSeparator, platform::kPathSeparator,
                                        g_state.iniPath);
  std::printf("配置文件路径： %s\n", g_state.iniPath);
  std::fflush(stdout);
  return usable;
}

SerialSettings ReadSerialSettings() {
  FacadeState& s = g_state;
  bool found = IniFilePath();
  std::memset(s.receiptPortName, 0, sizeof s.receiptPortName);
  SerialSettings settings;
  if (!found) return settings;

  size_t n = platform::ProfileString(kSection, "COM", "", s.receiptPortName, sizeof s.receiptPortName,
                                     s.iniPath);
  if (n == 0) std::memset(s.receiptPortName, 0, sizeof s.receiptPortName);
  settings.baudRate = platform::ProfileInt(kSection, "Baudrate", -1, s.iniPath);
  settings.dataBits = platform::ProfileInt(kSection, "DataBits", -1, s.iniPath);
  settings.stopBits = platform::ProfileInt(kSection, "StopBits", -1, s.iniPath);
  settings.parity = platform::ProfileInt(kSection, "Parity", -1, s.iniPath);
  settings.flowControl = platform::ProfileInt(kSection, "FlowControl", -1, s.iniPath);
  return settings;
}

}  // namespace tovira
