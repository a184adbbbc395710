// The open tsclib.dll over a serial line: a socat pseudo-terminal pair (with_ports.sh), under Wine
// the ports COM57 and COM58 of the prefix, opened by openport's name "COM57,115200" (natively the
// pseudo-terminal's path). The printer's end answers <ESC>!? and receives the page's bytes exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "drivers/connection/connection.h"
#include "drivers/tspl/tsc_driver.h"
#include "drivers/tspl/tspl_encoder.h"

namespace tovira::tspl {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Opens the driver's end: by openport's own name under Wine, by the device's path natively.
int32_t OpenDriver(TscDriver& driver, const std::string& port) {
  if (port.rfind("COM", 0) == 0) return driver.OpenPort(port + ",115200");
  connection::Target target;
  target.kind = connection::Kind::Serial;
  target.name = port;
  target.line.baudRate = 115200;
  return driver.OpenTarget(target);
}

TEST(LabelSerialPort, AnswersTheStatusAndReceivesThePageExactly) {
  const std::string port = Environment("TOVIRA_TEST_SERIAL"), peer = Environment("TOVIRA_TEST_SERIAL_PEER");
  ASSERT_FALSE(port.empty()) << "run through tests/ports/with_ports.sh";
  for (uint8_t status : {uint8_t{0x00}, kStatusPaperOut, kStatusHeadOpen}) {
    SCOPED_TRACE(DescribeStatus(status));
    connection::Target end;
    end.kind = connection::Kind::Serial;
    end.name = peer;
    end.line.baudRate = 115200;
    std::unique_ptr<connection::Link> printer = connection::MakeLink(end);
    std::string error;
    ASSERT_TRUE(printer->Open(error)) << error;
    printer->DiscardInput();
    std::thread answer([&printer, status] {
      uint8_t query[3] = {};
      std::string ignored;
      if (printer->Read(query, sizeof query, 3000) == sizeof query && std::string(query, query + 3) == "\x1b!?") {
        printer->WriteAll(&status, 1, 1000, ignored);
      }
    });
    TscDriver driver;
    int32_t opened = OpenDriver(driver, port);
    answer.join();
    ASSERT_EQ(opened, StatusAllowsPrinting(status) ? 1 : 0);
    if (opened == 0) {
      printer->Close();
      continue;
    }
    std::string page = EncodeSetup({"40", "30", "3", "1", "0", "3", "0"}) + EncodeCommand("DIRECTION 1") +
                       EncodeClearBuffer() + EncodeBitmap(10, 5, 2, 3, 0, std::vector<uint8_t>{0x00, 0x11, 0x13, 0x0D, 0x0A, 0xFF}) +
                       EncodePrint("1", std::string_view("1"));
    for (size_t at = 0; at < page.size(); at += 40) EXPECT_EQ(driver.Send(page.substr(at, 40)), 1);
    EXPECT_EQ(driver.ClosePort(), 1);
    std::string received(page.size(), '\0');
    size_t got = printer->Read(reinterpret_cast<uint8_t*>(received.data()), received.size(), 3000);
    received.resize(got);
    EXPECT_EQ(received, page);
    printer->Close();
  }
}

}  // namespace
}  // namespace tovira::tspl
