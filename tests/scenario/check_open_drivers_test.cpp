// tovira-check with the open drivers: which POSDLL.dll, tsclib.dll and bpladll.dll the folder holds, the
// warning when the configuration selects BPLA with the open bpladll.dll, the print test's label
// through the open tsclib.dll and its receipt line through the open POSDLL.dll with the printers' status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/loopback_peer.h"
#include "support/scenario.h"

namespace tovira::test {
namespace {

std::string Config(const std::string& labelPrinter, const std::string& backend) {
  return "Gprinter|4|40|All|3|4|BYUSB3|192.168.1.88|" + labelPrinter + "|3|40|30|3|1|" + backend + "|1|1|1|4|";
}

void ExpectMentions(const RunResult& r, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    EXPECT_NE(r.output.find(text), std::string::npos) << "no \"" << text << "\" in\n" << r.output;
  }
}

TEST(ToviraCheckOpenDrivers, NamesTheLabelLibrariesAndWarnsOfBplaWithTheOpenOne) {
  {
    Scenario s;
    RunResult r = s.RunProgram("tovira-check", {"--lang", "en", "--config", Config("Gprinter 2120TF", "1")});
    ExpectMentions(r, {"tsclib.dll: the simulated printer (simulator/)", "bpladll.dll: the simulated printer (simulator/)"});
    EXPECT_EQ(r.output.find("bpladll.dll is the open one"), std::string::npos);
  }
  for (const char* backend : {"0", "1"}) {
    SCOPED_TRACE(backend);
    Scenario s;
    s.UseOpenDriver("tsclib.dll");
    s.UseOpenDriver("bpladll.dll");
    RunResult r = s.RunProgram("tovira-check", {"--lang", "en", "--config", Config("Gprinter 2120TF", backend)});
    ExpectMentions(r, {"tsclib.dll: the open TSPL driver (drivers/)", "bpladll.dll: the open bpladll.dll (drivers/)",
                       "LoadAddress will succeed"});
    const std::string warning = "[warning] labelBackend \"1\" selects BPLA, but bpladll.dll is the open one";
    EXPECT_EQ(r.output.find(warning) != std::string::npos, std::string(backend) == "1") << r.output;
  }
}

TEST(ToviraCheckOpenDrivers, NamesTheReceiptLibrary) {
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "the open driver" : "the simulator");
    Scenario s;
    if (open) s.UseOpenReceiptDriver();
    RunResult r = s.RunProgram("tovira-check", {"--lang", "en"});
    ExpectMentions(r, {open ? "POSDLL.dll: the open ESC/POS driver (drivers/)" : "POSDLL.dll: the simulated printer (simulator/)",
                       "LoadAddress will succeed"});
  }
}

// The print test's receipt line through the open POSDLL.dll to a network printer: what the printer
// answered, ready or out of paper.
TEST(ToviraCheckOpenDrivers, PrintTestShowsTheReceiptPrintersStatus) {
  for (bool paperEnd : {false, true}) {
    SCOPED_TRACE(paperEnd ? "paper end" : "ready");
    LoopbackPeer printer;
    if (paperEnd) printer.SetStatus(0x12, 0x12, LoopbackPeer::kPaperEndSensor);
    Scenario s;
    s.UseOpenReceiptDriver();
    if (paperEnd) s.ExpectExitCode(1);
    const std::string config = "Gprinter|4|80|All|3|3|BYUSB3|" + printer.Address() + "|Gprinter 2120TF|3|40|30|3|1|0|1|1|1|4|";
    RunResult r = s.RunProgram("tovira-check", {"--lang", "en", "--print-test", "--config", config});
    if (paperEnd) {
      ExpectMentions(r, {"open POSDLL.dll: POS_S_TextOut = 1003: the printer reports status 4"});
    } else {
      ExpectMentions(r, {"open POSDLL.dll: " + printer.Address() + ": the printer reports ready (status 0)"});
    }
  }
}

TEST(ToviraCheckOpenDrivers, PrintTestPrintsALabelThroughTheOpenDriverAndShowsThePrintersStatus) {
  for (uint8_t status : {uint8_t{0x00}, uint8_t{0x04}}) {
    SCOPED_TRACE(int{status});
    LoopbackPeer printer;
    printer.SetLabelStatus(status);
    Scenario s;
    s.UseOpenDriver("tsclib.dll");
    s.UseOpenDriver("bpladll.dll");
    if (status != 0) s.ExpectExitCode(1);
    RunResult r = s.RunProgram("tovira-check", {"--lang", "en", "--print-test", "--config", Config(printer.Address(), "0")});
    const std::string name = "\"" + printer.Address() + "\"";
    if (status == 0) {
      ExpectMentions(r, {"TSCWinPrintPage() = 1", "open tsclib.dll: openport " + name + ": the printer reports ready"});
      std::string received = printer.AllReceived();
      EXPECT_NE(received.find("PRINT 1,1\r\n"), std::string::npos);
      EXPECT_NE(received.find("BITMAP "), std::string::npos);
    } else {
      ExpectMentions(r, {"[problem] TSCWinPrintPage() = 0", "open tsclib.dll: openport " + name + ": the printer reports paper out"});
      EXPECT_EQ(printer.AllReceived(), "\x1b!?");
    }
  }
}

}  // namespace
}  // namespace tovira::test
