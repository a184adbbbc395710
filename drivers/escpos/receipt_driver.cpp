#include "drivers/escpos/receipt_driver.h"

#include <cstring>

#include "common/journal.h"
#include "drivers/escpos/qr_image.h"
#include "platform/platform.h"

namespace tovira::escpos {

using connection::Connection;
using connection::Kind;

int32_t ReceiptDriver::Open(const char* name, int32_t baudRate, int32_t dataBits, int32_t stopBits,
                            int32_t parity, int32_t connection) {
  Close();
  settings_ = ReadDriverSettings(settingsFolder_ + platform::kPathSeparator + "printer.ini");
  encoder_ = Encoder(settings_.encoder);
  connection::Target target;
  target.name = name != nullptr ? name : "";
  target.timeouts.connectMs = settings_.connectTimeoutMs;
  target.timeouts.writeMs = settings_.writeTimeoutMs;
  switch (connection) {
    case kConnectParallel: target.kind = Kind::Parallel; break;
    case kConnectUsb: target.kind = Kind::Usb; break;
    case kConnectQueue: target.kind = Kind::Queue; break;
    case kConnectNetwork: target.kind = Kind::Network; break;
    default:
      target.kind = Kind::Serial;
      target.line = {baudRate, dataBits, stopBits, parity, connection};
      break;
  }
  connection_ = Connection::Open(target, error_);
  return connection_ != nullptr ? 1 : -1;
}

int32_t ReceiptDriver::Close() {
  if (connection_ != nullptr) {
    connection_->EndDocument();
    connection_->Close();
  }
  connection_.reset();
  receiptStarted_ = false;
  explicitDocument_ = false;
  return kSuccess;
}

// Real-time status over a link that answers; the spooler's word for a queue. kSuccess when the
// printer may print (also when it does not answer), kNotReady when it says it cannot, kFailed
// when the link failed.
int32_t ReceiptDriver::CheckPrinterReady() {
  if (connection_->target().kind == Kind::Queue) {
    std::string problem = connection_->PrinterProblem();
    if (problem.empty()) return kSuccess;
    error_ = "printer \"" + connection_->target().name + "\" is " + problem;
    return kNotReady;
  }
  if (!connection_->CanQuery()) return kSuccess;
  uint8_t replies[3] = {};
  int32_t count = connection_->Query(Encoder::StatusQuery(), replies, sizeof replies);
  if (count < 0) {
    error_ = connection_->LastError();
    encoder_.Restart();
    return kFailed;
  }
  int32_t bits = DecodeRealTimeStatus(replies, count);
  // What the printer said goes to the journal, for host developers and tovira-check's print test.
  if (!StatusStopsPrinting(bits)) {
    journal::AppendJournal("POSDLL.dll: " + connection_->target().name +
                           (bits < 0 ? ": the printer does not answer its status; printing on"
                                     : ": the printer reports ready (status " + std::to_string(bits) + ")"));
    return kSuccess;
  }
  error_ = "the printer reports status " + std::to_string(bits) + " (1 offline, 2 cover open, 4 paper end)";
  return kNotReady;
}

template <typename Compose>
int32_t ReceiptDriver::Send(Call call, Compose compose) {
  if (connection_ == nullptr) {
    error_ = "no port is open";
    return kNoPort;
  }
  bool startsReceipt = call == Call::Printing && !receiptStarted_;
  switch (connection_->Prepare(!receiptStarted_)) {
    case Connection::Readiness::Failed: error_ = connection_->LastError(); return kFailed;
    case Connection::Readiness::Reopened: encoder_.Restart(); break;
    case Connection::Readiness::Ready: break;
  }
  if (startsReceipt) {
    if (int32_t ready = CheckPrinterReady(); ready != kSuccess) return ready;
  }
  // A new spool document is a new job: it begins with the printer's initialization.
  if (connection_->target().kind == Kind::Queue && !connection_->InDocument()) encoder_.Restart();
  bytes_.clear();
  compose(bytes_);
  if (!connection_->Write(bytes_)) {
    error_ = connection_->LastError();
    encoder_.Restart();
    return kFailed;
  }
  if (call == Call::Printing) receiptStarted_ = true;
  return kSuccess;
}

int32_t ReceiptDriver::Reset() {
  return Send(Call::Other, [&](std::string& out) { encoder_.Initialize(out); });
}

// Standard mode is the only mode: page mode (1) is not offered.
int32_t ReceiptDriver::SetMode(int32_t mode) { return mode == 0 ? kSuccess : kUnsupported; }

int32_t ReceiptDriver::SetMotionUnit(int32_t horizontal, int32_t vertical) {
  return encoder_.SetMotionUnit(horizontal, vertical) ? kSuccess : kRefused;
}

int32_t ReceiptDriver::SetLineSpacing(int32_t spacing) {
  return encoder_.SetLineSpacing(spacing) ? kSuccess : kRefused;
}

int32_t ReceiptDriver::SetRightSpacing(int32_t spacing) {
  return encoder_.SetRightSpacing(spacing) ? kSuccess : kRefused;
}

int32_t ReceiptDriver::SetAlignMode(int32_t mode) { return encoder_.SetAlign(mode) ? kSuccess : kRefused; }

int32_t ReceiptDriver::TextOut(const char* text, int32_t originX, int32_t widthTimes, int32_t heightTimes,
                               int32_t fontType, int32_t fontStyle) {
  if (text == nullptr) return kRefused;
  return Send(Call::Printing, [&](std::string& out) {
    encoder_.Text(out, text, originX, widthTimes, heightTimes, fontType, fontStyle);
  });
}

int32_t ReceiptDriver::FeedLine() {
  return Send(Call::Printing, [&](std::string& out) { encoder_.FeedLine(out); });
}

int32_t ReceiptDriver::SetBarcode(const char* data, int32_t originX, int32_t type, int32_t moduleWidth,
                                  int32_t height, int32_t hriFont, int32_t hriPosition) {
  size_t length = data != nullptr ? std::strlen(data) : 0;
  if (type < 65 || type > 73 || length == 0 || length > 255) {
    error_ = "barcode type " + std::to_string(type) + " with " + std::to_string(length) +
             " data bytes: GS k takes types 65 to 73 and 1 to 255 bytes";
    return kRefused;
  }
  return Send(Call::Printing, [&](std::string& out) {
    encoder_.Barcode(out, {data, length}, originX, type, moduleWidth, height, hriFont, hriPosition);
  });
}

int32_t ReceiptDriver::BarcodeQR(const char* text, int32_t moduleSize, int32_t level, int32_t version) {
  size_t length = text != nullptr ? std::strlen(text) : 0;
  RasterBits image;
  if (length == 0 || length > 7089 ||
      (settings_.qrImage && !QrRasterImage({text, length}, moduleSize, level, version, image))) {
    error_ = "a QR code cannot hold " + std::to_string(length) + " bytes";
    return kRefused;
  }
  return Send(Call::Printing, [&](std::string& out) {
    if (settings_.qrImage) {
      encoder_.RasterImage(out, image.bits, image.widthBytes, image.rows);
    } else {
      encoder_.QrCode(out, {text, length}, QrParameters{moduleSize, level});
    }
  });
}

// The mode argument is not looked at: partial or full is the Cut setting. A cut with nothing
// printed since the last one sends nothing (as the simulated printer cuts no empty paper).
int32_t ReceiptDriver::CutPaper(int32_t, int32_t distance) {
  if (connection_ == nullptr) return kNoPort;
  if (!receiptStarted_) return kSuccess;
  int32_t result = Send(Call::Other, [&](std::string& out) { encoder_.Cut(out, distance); });
  if (result != kSuccess) return result;
  receiptStarted_ = false;
  if (!explicitDocument_ && !connection_->EndDocument()) {
    error_ = connection_->LastError();
    return kFailed;
  }
  return kSuccess;
}

int32_t ReceiptDriver::KickOutDrawer() {
  return Send(Call::Other, [&](std::string& out) { encoder_.KickDrawer(out); });
}

// A Windows queue's spool document runs from StartDoc to EndDoc; it is opened by the first bytes,
// so a StartDoc and EndDoc with nothing between make no empty job.
int32_t ReceiptDriver::StartDoc() {
  if (connection_ == nullptr) return kNoPort;
  if (connection_->target().kind != Kind::Queue) return kSuccess;
  if (!connection_->EndDocument()) {
    error_ = connection_->LastError();
    return kFailed;
  }
  explicitDocument_ = true;
  std::string problem = connection_->PrinterProblem();
  if (problem.empty()) return kSuccess;
  error_ = "printer \"" + connection_->target().name + "\" is " + problem;
  return kNotReady;
}

int32_t ReceiptDriver::EndDoc() {
  if (connection_ == nullptr) return kNoPort;
  explicitDocument_ = false;
  if (connection_->EndDocument()) return kSuccess;
  error_ = connection_->LastError();
  return kFailed;
}

int32_t ReceiptDriver::Query(std::string_view request, uint8_t* reply, size_t size) {
  if (connection_ == nullptr || !connection_->CanQuery()) return -1;
  if (connection_->Prepare(!receiptStarted_) == Connection::Readiness::Reopened) encoder_.Restart();
  int32_t count = connection_->Query(request, reply, size);
  if (count < 0) encoder_.Restart();
  return count;
}

int32_t ReceiptDriver::RealTimeStatus() {
  uint8_t replies[3] = {};
  int32_t count = Query(Encoder::StatusQuery(), replies, sizeof replies);
  return count < 0 ? -1 : DecodeRealTimeStatus(replies, count);
}

int32_t ReceiptDriver::PaperStatus() {
  uint8_t reply = 0;
  int32_t count = Query(Encoder::PaperSensorQuery(), &reply, 1);
  return count < 0 ? -1 : DecodePaperSensorStatus(&reply, count);
}

}  // namespace tovira::escpos
