// The TSPL encoder: the bytes of each command, the values it refuses, and host texts that can
// never end a command or start another.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drivers/tspl/tspl_encoder.h"

namespace tovira::tspl {
namespace {

struct Case {
  const char* call;
  std::function<std::string()> encode;
  std::string bytes;  // empty: the value is refused and nothing is sent
};

void ExpectTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(c.encode(), c.bytes);
  }
}

TEST(TsplEncoder, SetupGivesSizeGapSpeedAndDensity) {
  ExpectTable({
      {"setup 40 30 3 1 0 3 0 (the facade's page)",
       [] { return EncodeSetup({"40", "30", "3", "1", "0", "3", "0"}); },
       "SIZE 40 mm,30 mm\r\nGAP 3 mm,0 mm\r\nSPEED 3\r\nDENSITY 1\r\n"},
      {"sensor 1: the black mark", [] { return EncodeSetup({"58.5", "40", "4", "8", "1", "2.5", "1"}); },
       "SIZE 58.5 mm,40 mm\r\nBLINE 2.5 mm,1 mm\r\nSPEED 4\r\nDENSITY 8\r\n"},
      {"another sensor", [] { return EncodeSetup({"40", "30", "3", "1", "2", "3", "0"}); }, ""},
      {"a width with a line end", [] { return EncodeSetup({"40\r\nFORMFEED", "30", "3", "1", "0", "3", "0"}); }, ""},
      {"an empty density", [] { return EncodeSetup({"40", "30", "3", "", "0", "3", "0"}); }, ""},
      {"a negative gap", [] { return EncodeSetup({"40", "30", "3", "1", "0", "-3", "0"}); }, ""},
      {"a speed with a blank", [] { return EncodeSetup({"40", "30", " 3", "1", "0", "3", "0"}); }, ""},
      {"two points", [] { return EncodeSetup({"4.0.1", "30", "3", "1", "0", "3", "0"}); }, ""},
      {"a point without digits after it", [] { return EncodeSetup({"40.", "30", "3", "1", "0", "3", "0"}); }, ""},
  });
}

TEST(TsplEncoder, TheSimpleEntries) {
  ExpectTable({
      {"sendcommand DIRECTION 1", [] { return EncodeCommand("DIRECTION 1"); }, "DIRECTION 1\r\n"},
      {"sendcommand sends its text as a command", [] { return EncodeCommand("SET PEEL OFF"); }, "SET PEEL OFF\r\n"},
      {"clearbuffer", [] { return EncodeClearBuffer(); }, "CLS\r\n"},
      {"printlabel 1 1", [] { return EncodePrint("1", std::string_view("1")); }, "PRINT 1,1\r\n"},
      {"printlabel 3 2", [] { return EncodePrint("3", std::string_view("2")); }, "PRINT 3,2\r\n"},
      {"PRINT without copies", [] { return EncodePrint("2", std::nullopt); }, "PRINT 2\r\n"},
      {"printlabel with a line end", [] { return EncodePrint("1\r\nCLS", std::string_view("1")); }, ""},
      {"printlabel with a fraction", [] { return EncodePrint("1", std::string_view("1.5")); }, ""},
      {"printlabel empty", [] { return EncodePrint("", std::string_view("1")); }, ""},
      {"formfeed", [] { return EncodeFormFeed(); }, "FORMFEED\r\n"},
      {"nobackfeed", [] { return EncodeNoBackfeed(); }, "SET TEAR OFF\r\n"},
      {"DIRECTION 1", [] { return EncodeDirection(1); }, "DIRECTION 1\r\n"},
      {"DIRECTION 0,1", [] { return EncodeDirection(0, 1); }, "DIRECTION 0,1\r\n"},
      {"the status query", [] { return EncodeStatusQuery(); }, "\x1b!?"},
  });
}

TEST(TsplEncoder, HostTextsStayInsideTheirString) {
  ExpectTable({
      {"plain", [] { return QuoteText("ABC 123"); }, "\"ABC 123\""},
      {"a quote", [] { return QuoteText("12\" pizza"); }, "\"12\\[\"] pizza\""},
      {"a line end starting a command", [] { return QuoteText("A\r\nPRINT 99"); },
       "\"A\"+CHR$(13)+\"\"+CHR$(10)+\"PRINT 99\""},
      {"other control bytes and DEL", [] { return QuoteText(std::string("\x1b!?\x7f\x01", 5)); },
       "\"\"+CHR$(27)+\"!?\"+CHR$(127)+\"\"+CHR$(1)+\"\""},
      {"GBK stays as it is", [] { return QuoteText("草莓果茶"); }, "\"草莓果茶\""},
      {"empty", [] { return QuoteText(""); }, "\"\""},
  });
  // Whatever the text, the command is one line and its strings close: no line end byte, and an
  // even number of quotes that are not part of \["].
  for (std::string text : {std::string("\"\r\n\"CLS\r\n\""), std::string("\\\"\\"), std::string(1, '\n')}) {
    std::string line = EncodeText({.content = text});
    std::string body = line.substr(0, line.size() - 2);
    EXPECT_EQ(body.find_first_of("\r\n"), std::string::npos) << line;
    size_t quotes = 0;
    for (size_t i = 0; i < body.size(); ++i) {
      if (body.compare(i, 4, "\\[\"]") == 0) {
        i += 3;
      } else if (body[i] == '"') {
        ++quotes;
      }
    }
    EXPECT_EQ(quotes % 2, 0u) << line;
  }
}

