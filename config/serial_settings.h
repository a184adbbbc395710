// The serial receipt connection's settings, read from printer.ini in the host executable's folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tovira {

// The five line settings of section COMDEF, in the order POS_Open takes them; -1 when missing.
struct SerialSettings {
  int32_t baudRate = -1;
  int32_t dataBits = -1;
  int32_t stopBits = -1;
  int32_t parity = -1;
  int32_t flowControl = -1;
};

// Builds the path of printer.ini beside the executable at executablePath: everything up to and
// including its last separator, then "printer.ini". False, with iniPath all zero, when the path
// holds no separator or the result would not fit the 256 bytes of iniPath with its terminator.
bool IniPathBesideExecutable(std::string_view executablePath, char separator, char (&iniPath)[256]);

// Fills g_state.iniPath with the path of printer.ini beside the host executable (never beside this
// library, never in the current directory) and writes that path to standard output. False, with
// iniPath all zero, when the executable's path cannot be read or gives no usable folder.
bool IniFilePath();

// Reads printer.ini afresh: the COM value into g_state.receiptPortName (at most 99 bytes, all zero
// when empty or missing) and the five integers. Without a usable path the file counts as missing:
// an empty port name and five times -1.
SerialSettings ReadSerialSettings();

}  // namespace tovira
