#include "drivers/tspl/tsc_driver.h"

#include "common/journal.h"
#include "drivers/tspl/tspl_encoder.h"

namespace tovira::tspl {
namespace {

bool StartsWithCaseless(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool IsIpv4Literal(std::string_view host) {
  int parts = 0;
  while (true) {
    size_t dot = host.find('.');
    std::string_view part = host.substr(0, dot);
    if (!AllDigits(part) || part.size() > 3 || std::stoi(std::string(part)) > 255) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
  }
  return parts == 4;
}

}  // namespace

std::optional<connection::Target> TargetOfPrinterName(std::string_view name) {
  connection::Target target;
  target.name = std::string(name);
  if (StartsWithCaseless(name, "COM")) {
    std::string_view rest = name.substr(3);
    size_t comma = rest.find(',');
    std::string_view number = rest.substr(0, comma);
    if (AllDigits(number) && number.size() <= 3) {
      target.kind = connection::Kind::Serial;
      target.name = "COM" + std::string(number);
      if (comma != std::string_view::npos) {
        std::string_view baud = rest.substr(comma + 1);
        if (!AllDigits(baud) || baud.size() > 6) return std::nullopt;
        int32_t rate = std::stoi(std::string(baud));
        if (rate < 1200 || rate > 921600) return std::nullopt;
        target.line.baudRate = rate;
      }
      return target;
    }
  }
  std::string host;
  uint16_t port = 0;
  bool blank = name.find(' ') != std::string_view::npos;
  if (!blank && connection::ParseNetworkAddress(name, host, port)) {
    bool portGiven = name.front() == '[' ? name.find("]:") != std::string_view::npos
                                         : name.find(':') != std::string_view::npos;
    if (portGiven || IsIpv4Literal(host) || host == "localhost" || name.front() == '[') {
      target.kind = connection::Kind::Network;
      return target;
    }
  }
  target.kind = connection::Kind::Queue;
  return target;
}

void TscDriver::Note(const std::string& what) { journal::AppendJournal("tsclib.dll: " + what); }

int32_t TscDriver::OpenPort(std::string_view name) {
  ClosePort();
  lastStatus_.reset();
  std::optional<connection::Target> target = TargetOfPrinterName(name);
  if (!target) {
    Note("openport " + journal::FormatArgument(std::string(name).c_str()) + ": not a printer name");
    return 0;
  }
  return OpenTarget(std::move(*target));
}

int32_t TscDriver::OpenTarget(connection::Target target) {
  ClosePort();
  lastStatus_.reset();
  if (timeouts_) target.timeouts = *timeouts_;
  std::string error;
  connection_ = connection::Connection::Open(target, error);
  if (connection_ == nullptr) {
    Note("openport " + journal::FormatArgument(target.name.c_str()) + ": " + error);
    return 0;
  }
  std::string problem;
  if (connection_->CanQuery()) {
    uint8_t status = 0;
    int32_t got = connection_->Query(EncodeStatusQuery(), &status, 1);
    if (got < 0) {
      problem = "the status query did not reach the printer: " + connection_->LastError();
    } else if (got == 1) {
      lastStatus_ = status;
      if (!StatusAllowsPrinting(status)) problem = "the printer reports " + DescribeStatus(status);
    }
    // No answer: a printer or link that does not answer status queries; it is taken as ready.
    if (got == 0) Note("openport " + journal::FormatArgument(target.name.c_str()) + ": no answer to the status query; taken as ready");
  } else {
    problem = connection_->PrinterProblem();
  }
  if (!problem.empty()) {
    Note("openport " + journal::FormatArgument(target.name.c_str()) + ": " + problem);
    connection_->Close();
    connection_.reset();
    return 0;
  }
  if (lastStatus_) {
    Note("openport " + journal::FormatArgument(target.name.c_str()) + ": the printer reports " + DescribeStatus(*lastStatus_));
  }
  torn_ = false;
  return 1;
}

int32_t TscDriver::ClosePort() {
  if (connection_ == nullptr) return 0;
  bool delivered = !torn_ && connection_->EndDocument();
  if (!delivered && !torn_) Note("closeport: " + connection_->LastError());
  connection_->Close();
  connection_.reset();
  torn_ = false;
  return delivered ? 1 : 0;
}

int32_t TscDriver::Send(std::string_view bytes) {
  if (connection_ == nullptr || torn_ || bytes.empty()) return 0;
  if (connection_->Prepare(false) != connection::Connection::Readiness::Ready ||
      !connection_->Write(bytes)) {
    torn_ = true;
    Note("the label is torn: " + connection_->LastError());
    return 0;
  }
  return 1;
}

}  // namespace tovira::tspl
