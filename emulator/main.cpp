// tovira-printer: a receipt printer (ESC/POS) and a label printer (TSPL) on loopback TCP ports or
// serial devices, drawing what they receive through render/ as the simulated printers draw the
// makers' library calls. For host developers and for the tests; emulator/README.md and the
// package's simulator README say how to use it.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "emulator/escpos_decoder.h"
#include "emulator/link.h"
#include "emulator/printers.h"
#include "platform/platform.h"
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
std::atomic<int64_t> warnings{0};
void Warn(const std::string& text) {
  ++warnings;
  std::fprintf(stderr, "tovira-printer: warning: %s\n", text.c_str());
  std::fflush(stderr);
}

// One printer language on one link: a listener and its current connection, or a serial device.
// The link thread owns these; the drawing thread only reads the language.
struct Channel {
  const char* language = "";
  Socket listener = kNoSocket;
  Socket client = kNoSocket;
  std::unique_ptr<SerialDevice> serial;
  std::unique_ptr<EscPosRealTime> realTime;  // the receipt side's DLE EOT, answered on arrival
  uint64_t connection = 0;  // counts the connections, so a late answer never reaches the next one
  int64_t connectedAtMs = 0;
  int64_t readOnConnection = 0;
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

// What the link thread hands the drawing thread: bytes read on a channel, or the end of a
// connection.
struct LinkEvent {
  size_t channel = 0;
  bool ended = false;
  std::string bytes;
};

// The printer's receive buffer between the two threads: the link thread reads whatever arrives
// (so a status request is answered at once and a host that closes early loses nothing it sent)
// while the drawing thread draws at its own pace; past kMaxBuffered bytes the link thread stops
// reading, as a printer whose buffer is full.
class ReceiveBuffer {
 public:
  static constexpr size_t kMaxBuffered = 64u * 1024 * 1024;

  void Push(LinkEvent event) {
    std::lock_guard<std::mutex> lock(mutex_);
    buffered_ += event.bytes.size();
    events_.push_back(std::move(event));
    ready_.notify_one();
  }
  bool Full() {
    std::lock_guard<std::mutex> lock(mutex_);
    return buffered_ >= kMaxBuffered;
  }
  // The next event, waiting at most timeoutMs; false when none came.
  bool Pop(LinkEvent& event, int32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!ready_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !events_.empty(); })) {
      return false;
    }
    event = std::move(events_.front());
    events_.pop_front();
    buffered_ -= event.bytes.size();
    return true;
  }
  // Answers the drawing thread's decoders give, sent by the link thread on the connection they
  // belong to.
  void Answer(size_t channel, std::string bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back({channel, std::move(bytes)});
  }
  std::vector<std::pair<size_t, std::string>> TakeAnswers() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(answers_, {});
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<LinkEvent> events_;
  size_t buffered_ = 0;
  std::vector<std::pair<size_t, std::string>> answers_;
};

void SendAnswer(Channel& channel, std::string_view bytes) {
  bool sent = channel.serial ? channel.serial->Write(bytes, 1000)
                             : channel.client != kNoSocket && SendAll(channel.client, bytes, 1000);
  // The host may have gone already: said, but no fault of the data.
  if (!sent) std::fprintf(stderr, "tovira-printer: %s: a status answer could not be sent\n", channel.language);
}

// The link thread: accepts connections, reads what arrives (as --stall, --rate and --close-after
// say), answers real-time requests at once, and hands the bytes to the drawing thread, until stop.
void ServeLinks(Channel (&channels)[2], const Options& options, ReceiveBuffer& buffer, std::atomic<bool>& stop) {
  bool closedOnce = false;
  std::vector<char> piece(64 * 1024);
  while (!stop) {
    std::vector<Socket> waitOn;
    bool poll = false;
    bool full = buffer.Full();
    for (Channel& channel : channels) {
      if (channel.serial) poll = true;
      if (channel.listener != kNoSocket && channel.client == kNoSocket) waitOn.push_back(channel.listener);
      if (channel.client != kNoSocket && !options.stall && !full) {
        if (options.rate > 0) {
          poll = true;  // read as the rate allows, below
        } else {
          waitOn.push_back(channel.client);
        }
      }
    }
    WaitReadable(waitOn, poll || full ? 10 : 50);
    for (auto& [index, bytes] : buffer.TakeAnswers()) SendAnswer(channels[index], bytes);

    for (size_t index = 0; index < 2; ++index) {
      Channel& channel = channels[index];
      if (channel.listener != kNoSocket && channel.client == kNoSocket) {
        channel.client = Accept(channel.listener);
        if (channel.client != kNoSocket) {
          ++channel.connection;
          channel.connectedAtMs = platform::MonotonicMilliseconds();
          channel.readOnConnection = 0;
        }
      }
      if (options.stall || full || (channel.client == kNoSocket && !channel.serial)) continue;
      size_t allowed = piece.size();
      if (options.rate > 0) {
        int64_t due = (platform::MonotonicMilliseconds() - channel.connectedAtMs) * options.rate / 1000 - channel.readOnConnection;
        if (due <= 0) continue;
        allowed = std::min<size_t>(allowed, static_cast<size_t>(due));
      }
      bool closing = false;
      if (options.closeAfter >= 0 && !closedOnce && !channel.serial) {
        int64_t left = options.closeAfter - channel.readOnConnection;
        allowed = std::min<size_t>(allowed, static_cast<size_t>(std::max<int64_t>(left, 0)));
        closing = left <= 0;
      }
      int64_t got = closing ? 0 : channel.serial ? channel.serial->Read(piece.data(), allowed)
                                                  : Receive(channel.client, piece.data(), allowed);
      if (got > 0) {
        std::string_view bytes(piece.data(), static_cast<size_t>(got));
        channel.readOnConnection += got;
        if (channel.realTime) {
          std::string answers = channel.realTime->Answers(bytes);
          if (!answers.empty()) SendAnswer(channel, answers);
        }
        buffer.Push({index, false, std::string(bytes)});
        if (options.closeAfter >= 0 && !closedOnce && !channel.serial && channel.readOnConnection >= options.closeAfter) {
          closing = true;
        }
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
        CloseSocket(channel.client);
        channel.client = kNoSocket;
        buffer.Push({index, true, {}});
      }
    }
  }
}

