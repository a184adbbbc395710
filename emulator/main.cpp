// tovira-printer: a receipt printer (ESC/POS) and a label printer (TSPL) on loopback TCP ports or
// serial devices, drawing what they receive through render/ as the simulated printers draw the
// makers' library calls. For host developers and for the tests; emulator/README.md and the
// package's simulator README say how to use it.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "emulator/escpos_decoder.h"
#include "emulator/link.h"
#include "emulator/printers.h"
#include "emulator/tspl_decoder.h"
#include "render/label_picture.h"
#include "render/receipt_picture.h"

namespace tovira::emulator {
namespace {

constexpr const char* kUsage =
    "usage: tovira-printer [options]\n"
    "  --escpos HOST:PORT     ESC/POS receipts on this TCP address (default 127.0.0.1:9100; port 0:\n"
    "                         any free port), or \"off\"\n"
    "  --tspl HOST:PORT       TSPL labels on this TCP address (default 127.0.0.1:9101), or \"off\"\n"
    "  --escpos-serial DEV    read ESC/POS from a serial device instead (COMn, /dev/ttyS0, a pty)\n"
    "  --tspl-serial DEV      read TSPL from a serial device instead\n"
    "  --baud N               the serial devices' baud rate (default 9600)\n"
    "  --out FOLDER           where receipt-<n>.png/.txt, label-<n>.png and print-order.txt go\n"
    "                         (default: the current folder)\n"
    "  --paper 58|80          receipt paper width in mm (default 80)\n"
    "  --font FILE            a TrueType file for every character (default: the system's)\n"
    "  --state STATE          a fault: paper-end, cover-open, offline (receipts); head-open,\n"
    "                         paper-out, ribbon-out, paused (labels); answered to status\n"
    "                         requests, and nothing is printed in it\n"
    "  --close-after BYTES    closes the first TCP connection after reading BYTES bytes\n"
    "  --stall                accepts connections and never reads from them\n"
    "  --rate BYTES_PER_S     reads at most this many bytes a second (a slow printer)\n"
    "  --strict               exits with 1 if anything could not be accounted for\n"
    "  --exit-after-jobs N    exits after N connections have ended\n"
    "  --timeout SECONDS      exits after this many seconds in any case\n";

struct Options {
  std::string escposAddress = "127.0.0.1:9100";
  std::string tsplAddress = "127.0.0.1:9101";
  std::string escposSerial;
  std::string tsplSerial;
  int32_t baud = 9600;
  std::string out = ".";
  int32_t paperDots = render::kReceipt80mmDots;
  std::string font;
  ReceiptFault receiptFault = ReceiptFault::kNone;
  LabelFault labelFault = LabelFault::kNone;
  int64_t closeAfter = -1;
  bool stall = false;
  int64_t rate = 0;
  bool strict = false;
  int64_t exitAfterJobs = 0;
  int64_t timeoutSeconds = 0;
};

bool ReadNumber(const char* text, int64_t low, int64_t high, int64_t& out) {
  char* end = nullptr;
  long long value = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return false;
  out = value;
  return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    if (name == "--stall") { options.stall = true; continue; }
    if (name == "--strict") { options.strict = true; continue; }
    if (name == "--help") { std::fputs(kUsage, stdout); std::exit(0); }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "tovira-printer: %s needs a value\n", name.c_str());
      return false;
    }
    const char* value = argv[++i];
    int64_t number = 0;
    bool ok = true;
    if (name == "--escpos") {
      options.escposAddress = value;
    } else if (name == "--tspl") {
      options.tsplAddress = value;
    } else if (name == "--escpos-serial") {
      options.escposSerial = value;
    } else if (name == "--tspl-serial") {
      options.tsplSerial = value;
    } else if (name == "--baud") {
      ok = ReadNumber(value, 50, 4000000, number);
      options.baud = static_cast<int32_t>(number);
    } else if (name == "--out") {
      options.out = value;
    } else if (name == "--paper") {
      std::string paper = value;
      ok = paper == "58" || paper == "80";
      options.paperDots = paper == "58" ? render::kReceipt58mmDots : render::kReceipt80mmDots;
    } else if (name == "--font") {
      options.font = value;
    } else if (name == "--state") {
      std::string state = value;
      if (state == "paper-end") options.receiptFault = ReceiptFault::kPaperEnd;
      else if (state == "cover-open") options.receiptFault = ReceiptFault::kCoverOpen;
      else if (state == "offline") options.receiptFault = ReceiptFault::kOffline;
      else if (state == "head-open") options.labelFault = LabelFault::kHeadOpen;
      else if (state == "paper-out") options.labelFault = LabelFault::kPaperOut;
      else if (state == "ribbon-out") options.labelFault = LabelFault::kRibbonOut;
      else if (state == "paused") options.labelFault = LabelFault::kPaused;
      else ok = false;
    } else if (name == "--close-after") {
      ok = ReadNumber(value, 0, INT64_MAX, options.closeAfter);
    } else if (name == "--rate") {
      ok = ReadNumber(value, 1, INT64_MAX / 1000, options.rate);
    } else if (name == "--exit-after-jobs") {
      ok = ReadNumber(value, 1, INT64_MAX, options.exitAfterJobs);
    } else if (name == "--timeout") {
      ok = ReadNumber(value, 1, 1000000, options.timeoutSeconds);
    } else {
      std::fprintf(stderr, "tovira-printer: unknown option %s\n%s", name.c_str(), kUsage);
      return false;
    }
    if (!ok) {
      std::fprintf(stderr, "tovira-printer: bad value for %s: %s\n", name.c_str(), value);
      return false;
    }
  }
  return true;
}

