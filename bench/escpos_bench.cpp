// The open receipt driver's benchmarks, figures measured side by side in one run, printed as table
// rows "| what | figure | target |" on standard error. scripts/bench.sh runs it in a folder holding
// tovira.dll, the open POSDLL.dll (drivers/) and the no-op tsclib.dll, bpladll.dll and Log.dll, so
// that the figures are the facade's and the driver's alone.
//   escpos_bench wire    bytes on the wire for a plain receipt line
//   escpos_bench order   the sample order's receipt through tovira.dll + the open driver + loopback
//                        TCP, against bare send calls of the same bytes on a connection of its own
// The loopback printer is a thread of this program: it reads and throws away what it receives and
// answers the real-time status queries as a printer at rest does.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using Socket = SOCKET;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
using Socket = int;
#endif

#include "bench/bench_support.h"
#include "drivers/escpos/escpos_encoder.h"
#include "platform/platform.h"
#include "tovira.h"

namespace {

using tovira::bench::BesideMe;
using tovira::bench::Bind;
using tovira::bench::Fail;
using tovira::bench::Fixed;
using tovira::bench::Row;

using Clock = std::chrono::steady_clock;

void CloseSocket(Socket s) {
#ifdef _WIN32
  closesocket(s);
#else
  ::close(s);
#endif
}

// The sample order's receipt (demo/sampleorder.cpp), its texts as GBK bytes.
struct Line {
  std::string text;
  int widthTimes, heightTimes;
};

std::string ItemLine(const std::string& item, const std::string& price) {
  std::string line = item;
  if (line.size() + price.size() < 46) line.append(46 - line.size() - price.size(), ' ');
  return line + price;
}

const std::string kRule(46, '-');
const std::vector<Line> kLines = {
    {"\xcf\xca\xb9\xfb\xb2\xe8\xb7\xbb", 2, 2},
    {"\xb6\xa9\xb5\xa5 20250601-0042", 1, 1},
    {"\xca\xb1\xbc\xe4 2025-06-01 12:30", 1, 1},
    {kRule, 1, 1},
    {ItemLine("\xb2\xdd\xdd\xae\xb9\xfb\xb2\xe8 \xb4\xf3\xb1\xad", "18.00"), 1, 1},
    {"  \xc9\xd9\xb1\xf9 \xb0\xeb\xcc\xc7 \xbc\xd3\xd5\xe4\xd6\xe9", 1, 1},
    {ItemLine("\xc3\xa2\xb9\xfb\xb1\xf9\xc9\xb3 \xd6\xd0\xb1\xad", "16.00"), 1, 1},
    {"  \xc8\xa5\xb1\xf9 \xc8\xab\xcc\xc7", 1, 1},
    {kRule, 1, 1},
    {ItemLine("\xba\xcf\xbc\xc6", "34.00"), 1, 2},
};
const char* const kNumber = "20250601-0042";
const char* const kUrl = "https://example.com/o/20250601-0042";

// The bytes the open driver writes for one order, one string a write, once the printer's modes are
// known (the second order onwards): what the bare side sends.
std::vector<std::string> OrderWrites() {
  tovira::escpos::Encoder encoder;
  std::vector<std::string> writes;
  for (int order = 0; order < 2; ++order) {
    writes.clear();
    auto write = [&](auto&& compose) {
      std::string bytes;
      compose(bytes);
      writes.push_back(bytes);
    };
    for (const Line& line : kLines) {
      write([&](std::string& o) { encoder.Text(o, line.text, 10, line.widthTimes, line.heightTimes, 0, 0); });
      write([&](std::string& o) { encoder.FeedLine(o); });
    }
    write([&](std::string& o) { encoder.FeedLine(o); });
    write([&](std::string& o) { encoder.Barcode(o, std::string("{A") + kNumber, 40, 73, 2, 80, 0, 2); });
    write([&](std::string& o) { encoder.FeedLine(o); });
    write([&](std::string& o) { encoder.QrCode(o, kUrl, {4, 1}); });
    write([&](std::string& o) { encoder.FeedLine(o); });
    write([&](std::string& o) { encoder.FeedLine(o); });
  }
  return writes;
}

// A printer on 127.0.0.1: every connection read and thrown away, DLE EOT answered with 0x12.
class LoopbackPrinter {
 public:
  LoopbackPrinter() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 4) != 0) {
      Fail("cannot listen on 127.0.0.1");
    }
#ifdef _WIN32
    int length = sizeof address;
#else
    socklen_t length = sizeof address;
#endif
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackPrinter() {
    stop_ = true;
    thread_.join();
    CloseSocket(listener_);
  }
  uint16_t Port() const { return port_; }
  uint64_t Received() const { return received_; }

 private:
  void Serve() {
    std::vector<Socket> clients;
    while (!stop_) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(listener_, &readable);
      Socket highest = listener_;
      for (Socket c : clients) {
        FD_SET(c, &readable);
        highest = std::max(highest, c);
      }
      timeval wait{0, 50000};
      if (select(static_cast<int>(highest) + 1, &readable, nullptr, nullptr, &wait) <= 0) continue;
      if (FD_ISSET(listener_, &readable)) clients.push_back(accept(listener_, nullptr, nullptr));
      for (size_t i = 0; i < clients.size(); ++i) {
        if (!FD_ISSET(clients[i], &readable)) continue;
        char buffer[65536];
        int n = recv(clients[i], buffer, sizeof buffer, 0);
        if (n <= 0) {
          CloseSocket(clients[i]);
          clients.erase(clients.begin() + static_cast<long>(i--));
          continue;
        }
        received_ += static_cast<uint64_t>(n);
        std::string answers;
        for (int at = 0; at + 2 < n; ++at) {
          if (buffer[at] == 0x10 && buffer[at + 1] == 0x04) answers += '\x12';
        }
        if (!answers.empty()) send(clients[i], answers.data(), static_cast<int>(answers.size()), 0);
      }
    }
    for (Socket c : clients) CloseSocket(c);
  }

  Socket listener_;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> received_{0};
  std::thread thread_;
};