int Run(const Options& options) {
  std::string error;
  if (!StartNetworking(error)) {
    std::fprintf(stderr, "tovira-printer: %s\n", error.c_str());
    return 3;
  }
  CatchStopRequests();
  if (!options.font.empty()) render::UseFontFile(options.font);

  Channel channels[2];
  channels[0].language = "escpos";
  channels[0].realTime = std::make_unique<EscPosRealTime>(options.receiptFault);
  channels[1].language = "tspl";
  if (!OpenLink(channels[0], options.escposAddress, options.escposSerial, options.baud) ||
      !OpenLink(channels[1], options.tsplAddress, options.tsplSerial, options.baud)) {
    return 3;
  }
  std::fflush(stdout);

  // The drawing thread's printers: decoders over render/'s paper.
  ReceiveBuffer buffer;
  EmulatedReceiptPrinter receipts(options.out, options.paperDots);
  EmulatedLabelPrinter labels(options.out, render::LabelSizeMm{});
  EscPosDecoder escpos(receipts, options.receiptFault, Warn,
                       [&](std::string_view b) { buffer.Answer(0, std::string(b)); }, false);
  TsplDecoder tspl(labels, options.labelFault, Warn, [&](std::string_view b) { buffer.Answer(1, std::string(b)); });

  int64_t startMs = platform::MonotonicMilliseconds();
  for (Channel& channel : channels) channel.connectedAtMs = startMs;  // a serial link's --rate counts from here
  std::atomic<bool> stop{false};
  std::thread links([&] { ServeLinks(channels, options, buffer, stop); });

  int64_t jobs = 0;
  bool receiptBehind = false;  // bytes drawn on the receipt since its picture was written
  int64_t lastDataMs = startMs;
  while (!StopRequested()) {
    if (options.timeoutSeconds > 0 && platform::MonotonicMilliseconds() - startMs >= options.timeoutSeconds * 1000) break;
    if (options.exitAfterJobs > 0 && jobs >= options.exitAfterJobs) break;
    LinkEvent event;
    if (!buffer.Pop(event, 50)) {
      if (receiptBehind && platform::MonotonicMilliseconds() - lastDataMs >= 1000) {
        // A second without data: the receipt's picture so far is written.
        receipts.Flush();
        receiptBehind = false;
      }
      continue;
    }
    lastDataMs = platform::MonotonicMilliseconds();
    if (event.channel == 0) {
      if (event.ended) {
        escpos.EndOfStream();
        receipts.Flush();
        receiptBehind = false;
      } else {
        escpos.Feed(event.bytes);
        receiptBehind = true;
      }
    } else if (event.ended) {
      tspl.EndOfStream();
    } else {
      tspl.Feed(event.bytes);
    }
    if (event.ended) ++jobs;
  }
  stop = true;
  links.join();
  // What was received and not drawn yet is drawn; a serial link's stream ends here.
  LinkEvent event;
  while (buffer.Pop(event, 0)) {
    if (event.ended) continue;
    if (event.channel == 0) escpos.Feed(event.bytes); else tspl.Feed(event.bytes);
  }
  escpos.EndOfStream();
  tspl.EndOfStream();
  receipts.Flush();
  for (Channel& channel : channels) {
    CloseSocket(channel.client);
    CloseSocket(channel.listener);
  }
  return options.strict && warnings > 0 ? 1 : 0;
}

}  // namespace
}  // namespace tovira::emulator

int main(int argc, char** argv) {
  tovira::emulator::Options options;
  if (!tovira::emulator::ParseOptions(argc, argv, options)) return 2;
  return tovira::emulator::Run(options);
}