// The process's tally of warnings; every warning is one line on standard error.
int64_t warnings = 0;
void Warn(const std::string& text) {
  ++warnings;
  std::fprintf(stderr, "tovira-printer: warning: %s\n", text.c_str());
  std::fflush(stderr);
}

// One printer language on one link: a listener and its current connection, or a serial device.
struct Channel {
  const char* language = "";
  Socket listener = kNoSocket;
  Socket client = kNoSocket;
  std::unique_ptr<SerialDevice> serial;
  std::unique_ptr<EscPosDecoder> escpos;
  std::unique_ptr<TsplDecoder> tspl;
  int64_t connectedAtMs = 0;
  int64_t readOnConnection = 0;
  bool fedSinceFlush = false;
  int64_t lastDataMs = 0;

  void Feed(std::string_view bytes) {
    if (escpos) escpos->Feed(bytes);
    if (tspl) tspl->Feed(bytes);
  }
  void End() {
    if (escpos) escpos->EndOfStream();
    if (tspl) tspl->EndOfStream();
  }
  void Answer(std::string_view bytes) {
    bool sent = serial ? serial->Write(bytes, 1000) : client != kNoSocket && SendAll(client, bytes, 1000);
    // The host may have gone already: said, but no fault of the data.
    if (!sent) std::fprintf(stderr, "tovira-printer: %s: a status answer could not be sent\n", language);
  }
};

// Opens a channel's link: the serial device when one is named, else the TCP address ("off": none).
// False when it was asked for and cannot be opened.
bool OpenLink(Channel& channel, const std::string& address, const std::string& serial, int32_t baud) {
  std::string error;
  if (!serial.empty()) {
    channel.serial = std::make_unique<SerialDevice>();
    if (!channel.serial->Open(serial, baud, error)) {
      std::fprintf(stderr, "tovira-printer: %s: %s\n", channel.language, error.c_str());
      return false;
    }
    std::printf("%s reading %s\n", channel.language, serial.c_str());
    return true;
  }
  if (address == "off") return true;
  size_t colon = address.rfind(':');
  int64_t port = 0;
  if (colon == std::string::npos || !ReadNumber(address.c_str() + colon + 1, 0, 65535, port)) {
    std::fprintf(stderr, "tovira-printer: %s: not HOST:PORT: %s\n", channel.language, address.c_str());
    return false;
  }
  std::string host = address.substr(0, colon);
  uint16_t bound = 0;
  channel.listener = Listen(host, static_cast<uint16_t>(port), bound, error);
  if (channel.listener == kNoSocket) {
    std::fprintf(stderr, "tovira-printer: %s: cannot listen on %s: %s\n", channel.language, address.c_str(),
                 error.c_str());
    return false;
  }
  std::printf("%s listening on %s:%u\n", channel.language, host.c_str(), static_cast<unsigned>(bound));
  return true;
}