int BenchWire() {
  const std::string text = "Green tea x2            12.00";
  tovira::escpos::Encoder encoder;
  std::string first, plain, facade;
  encoder.Text(first, text, 0, 1, 1, 0, 0);
  encoder.FeedLine(first);
  encoder.Text(plain, text, 0, 1, 1, 0, 0);
  encoder.FeedLine(plain);
  encoder.Text(facade, text, 10, 1, 1, 0, 0);
  encoder.FeedLine(facade);
  Row("open driver: bytes on the wire for a plain receipt line at the line's start",
      std::to_string(plain.size()) + " (text " + std::to_string(text.size()) + " + " +
          std::to_string(plain.size() - text.size()) + ")",
      "text + 1");
  Row("open driver: the same line through tovira.dll (origin 10 dots on 80 mm paper: ESC $ 10 0)",
      std::to_string(facade.size()) + " (text " + std::to_string(text.size()) + " + " +
          std::to_string(facade.size() - text.size()) + ")",
      "text + 5");
  return 0;
}

int BenchOrder() {
#ifdef _WIN32
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
#endif
  LoopbackPrinter printer;
  const std::string address = "127.0.0.1:" + std::to_string(printer.Port());
  tovira::platform::ModuleHandle library = tovira::platform::OpenLibrary(BesideMe("tovira.dll").c_str());
  if (library == nullptr) Fail("tovira.dll does not load");
  decltype(&LoadAddress) loadAddress;
  decltype(&Initconfigini) initconfigini;
  decltype(&InItConfig) initConfig;
  decltype(&PrintDataLine) printDataLine;
  decltype(&PrintBarCode) printBarCode;
  decltype(&PrintQRCode) printQRCode;
  decltype(&FreeLine) freeLine;
  decltype(&Unloaddll) unloaddll;
  Bind(library, "LoadAddress", loadAddress);
  Bind(library, "Initconfigini", initconfigini);
  Bind(library, "InItConfig", initConfig);
  Bind(library, "PrintDataLine", printDataLine);
  Bind(library, "PrintBarCode", printBarCode);
  Bind(library, "PrintQRCode", printQRCode);
  Bind(library, "FreeLine", freeLine);
  Bind(library, "Unloaddll", unloaddll);
  if (loadAddress() != 1) Fail("LoadAddress failed");
  const std::string settings = "POS-80|0|80|All|LPT1|3|USB001|" + address +
                               "|Label|7|40|30|4|8|0|1|1|192.168.1.89:9100|4|";
  initconfigini(settings.c_str());
  if (initConfig() != 1) Fail("InItConfig failed: no loopback printer");

  auto order = [&] {
    bool printed = true;
    for (const Line& line : kLines) printed &= printDataLine(line.text.c_str(), 0, 0, line.widthTimes, line.heightTimes);
    freeLine();
    printed &= printBarCode(kNumber, 73, 40, 0, 2, 80, 2);
    printed &= printQRCode(kUrl, 0, 4, 1);
    freeLine();
    if (!printed) Fail("a line of the order was not printed");
  };

  // The bare side: a connection of its own, TCP_NODELAY as the driver's, one send a write.
  const std::vector<std::string> writes = OrderWrites();
  Socket bare = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(printer.Port());
  if (connect(bare, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) Fail("bare connect failed");
  int on = 1;
  setsockopt(bare, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  size_t orderBytes = 0;
  for (const std::string& w : writes) orderBytes += w.size();
  auto bareOrder = [&] {
    for (const std::string& w : writes) {
      if (send(bare, w.data(), static_cast<int>(w.size()), 0) != static_cast<int>(w.size())) Fail("bare send failed");
    }
  };

  order();  // the first order asks the printer's status and sends the opening
  const long orders = 2000;
  double driverBest = 1e30, bareBest = 1e30;
  for (int round = 0; round < 5; ++round) {
    Clock::time_point start = Clock::now();
    for (long i = 0; i < orders; ++i) order();
    driverBest = std::min(driverBest, std::chrono::duration<double>(Clock::now() - start).count());
    start = Clock::now();
    for (long i = 0; i < orders; ++i) bareOrder();
    bareBest = std::min(bareBest, std::chrono::duration<double>(Clock::now() - start).count());
  }
  unloaddll();
  CloseSocket(bare);
  Row("open driver: the sample order's receipt through tovira.dll + POSDLL.dll + loopback TCP / bare send calls "
      "of the same bytes (no-op Log.dll)",
      Fixed(driverBest / bareBest, 2) + " (" + Fixed(driverBest / orders * 1e6, 1) + " us / " +
          Fixed(bareBest / orders * 1e6, 1) + " us an order of " + std::to_string(writes.size()) + " writes, " +
          std::to_string(orderBytes) + " bytes)",
      "<= 1.5");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "wire") return BenchWire();
  if (what == "order") return BenchOrder();
  std::fprintf(stderr, "usage: escpos_bench wire|order\n");
  return 2;
}
