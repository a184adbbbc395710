// Receipt operations with the receipt library's entries unbound: the failure value, and no call of
// any kind, not even to a bound log sink.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "facade/state.h"
#include "receipt/receipt_codes.h"
#include "receipt/receipt_port.h"
#include "receipt/receipt_text.h"

namespace tovira {
namespace {

std::vector<std::string> g_logFormats;

void TOVIRA_CDECL RecordLog(int32_t, const char* format, ...) { g_logFormats.push_back(format); }

int32_t TOVIRA_VENDOR_CALL OpenPort(const char*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  ADD_FAILURE() << "POS_Open called";
  return 3;
}

int32_t TOVIRA_VENDOR_CALL ClosePort() {
  ADD_FAILURE() << "POS_Close called";
  return 1001;
}

class UnboundReceiptEntries : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_state.logModule;
    static int dummyModule;
    g_state.logModule = &dummyModule;
    g_state.writeLog = RecordLog;
    g_state.receiptApi = ReceiptApi{};
    g_state.settings.portType = static_cast<int32_t>(PortType::Driver);
    g_state.settings.receiptDriverName = "Driver";
    g_state.portHandle = 5;
    g_state.driverMode = true;
    g_state.firstLinePending = true;
    g_logFormats.clear();
  }
  void TearDown() override {
    g_state.logModule = saved_;
    g_state.writeLog = nullptr;
    g_state.receiptApi = ReceiptApi{};
  }
  platform::ModuleHandle saved_ = nullptr;
};

TEST_F(UnboundReceiptEntries, EveryOperationFailsWithoutAnyCall) {
  struct Case {
    const char* what;
    std::function<int32_t()> run;
    int32_t failure;
  };
  const Case cases[] = {
      {"InItConfig", [] { return int32_t{InitReceiptPrinter()}; }, 0},
      {"OpenReceiptPort", [] { return int32_t{OpenReceiptPort()}; }, 0},
      {"PrintDataLine", [] { return int32_t{PrintReceiptLine("text", 0, 0, 1, 1)}; }, 0},
      {"PrintData", [] { PrintReceiptData(); return int32_t{0}; }, 0},
      {"FreeLine", [] { return FeedReceiptLine(); }, 0},
      {"PrintBarCode", [] { return int32_t{PrintReceiptBarcode("12345", 73, 0, 0, 2, 60, 2)}; }, 0},
      {"PrintQRCode", [] { return int32_t{PrintReceiptQRCode("qr", 1, 2, 3)}; }, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.run(), c.failure) << c.what;
    EXPECT_TRUE(g_logFormats.empty()) << c.what << " logged " << g_logFormats.front();
    EXPECT_EQ(g_state.portHandle, 5) << c.what;
    EXPECT_TRUE(g_state.driverMode) << c.what;
    EXPECT_TRUE(g_state.firstLinePending) << c.what;
    g_logFormats.clear();
  }
}

TEST_F(UnboundReceiptEntries, AnOpeningWithoutTheDocumentStartCallsNothing) {
  // Bound up to the entry that a load stopped at: the opening could run, the document start not.
  g_state.receiptApi.POS_Open = OpenPort;
  g_state.receiptApi.POS_Close = ClosePort;
  EXPECT_FALSE(InitReceiptPrinter());
  EXPECT_TRUE(g_logFormats.empty());
  EXPECT_EQ(g_state.portHandle, 5);
}

}  // namespace
}  // namespace tovira