int Run(const Options& options) {
  std::string error;
  if (!StartNetworking(error)) {
    std::fprintf(stderr, "tovira-printer: %s\n", error.c_str());
    return 3;
  }
  CatchStopRequests();
  if (!options.font.empty()) render::UseFontFile(options.font);

  EmulatedReceiptPrinter receipts(options.out, options.paperDots);
  EmulatedLabelPrinter labels(options.out, render::LabelSizeMm{});
  Channel channels[2];
  channels[0].language = "escpos";
  channels[1].language = "tspl";
  Channel& receiptChannel = channels[0];
  Channel& labelChannel = channels[1];
  receiptChannel.escpos = std::make_unique<EscPosDecoder>(receipts, options.receiptFault, Warn,
                                                          [&](std::string_view b) { receiptChannel.Answer(b); });
  labelChannel.tspl = std::make_unique<TsplDecoder>(labels, options.labelFault, Warn,
                                                     [&](std::string_view b) { labelChannel.Answer(b); });
  if (!OpenLink(receiptChannel, options.escposAddress, options.escposSerial, options.baud) ||
      !OpenLink(labelChannel, options.tsplAddress, options.tsplSerial, options.baud)) {
    return 3;
  }
  std::fflush(stdout);

  int64_t startMs = NowMs();
  for (Channel& channel : channels) channel.connectedAtMs = startMs;  // a serial link's --rate counts from here
  int64_t jobs = 0;
  bool closedOnce = false;
  std::vector<char> buffer(64 * 1024);
  while (!StopRequested()) {
    if (options.timeoutSeconds > 0 && NowMs() - startMs >= options.timeoutSeconds * 1000) break;
    if (options.exitAfterJobs > 0 && jobs >= options.exitAfterJobs) break;
    std::vector<Socket> waitOn;
    bool poll = false;
    for (Channel& channel : channels) {
      if (channel.serial) poll = true;
      if (channel.listener != kNoSocket && channel.client == kNoSocket) waitOn.push_back(channel.listener);
      if (channel.client != kNoSocket && !options.stall) {
        if (options.rate > 0) {
          poll = true;  // read as the rate allows, below
        } else {
          waitOn.push_back(channel.client);
        }
      }
    }
    WaitReadable(waitOn, poll ? 10 : 100);

    for (Channel& channel : channels) {
      if (channel.listener != kNoSocket && channel.client == kNoSocket) {
        channel.client = Accept(channel.listener);
        if (channel.client != kNoSocket) {
          channel.connectedAtMs = NowMs();
          channel.readOnConnection = 0;
        }
      }
      if (options.stall || (channel.client == kNoSocket && !channel.serial)) continue;
      size_t allowed = buffer.size();
      if (options.rate > 0) {
        int64_t due = (NowMs() - channel.connectedAtMs) * options.rate / 1000 - channel.readOnConnection;
        if (due <= 0) continue;
        allowed = std::min<size_t>(allowed, static_cast<size_t>(due));
      }
      bool closing = false;
      if (options.closeAfter >= 0 && !closedOnce && !channel.serial) {
        int64_t left = options.closeAfter - channel.readOnConnection;
        allowed = std::min<size_t>(allowed, static_cast<size_t>(std::max<int64_t>(left, 0)));
        closing = left <= 0;
      }
      int64_t got = closing ? 0 : channel.serial ? channel.serial->Read(buffer.data(), allowed)
                                                  : Receive(channel.client, buffer.data(), allowed);
      if (got > 0) {
        channel.fedSinceFlush = true;
        channel.readOnConnection += got;
        channel.Feed(std::string_view(buffer.data(), static_cast<size_t>(got)));
        if (options.closeAfter >= 0 && !closedOnce && !channel.serial && channel.readOnConnection >= options.closeAfter) {
          closing = true;
        }
      }
      if (got > 0) channel.lastDataMs = NowMs();
      if (got <= 0 && channel.fedSinceFlush && channel.escpos && NowMs() - channel.lastDataMs >= 1000) {
        // A second without data: the receipt's picture so far is written.
        receipts.Flush();
        channel.fedSinceFlush = false;
      }
      if (channel.serial) {
        if (got < 0) {
          Warn(std::string(channel.language) + ": the serial device failed");
          channel.serial.reset();
        }
        continue;
      }
      if (got == 0 || closing) {
        if (closing) {
          closedOnce = true;
          std::printf("%s: closing the connection after %lld bytes\n", channel.language,
                      static_cast<long long>(channel.readOnConnection));
          std::fflush(stdout);
        }
        channel.End();
        if (channel.escpos) receipts.Flush();
        channel.fedSinceFlush = false;
        CloseSocket(channel.client);
        channel.client = kNoSocket;
        ++jobs;
      }
    }
  }
  for (Channel& channel : channels) {
    if (channel.client != kNoSocket || channel.serial) channel.End();
    CloseSocket(channel.client);
    CloseSocket(channel.listener);
  }
  receipts.Flush();
  return options.strict && warnings > 0 ? 1 : 0;
}

}  // namespace
}  // namespace tovira::emulator

int main(int argc, char** argv) {
  tovira::emulator::Options options;
  if (!tovira::emulator::ParseOptions(argc, argv, options)) return 2;
  return tovira::emulator::Run(options);
}
