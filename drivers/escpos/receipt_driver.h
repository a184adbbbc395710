// The open receipt driver: what each POSDLL.dll entry does, over the connection layer, with the
// ESC/POS encoder. posdll.cpp exports it under the entries' names.
//
// Results (the receipt library's convention: 1001 is success):
//   1001  done: every byte of the call reached the connection (or the spooler)
//   1002  kFailed: the link failed or timed out (what part of the bytes went is unknown); the
//         link is closed, and the next call opens a fresh one
//   1003  kNotReady: the printer reports offline, cover open or paper end; nothing was sent
//   1004  kNoPort: no port is open
//   1005  kRefused: an argument the command cannot carry (a barcode type, data too long or empty,
//         a mode out of range); nothing was sent
//   1006  kUnsupported: an entry the open driver does not implement; it does nothing
// POS_Open returns 1 for an opened port and -1 otherwise; the status entries return status bits
// (escpos_encoder.h, StatusBit) or -1 when there is no answer.
//
// Over network and serial links the first line of each receipt (after the opening, or a cut) asks
// the printer's real-time status first (DLE EOT 1, 2, 4; the receive buffer emptied first, 1 s at
// most): offline, cover open or paper end fail that call with nothing sent. A printer that does
// not answer at all is printed to (many printers have no back channel). Over a Windows queue the
// spooler's state of the printer stands in for it. What the printer answered is a line of the
// journal: "POSDLL.dll: <address>: the printer reports ready (status <bits>)" or "... does not
// answer its status; printing on".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "drivers/connection/connection.h"
#include "drivers/escpos/escpos_encoder.h"
#include "drivers/escpos/escpos_settings.h"

namespace tovira::escpos {

inline constexpr int32_t kSuccess = 1001;
inline constexpr int32_t kFailed = 1002;
inline constexpr int32_t kNotReady = 1003;
inline constexpr int32_t kNoPort = 1004;
inline constexpr int32_t kRefused = 1005;
inline constexpr int32_t kUnsupported = 1006;

// POS_Open's connection codes; any other value opens a serial port with it as the flow control.
inline constexpr int32_t kConnectParallel = 18;
inline constexpr int32_t kConnectUsb = 19;
inline constexpr int32_t kConnectQueue = 20;
inline constexpr int32_t kConnectNetwork = 21;

class ReceiptDriver {
 public:
  // settingsFolder holds the printer.ini whose [ESCPOS] section is read at every Open.
  explicit ReceiptDriver(std::string settingsFolder) : settingsFolder_(std::move(settingsFolder)) {}

  int32_t Open(const char* name, int32_t baudRate, int32_t dataBits, int32_t stopBits, int32_t parity,
               int32_t connection);
  int32_t Close();
  int32_t Reset();
  int32_t SetMode(int32_t mode);
  int32_t SetMotionUnit(int32_t horizontal, int32_t vertical);
  int32_t SetLineSpacing(int32_t spacing);
  int32_t SetRightSpacing(int32_t spacing);
  int32_t SetAlignMode(int32_t mode);
  int32_t TextOut(const char* text, int32_t originX, int32_t widthTimes, int32_t heightTimes, int32_t fontType,
                  int32_t fontStyle);
  int32_t FeedLine();
  int32_t SetBarcode(const char* data, int32_t originX, int32_t type, int32_t moduleWidth, int32_t height,
                     int32_t hriFont, int32_t hriPosition);
  int32_t BarcodeQR(const char* text, int32_t moduleSize, int32_t level, int32_t version);
  int32_t CutPaper(int32_t mode, int32_t distance);
  int32_t KickOutDrawer();
  int32_t StartDoc();
  int32_t EndDoc();
  // DLE EOT 1, 2, 4: the status bits, or -1.
  int32_t RealTimeStatus();
  // GS r 1: the paper sensor's bits once the data sent before has been processed, or -1.
  int32_t PaperStatus();

  const DriverSettings& settings() const { return settings_; }
  // The writes made on the open port so far (a status query is one).
  uint64_t Writes() const { return connection_ != nullptr ? connection_->Writes() : 0; }
  // The reason of the last failure, for the journal.
  const std::string& LastError() const { return error_; }

 private:
  enum class Call { Printing, Other };
  // Sends what compose appends: the link made ready (a broken link re-opened once at the start of
  // a receipt), the printer's status asked at the first line of a receipt, the bytes written in
  // one write.
  template <typename Compose>
  int32_t Send(Call call, Compose compose);
  int32_t Query(std::string_view request, uint8_t* reply, size_t size);
  int32_t CheckPrinterReady();

  std::string settingsFolder_;
  DriverSettings settings_;
  std::unique_ptr<connection::Connection> connection_;
  Encoder encoder_;
  bool receiptStarted_ = false;  // something was printed since the opening or the last cut
  bool explicitDocument_ = false;  // between StartDoc and EndDoc
  std::string bytes_;  // the call's bytes, kept to reuse the buffer
  std::string error_;
};

}  // namespace tovira::escpos
