// The serial receipt connection's settings, read from printer.ini in the host executable's folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovira {

// Longest path of printer.ini the library uses (in GBK bytes, as PathForDisplay shows it), and
// longest COM port name it keeps.
inline constexpr size_t kIniPathMaxBytes = 255;
inline constexpr size_t kSerialPortNameMaxBytes = 99;

// Section COMDEF of printer.ini: the port name and the five line settings in the order POS_Open
// takes them; an empty name and -1 for whatever is missing.
struct SerialSettings {
  std::string portName;
  int32_t baudRate = -1;
  int32_t dataBits = -1;
  int32_t stopBits = -1;
  int32_t parity = -1;
  int32_t flowControl = -1;
};

// The path of printer.ini in folder (the host executable's, never this library's, never the
// current directory): folder, a separator and "printer.ini". Empty when folder is empty (no folder
// was found) or the path would be longer than kIniPathMaxBytes.
std::string IniFilePath(std::string_view folder);

// Reads printer.ini in folder afresh and writes the path it reads (empty when there is none) to
// standard output. The COM value is kept up to kSerialPortNameMaxBytes bytes. Without a usable
// path the file counts as missing: an empty port name and five times -1.
SerialSettings ReadSerialSettings(std::string_view folder);

}  // namespace tovira
