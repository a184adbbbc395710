#include "config/serial_settings.h"

#include <cstdio>

#include "platform/platform.h"

namespace tovira {
namespace {

constexpr const char kIniFileName[] = "printer.ini";
constexpr const char kSection[] = "COMDEF";

}  // namespace

std::string IniFilePath(std::string_view folder) {
  if (folder.empty()) return std::string();
  std::string path(folder);
  path += platform::kPathSeparator;
  path += kIniFileName;
  // Counted as the path is shown, in GBK (two bytes a Chinese character, as the system's narrow
  // functions gave it on a Chinese Windows), not in the three bytes of its UTF-8 form.
  if (platform::PathForDisplay(path).size() > kIniPathMaxBytes) return std::string();
  return path;
}

SerialSettings ReadSerialSettings(std::string_view folder) {
  const std::string iniPath = IniFilePath(folder);
  // Shown in GBK, as every text of the library.
  std::printf("配置文件路径： %s\n", platform::PathForDisplay(iniPath).c_str());
  std::fflush(stdout);
  SerialSettings settings;
  if (iniPath.empty()) return settings;

  const char* path = iniPath.c_str();
  char portName[kSerialPortNameMaxBytes + 1] = {};
  size_t n = platform::ProfileString(kSection, "COM", "", portName, sizeof portName, path);
  settings.portName.assign(portName, n < sizeof portName ? n : 0);
  settings.baudRate = platform::ProfileInt(kSection, "Baudrate", -1, path);
  settings.dataBits = platform::ProfileInt(kSection, "DataBits", -1, path);
  settings.stopBits = platform::ProfileInt(kSection, "StopBits", -1, path);
  settings.parity = platform::ProfileInt(kSection, "Parity", -1, path);
  settings.flowControl = platform::ProfileInt(kSection, "FlowControl", -1, path);
  return settings;
}

}  // namespace tovira
