// The serial and parallel links against real ports: run by with_ports.sh, which makes a
// pseudo-terminal pair (socat) and a file and names them in TOVIRA_TEST_SERIAL (the printer's
// port the driver opens), TOVIRA_TEST_SERIAL_PEER (the printer's end of the cable),
// TOVIRA_TEST_PARALLEL (the port) and TOVIRA_TEST_PARALLEL_FILE (where its bytes land).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "drivers/connection/connection.h"
#include "drivers/escpos/escpos_encoder.h"

namespace tovira::connection {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

Target SerialTarget(const std::string& name, int32_t baud, int32_t flow) {
  Target target;
  target.kind = Kind::Serial;
  target.name = name;
  target.line = {baud, 8, 1, 0, flow};
  target.timeouts.statusMs = 1000;
  return target;
}

TEST(SerialPort, CarriesEveryByteAndTheStatusAnswersAtEachSpeedAndFlowControl) {
  ASSERT_FALSE(Env("TOVIRA_TEST_SERIAL").empty()) << "run through tests/ports/with_ports.sh";
  for (int32_t baud : {9600, 115200}) {
    for (int32_t flow : {0, 1, 2, 3}) {
      SCOPED_TRACE("baud " + std::to_string(baud) + ", flow control " + std::to_string(flow));
      std::string error;
      auto port = Connection::Open(SerialTarget(Env("TOVIRA_TEST_SERIAL"), baud, flow), error);
      ASSERT_NE(port, nullptr) << error;
      std::unique_ptr<Link> printer = MakeLink(SerialTarget(Env("TOVIRA_TEST_SERIAL_PEER"), baud, 0));
      ASSERT_TRUE(printer->Open(error)) << error;
      printer->DiscardInput();

      std::string sent = AllBytes() + "\x1B@\x1C&" + "奶茶 12.00\n";
      ASSERT_TRUE(port->Write(sent));
      std::string received(sent.size(), '\0');
      size_t got = printer->Read(reinterpret_cast<uint8_t*>(received.data()), received.size(), 3000);
      received.resize(got);
      EXPECT_TRUE(received == sent) << got << " of " << sent.size() << " bytes";

      // Bytes the printer sent before the query are thrown away; the query's answers come back.
      std::string error2;
      ASSERT_TRUE(printer->WriteAll(reinterpret_cast<const uint8_t*>("\x55\x55"), 2, 1000, error2)) << error2;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      std::thread answer([&printer] {
        uint8_t query[9] = {};
        std::string ignored;
        if (printer->Read(query, sizeof query, 2000) == sizeof query) {
          printer->WriteAll(reinterpret_cast<const uint8_t*>("\x12\x12\x72"), 3, 1000, ignored);
        }
      });
      uint8_t replies[3] = {};
      int32_t count = port->Query(escpos::Encoder::StatusQuery(), replies, sizeof replies);
      answer.join();
      ASSERT_EQ(count, 3);
      EXPECT_EQ(escpos::DecodeRealTimeStatus(replies, count), escpos::kStatusPaperEnd);
      port->Close();
      printer->Close();
    }
  }
}

TEST(SerialPort, UnsupportedSettingsFailTheOpening) {
  ASSERT_FALSE(Env("TOVIRA_TEST_SERIAL").empty()) << "run through tests/ports/with_ports.sh";
  for (SerialLine line : {SerialLine{-1, 8, 1, 0, 0}, SerialLine{9600, 9, 1, 0, 0}, SerialLine{9600, 8, 3, 0, 0},
                          SerialLine{9600, 8, 1, 5, 0}, SerialLine{9600, 8, 1, 0, 4}}) {
    Target target = SerialTarget(Env("TOVIRA_TEST_SERIAL"), 0, 0);
    target.line = line;
    std::string error;
    EXPECT_EQ(Connection::Open(target, error), nullptr);
    EXPECT_NE(error.find("unsupported serial settings"), std::string::npos) << error;
  }
  std::string error;
  EXPECT_EQ(Connection::Open(SerialTarget("COM99", 9600, 0), error), nullptr);
}

TEST(ParallelPort, WritesEveryByteToThePort) {
  ASSERT_FALSE(Env("TOVIRA_TEST_PARALLEL").empty()) << "run through tests/ports/with_ports.sh";
  Target target;
  target.kind = Kind::Parallel;
  target.name = Env("TOVIRA_TEST_PARALLEL");
  for (const char* last : {"first opening\n", "second opening\n"}) {
    std::string error;
    auto port = Connection::Open(target, error);
    ASSERT_NE(port, nullptr) << error;
    EXPECT_FALSE(port->CanQuery());  // a parallel port answers nothing
    ASSERT_TRUE(port->Write(AllBytes()));
    ASSERT_TRUE(port->Write(std::string(last)));
    port->Close();
  }
  std::ifstream in(Env("TOVIRA_TEST_PARALLEL_FILE"), std::ios::binary);
  std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each opening goes on where the last one ended.
  EXPECT_TRUE(printed == AllBytes() + "first opening\n" + AllBytes() + "second opening\n") << printed.size();
}

}  // namespace
}  // namespace tovira::connection