TEST(TsplEncoder, CodesAndPrinterFonts) {
  ExpectTable({
      {"barcode", [] { return EncodeBarcode({.x = 10, .y = 20, .content = "6901234567892"}); },
       "BARCODE 10,20,\"128\",50,1,0,2,2,\"6901234567892\"\r\n"},
      {"barcode with TSPL2's alignment",
       [] {
         return EncodeBarcode({.x = 1, .y = 2, .type = "EAN13", .height = 80, .readable = 0, .rotation = 90,
                               .narrow = 3, .wide = 3, .alignment = 1, .content = "690123456789"});
       },
       "BARCODE 1,2,\"EAN13\",80,0,90,3,3,1,\"690123456789\"\r\n"},
      {"barcode content with a quote", [] { return EncodeBarcode({.content = "A\"B"}); },
       "BARCODE 0,0,\"128\",50,1,0,2,2,\"A\\[\"]B\"\r\n"},
      {"printerfont", [] { return EncodeText({.x = 5, .y = 6, .content = "HELLO"}); },
       "TEXT 5,6,\"3\",0,1,1,\"HELLO\"\r\n"},
      {"printerfont, Chinese font, alignment",
       [] {
         return EncodeText({.x = 5, .y = 6, .font = "TSS24.BF2", .rotation = 180, .xMultiplication = 2,
                            .yMultiplication = 3, .alignment = 2, .content = "奶茶"});
       },
       "TEXT 5,6,\"TSS24.BF2\",180,2,3,2,\"奶茶\"\r\n"},
      {"QR code", [] { return EncodeQrCode({.x = 10, .y = 10, .content = "https://a.example/?q=1"}); },
       "QRCODE 10,10,M,4,A,0,\"https://a.example/?q=1\"\r\n"},
      {"QR code, model and mask",
       [] {
         return EncodeQrCode({.ecc = "H", .cellWidth = 6, .mode = "M", .rotation = 270, .model = "M2",
                              .mask = "S7", .content = "x"});
       },
       "QRCODE 0,0,H,6,M,270,M2,S7,\"x\"\r\n"},
      {"QR code, unknown level", [] { return EncodeQrCode({.ecc = "X", .content = "x"}); }, ""},
      {"QR code, a level that would end the command", [] { return EncodeQrCode({.ecc = "M\r\nCLS", .content = "x"}); }, ""},
      {"QR code, a mask without a model", [] { return EncodeQrCode({.mask = "S1", .content = "x"}); }, ""},
  });
}

TEST(TsplEncoder, BitmapsAndDownloads) {
  const std::vector<uint8_t> data = {0x00, 0xFF, 0x0F, 0xF0, 0x0D, 0x0A};
  ExpectTable({
      {"bitmap 2 x 3", [&] { return EncodeBitmap(8, 16, 2, 3, 0, data); },
       std::string("BITMAP 8,16,2,3,0,\x00\xFF\x0F\xF0\x0D\x0A\r\n", 26)},
      {"bitmap OR", [&] { return EncodeBitmap(0, 0, 3, 2, 1, data); },
       std::string("BITMAP 0,0,3,2,1,\x00\xFF\x0F\xF0\x0D\x0A\r\n", 25)},
      {"bitmap too little data", [&] { return EncodeBitmap(0, 0, 2, 4, 0, data); }, ""},
      {"bitmap too much data", [&] { return EncodeBitmap(0, 0, 1, 2, 0, data); }, ""},
      {"bitmap without size", [] { return EncodeBitmap(0, 0, 0, 0, 0, {}); }, ""},
      {"bitmap, unknown mode", [&] { return EncodeBitmap(0, 0, 2, 3, 3, data); }, ""},
      {"download", [&] { return EncodeDownload("LOGO.PCX", data); },
       std::string("DOWNLOAD \"LOGO.PCX\",6,\x00\xFF\x0F\xF0\x0D\x0A\r\n", 30)},
  });
}

TEST(TsplEncoder, StatusBytes) {
  EXPECT_TRUE(StatusAllowsPrinting(0x00));
  EXPECT_TRUE(StatusAllowsPrinting(kStatusPrinting));
  for (uint8_t stop : {kStatusHeadOpen, kStatusPaperJam, kStatusPaperOut, kStatusRibbonOut, kStatusPaused,
                       kStatusCoverOpen, kStatusOtherError}) {
    EXPECT_FALSE(StatusAllowsPrinting(stop)) << int{stop};
  }
  EXPECT_EQ(DescribeStatus(0), "ready");
  EXPECT_EQ(DescribeStatus(kStatusHeadOpen | kStatusPaperOut), "head open, paper out");
}

}  // namespace
}  // namespace tovira::tspl
