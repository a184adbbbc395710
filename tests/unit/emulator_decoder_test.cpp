// The emulator's decoders on hand-made byte streams: every command they know becomes the call of
// the printer it stands for, status requests are answered from the fault state, and every byte
// they cannot account for is a warning. The same streams fed one byte at a time give the same calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/escpos_decoder.h"
#include "emulator/tspl_decoder.h"

namespace tovira::emulator {
namespace {

using namespace std::string_literals;

// Records each call as a line of text.
class RecordingReceipt : public ReceiptSink {
 public:
  std::vector<std::string> calls;
  std::string refuse;  // what Barcode and QrCode answer
  void Text(const std::string& gbk, int32_t x, int32_t w, int32_t h, int32_t font, int32_t style) override {
    calls.push_back("Text(" + gbk + "," + N(x) + "," + N(w) + "," + N(h) + "," + N(font) + "," + N(style) + ")");
  }
  std::string Barcode(const std::string& data, int32_t x, int32_t type, int32_t module, int32_t height,
                      int32_t hriFont, int32_t hriPosition) override {
    calls.push_back("Barcode(" + data + "," + N(x) + "," + N(type) + "," + N(module) + "," + N(height) + "," +
                    N(hriFont) + "," + N(hriPosition) + ")");
    return refuse;
  }
  std::string QrCode(const std::string& text, int32_t module, int32_t level, int32_t version) override {
    calls.push_back("QrCode(" + text + "," + N(module) + "," + N(level) + "," + N(version) + ")");
    return refuse;
  }
  void Image(int32_t x, int32_t w, int32_t h, const std::vector<uint8_t>& bits) override {
    std::string hex;
    for (uint8_t b : bits) hex += "0123456789ABCDEF"[b >> 4], hex += "0123456789ABCDEF"[b & 15];
    calls.push_back("Image(" + N(x) + "," + N(w) + "," + N(h) + "," + hex + ")");
  }
  void FeedLine() override { calls.push_back("Feed"); }
  void Cut(int32_t feed) override { calls.push_back("Cut(" + N(feed) + ")"); }
  void Pulse(int32_t pin, int32_t on, int32_t off) override {
    calls.push_back("Pulse(" + N(pin) + "," + N(on) + "," + N(off) + ")");
  }
  static std::string N(int32_t v) { return std::to_string(v); }
};

// What a decoder made of a stream: the sink's calls, the warnings and the answers.
struct DecoderRun {
  std::vector<std::string> calls;
  std::vector<std::string> warnings;
  std::string replies;
};

// Feeds bytes to a Decoder over sink (whole, or one byte at a time) and ends the stream.
template <typename Decoder, typename Sink, typename Fault>
DecoderRun RunDecoder(Sink& sink, Fault fault, const std::string& bytes, bool byteByByte) {
  DecoderRun run;
  Decoder decoder(sink, fault, [&](const std::string& w) { run.warnings.push_back(w); },
                  [&](std::string_view r) { run.replies.append(r); });
  if (byteByByte) {
    for (char c : bytes) decoder.Feed(std::string_view(&c, 1));
  } else {
    decoder.Feed(bytes);
  }
  decoder.EndOfStream();
  run.calls = sink.calls;
  return run;
}

using EscPosRun = DecoderRun;
EscPosRun RunEscPos(const std::string& bytes, ReceiptFault fault = ReceiptFault::kNone, bool byteByByte = false,
                    const std::string& refuse = "") {
  RecordingReceipt sink;
  sink.refuse = refuse;
  return RunDecoder<EscPosDecoder>(sink, fault, bytes, byteByByte);
}

struct EscPosCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> calls;
};

const std::string kEsc = "\x1b", kGs = "\x1d", kFs = "\x1c";

const EscPosCase kEscPosCases[] = {
    {"PlainLine", "Hello\n", {"Text(Hello,0,1,1,0,0)", "Feed"}},
    {"CarriageReturnIgnored", "A\r\n", {"Text(A,0,1,1,0,0)", "Feed"}},
    {"Position", kEsc + "$\x2c\x01" + "X\n", {"Text(X,300,1,1,0,0)", "Feed"}},
    {"PositionOnlyForTheNextItem", kEsc + "$\x10\x00"s + "A" + kEsc + "E\x01" + "B\n",
     {"Text(A,16,1,1,0,0)", "Text(B,0,1,1,0,1)", "Feed"}},
    {"SizeNibbles", kGs + "!\x11" + "A" + kGs + "!\x70" + "B" + kGs + "!\x07" + "C\n",
     {"Text(A,0,2,2,0,0)", "Text(B,0,8,1,0,0)", "Text(C,0,1,8,0,0)", "Feed"}},
    {"FontB", kEsc + "M\x01" + "b" + kEsc + "M0" + "a" + kEsc + "M1" + "b\n",
     {"Text(b,0,1,1,1,0)", "Text(a,0,1,1,0,0)", "Text(b,0,1,1,1,0)", "Feed"}},
    {"StyleBits",
     kEsc + "E\x01" + "1" + kEsc + "E\x00"s + kEsc + "-\x01" + "2" + kEsc + "-2" + "4" + kEsc + "-\x00"s + kGs +
         "B\x01" + "8" + kGs + "B\x00"s + kEsc + "{\x01" + "F" + kEsc + "E\x01" + kEsc + "-\x02" + kGs + "B\x01" + "A\n",
     {"Text(1,0,1,1,0,1)", "Text(2,0,1,1,0,2)", "Text(4,0,1,1,0,4)", "Text(8,0,1,1,0,8)", "Text(F,0,1,1,0,16)",
      "Text(A,0,1,1,0,29)", "Feed"}},
    {"PrintModes", kEsc + "!\x39" + "M" + kEsc + "!\x80" + "U\n", {"Text(M,0,2,2,1,1)", "Text(U,0,1,1,0,2)", "Feed"}},
    {"InitializeResetsModes", kGs + "!\x33" + kEsc + "E\x01" + kEsc + "M\x01" + kEsc + "@" + "A\n",
     {"Text(A,0,1,1,0,0)", "Feed"}},
    {"ChineseMode", kEsc + "@" + kFs + "&" + "\xc4\xe3\xba\xc3" + "\n", {"Text(\xc4\xe3\xba\xc3,0,1,1,0,0)", "Feed"}},
    {"GbkTrailThatLooksLikeACommand", kFs + "&" + "\x81\x40" + "\n", {"Text(\x81\x40,0,1,1,0,0)", "Feed"}},
    {"FeedLines", kEsc + "d\x02", {"Feed", "Feed"}},
    {"Barcode128",
     kGs + "w\x02" + kGs + "h\x50" + kGs + "f\x01" + kGs + "H\x02" + kEsc + "$\x20\x00"s + kGs + "kI\x05{BA12",
     {"Barcode({BA12,32,73,2,80,1,2)"}},
    {"BarcodeDefaults", kGs + "kI\x04{C12", {"Barcode({C12,0,73,3,162,0,0)"}},
    {"BarcodeNulTerminated", kGs + "k\x04" + "ABC" + "\0"s, {"Barcode(ABC,0,69,3,162,0,0)"}},
    {"QrCode",
     kGs + "(k\x04\x00"s + "1A2\x00"s + kGs + "(k\x03\x00"s + "1C\x06" + kGs + "(k\x03\x00"s + "1E3" + kGs +
         "(k\x08\x00"s + "1P0hello" + kGs + "(k\x03\x00"s + "1Q0",
     {"QrCode(hello,6,3,0)"}},
    {"QrDefaults", kGs + "(k\x04\x00"s + "1P0" + "\x01" + kGs + "(k\x03\x00"s + "1Q0", {"QrCode(\x01,3,0,0)"}},
    {"RasterImage", kGs + "v0\x00\x01\x00\x02\x00"s + "\xF0\x0F", {"Image(0,8,2,F00F)"}},
    {"RasterImageDoubled", kGs + "v0\x03\x01\x00\x01\x00"s + "\xC0", {"Image(0,16,2,F000F000)"}},
    {"CutAfterFeed", kGs + "VB\x10" + kGs + "VA\x00"s, {"Cut(16)", "Cut(0)"}},
    {"CutAtOnce", kGs + "V\x00"s + kGs + "V1", {"Cut(0)", "Cut(0)"}},
    {"Drawer", kEsc + "p\x00\x19\xfa"s, {"Pulse(0,50,500)"}},
    {"SettingsAtTheirDefaults", kEsc + "2" + kEsc + "a\x00"s + kEsc + " \x00"s + kGs + "P\x00\x00"s + kEsc + "t\x00"s + "A\n",
     {"Text(A,0,1,1,0,0)", "Feed"}},
};

class EscPosCommands : public testing::TestWithParam<EscPosCase> {};

TEST_P(EscPosCommands, BecomeThePrintersCalls) {
  const EscPosCase& c = GetParam();
  EscPosRun whole = RunEscPos(c.bytes);
  EXPECT_EQ(whole.calls, c.calls);
  EXPECT_TRUE(whole.warnings.empty()) << whole.warnings.front();
  EscPosRun pieces = RunEscPos(c.bytes, ReceiptFault::kNone, true);
  EXPECT_EQ(pieces.calls.size() >= c.calls.size(), true);
  // Text split between reads comes in pieces; everything else is the same.
  std::string joinedWhole, joinedPieces;
  for (auto& call : whole.calls) joinedWhole += call.substr(0, 5) == "Text(" ? "T" : call;
  for (auto& call : pieces.calls) joinedPieces += call.substr(0, 5) == "Text(" ? "T" : call;
  auto squeeze = [](std::string s) {
    std::string out;
    for (char ch : s) if (!(ch == 'T' && !out.empty() && out.back() == 'T')) out += ch;
    return out;
  };
  EXPECT_EQ(squeeze(joinedPieces), squeeze(joinedWhole));
  EXPECT_TRUE(pieces.warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, EscPosCommands, testing::ValuesIn(kEscPosCases),
                         [](const testing::TestParamInfo<EscPosCase>& row) { return std::string(row.param.name); });

TEST(EscPosDecoder, SplitDoubleByteCharacterStaysWhole) {
  RecordingReceipt sink;
  EscPosDecoder decoder(sink, ReceiptFault::kNone, [](const std::string&) { FAIL(); }, [](std::string_view) {});
  decoder.Feed("\x1c&\xc4");
  decoder.Feed("\xe3\n");
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"Text(\xc4\xe3,0,1,1,0,0)", "Feed"}));
}

TEST(EscPosDecoder, AnswersRealTimeStatusFromTheFaultState) {
  struct Row {
    ReceiptFault fault;
    std::string answers;  // to DLE EOT 1, 2, 3, 4
  };
  const Row rows[] = {
      {ReceiptFault::kNone, "\x12\x12\x12\x12"},
      {ReceiptFault::kPaperEnd, "\x1a\x32\x12\x7e"},
      {ReceiptFault::kCoverOpen, "\x1a\x16\x12\x12"},
      {ReceiptFault::kOffline, "\x1a\x12\x12\x12"},
  };
  for (const Row& row : rows) {
    for (bool byteByByte : {false, true}) {
      EscPosRun run = RunEscPos("\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04", row.fault, byteByByte);
      EXPECT_EQ(run.replies, row.answers) << static_cast<int>(row.fault);
      EXPECT_TRUE(run.warnings.empty());
    }
  }
  EXPECT_EQ(RunEscPos("\x1dr\x01", ReceiptFault::kPaperEnd).replies, "\x0f");
  // Real time: answered as it arrives, while the command before it still waits for its data.
  RecordingReceipt sink;
  std::string replies;
  EscPosDecoder decoder(sink, ReceiptFault::kNone, [](const std::string&) {}, [&](std::string_view r) { replies.append(r); });
  decoder.Feed("\x1d(k\x08\x00" "1P0he");
  decoder.Feed("\x10\x04\x01");
  EXPECT_EQ(replies, "\x12");
  EXPECT_EQ(RunEscPos("\x1dr\x01").replies, "\0"s);
}

TEST(EscPosDecoder, PrintsNothingInAFaultStateAndSaysSo) {
  EscPosRun run = RunEscPos("\x1b@\x1c&Hello\n\x1dVB\x00"s, ReceiptFault::kCoverOpen);
  EXPECT_TRUE(run.calls.empty());
  ASSERT_EQ(run.warnings.size(), 3u);
  EXPECT_NE(run.warnings[0].find("text at byte 4 while the printer is cover-open: not printed"), std::string::npos)
      << run.warnings[0];
}

TEST(EscPosDecoder, WarnsOfEveryByteItCannotAccountFor) {
  struct Row {
    std::string bytes;
    const char* warning;
  };
  const Row rows[] = {
      {"\x1bz", "escpos: unknown command at byte 0: 1B 7A"},
      {"\x07", "escpos: unknown control byte at byte 0: 07"},
      {"\x7f", "escpos: unknown control byte at byte 0: 7F"},
      {"A\x1d!\x88", "escpos: character size out of range at byte 1: 1D 21 88"},
      {"\x1d(k\x03\x00"s "2C\x03", "escpos: unknown two-dimensional code at byte 0: 1D 28 6B 03 00 32 43"},
      {"\x1d(k\x03\x00"s "1Q0", "escpos: QR print with no data stored at byte 0: 1D 28 6B 03 00 31 51 30"},
      {"\x1d(k\x03\x00"s "1E4", "escpos: QR error correction out of range at byte 0: 1D 28 6B 03 00 31 45 34"},
      {"\x1dkI\x09{BA", "escpos: incomplete command at the end of the data at byte 0: 1D 6B 49 09 7B 42 41"},
      {"\x1b-\x03", "escpos: underline out of range at byte 0: 1B 2D 03"},
      {"\x1b" "a\x01", "escpos: setting accepted but not drawn at byte 0: 1B 61 01"},
      {"\xc4\xe3", "escpos: byte outside Chinese mode, drawn as GBK at byte 0: C4"},
      {"\x1c&\xc4\n", "escpos: GBK lead byte without a trail byte at byte 2: C4 0A"},
      {"\x10\x04\x07", "escpos: unknown status request at byte 0: 10 04 07"},
  };
  for (const Row& row : rows) {
    EscPosRun run = RunEscPos(row.bytes);
    ASSERT_FALSE(run.warnings.empty()) << row.warning;
    EXPECT_EQ(run.warnings[0], row.warning);
  }
  EscPosRun refused = RunEscPos("\x1dkI\x02{B", ReceiptFault::kNone, false, "no data characters");
  ASSERT_EQ(refused.warnings.size(), 1u);
  EXPECT_EQ(refused.warnings[0], "escpos: barcode not printed (no data characters) at byte 0: 1D 6B 49 02 7B 42");
}

// The label side.
class RecordingLabel : public LabelSink {
 public:
  std::vector<std::string> calls;
  static std::string N(int32_t v) { return std::to_string(v); }
  void Size(int32_t w, int32_t h) override { calls.push_back("Size(" + N(w) + "," + N(h) + ")"); }
  void Clear() override { calls.push_back("Clear"); }
  void Direction(int32_t direction, bool mirrored) override {
    calls.push_back("Direction(" + N(direction) + "," + N(mirrored) + ")");
  }
  bool Text(int32_t x, int32_t y, const std::string& font, int32_t r, int32_t xm, int32_t ym,
            const std::string& content) override {
    calls.push_back("Text(" + N(x) + "," + N(y) + "," + font + "," + N(r) + "," + N(xm) + "," + N(ym) + "," + content + ")");
    return font != "9";
  }
  void Bar(int32_t x, int32_t y, int32_t w, int32_t h) override {
    calls.push_back("Bar(" + N(x) + "," + N(y) + "," + N(w) + "," + N(h) + ")");
  }
  bool Barcode(int32_t x, int32_t y, const std::string& type, int32_t h, int32_t readable, int32_t r, int32_t narrow,
               int32_t wide, const std::string& content) override {
    calls.push_back("Barcode(" + N(x) + "," + N(y) + "," + type + "," + N(h) + "," + N(readable) + "," + N(r) + "," +
                    N(narrow) + "," + N(wide) + "," + content + ")");
    return type == "128";
  }
  void QrCode(int32_t x, int32_t y, char level, int32_t cell, int32_t r, const std::string& content) override {
    calls.push_back("QrCode(" + N(x) + "," + N(y) + "," + std::string(1, level) + "," + N(cell) + "," + N(r) + "," +
                    content + ")");
  }
  void Bitmap(int32_t x, int32_t y, int32_t wb, int32_t h, int32_t mode, const std::string& data) override {
    calls.push_back("Bitmap(" + N(x) + "," + N(y) + "," + N(wb) + "," + N(h) + "," + N(mode) + "," +
                    N(static_cast<int32_t>(data.size())) + ":" + data + ")");
  }
  void Print(int32_t sets, int32_t copies) override { calls.push_back("Print(" + N(sets) + "," + N(copies) + ")"); }
};

using TsplRun = DecoderRun;
TsplRun RunTspl(const std::string& bytes, LabelFault fault = LabelFault::kNone, bool byteByByte = false) {
  RecordingLabel sink;
  return RunDecoder<TsplDecoder>(sink, fault, bytes, byteByByte);
}

TEST(TsplDecoder, EveryCommandItKnows) {
  const std::string bytes =
      "SIZE 40 mm,30 mm\r\nGAP 2 mm,0 mm\r\nBLINE 3 mm,1 mm\r\nSPEED 4\r\nDENSITY 8\r\nCODEPAGE 936\r\n"
      "SET TEAR OFF\r\nOFFSET 0 mm\r\nDIRECTION 1\r\nDIRECTION 0,1\r\nCLS\r\n"
      "TEXT 10,20,\"TSS24.BF2\",90,2,3,\"say \\[\"]hi\\[\"], \xc4\xe3\"\r\n"
      "TEXT 1,2,\"3\",0,1,1,1,\"\x81\\\"\r\n"
      "BAR 0,0,320,4\r\n"
      "BARCODE 10,100,\"128\",50,1,0,2,2,\"AB,12\"\r\n"
      "QRCODE 200,100,M,4,A,0,\"hello\"\r\n"
      "QRCODE 1,2,h,3,a,180,M2,S7,\"x\"\r\n"
      "BITMAP 250,20,2,2,0,\r\n,\n\r\n"
      "BITMAP 1,1,1,1,2,\xff\n"
      "FORMFEED\nHOME\r\n"
      "PRINT 1,2\r\nPRINT 3\r\nSIZE 2,1\r\nSIZE 100 dot,50 dot\r\n";
  const std::vector<std::string> expected = {
      "Size(320,240)",
      "Direction(1,0)",
      "Direction(0,1)",
      "Clear",
      "Text(10,20,TSS24.BF2,90,2,3,say \"hi\", \xc4\xe3)",
      "Text(1,2,3,0,1,1,\x81\\)",
      "Bar(0,0,320,4)",
      "Barcode(10,100,128,50,1,0,2,2,AB,12)",
      "QrCode(200,100,M,4,0,hello)",
      "QrCode(1,2,H,3,180,x)",
      "Bitmap(250,20,2,2,0,4:\r\n,\n)",
      "Bitmap(1,1,1,1,2,1:\xff)",
      "Print(1,2)",
      "Print(3,1)",
      "Size(406,203)",
      "Size(100,50)",
  };
  for (bool byteByByte : {false, true}) {
    TsplRun run = RunTspl(bytes, LabelFault::kNone, byteByByte);
    EXPECT_EQ(run.calls, expected) << byteByByte;
    EXPECT_TRUE(run.warnings.empty()) << run.warnings.front();
  }
}

TEST(TsplDecoder, AnswersStatusBetweenCommandsFromTheFaultState) {
  const std::pair<LabelFault, char> rows[] = {
      {LabelFault::kNone, 0x00}, {LabelFault::kHeadOpen, 0x01}, {LabelFault::kPaperOut, 0x04},
      {LabelFault::kRibbonOut, 0x08}, {LabelFault::kPaused, 0x10}};
  for (auto [fault, answer] : rows) {
    TsplRun run = RunTspl("CLS\r\n\x1b!?BAR 0,0,1,1\r\n", fault);
    EXPECT_EQ(run.replies, std::string(1, answer));
    EXPECT_EQ(run.calls.front(), "Clear");
  }
  TsplRun faulted = RunTspl("CLS\r\nBAR 0,0,1,1\r\nPRINT 1\r\n", LabelFault::kPaperOut);
  EXPECT_EQ(faulted.calls, (std::vector<std::string>{"Clear"}));
  ASSERT_EQ(faulted.warnings.size(), 2u);
  EXPECT_EQ(faulted.warnings[1], "tspl: line 3: PRINT while the printer is paper-out: not printed");
}

TEST(TsplDecoder, WarnsOfEveryLineItCannotAccountFor) {
  struct Row {
    std::string bytes;
    const char* warning;
  };
  const Row rows[] = {
      {"BOGUS 1,2\r\n", "tspl: line 1: unknown command: BOGUS 1,2"},
      {"TEXT 1,2,\"3\",45,1,1,\"a\"\r\n", "tspl: line 1: TEXT with bad parameters: TEXT 1,2,\"3\",45,1,1,\"a\""},
      {"TEXT 1,2,\"9\",0,1,1,\"a\"\r\n", "tspl: line 1: TEXT in a font the printer lacks: TEXT 1,2,\"9\",0,1,1,\"a\""},
      {"TEXT 1,2,\"3\",0,1,1,\"open\r\n", "tspl: line 1: a quote left open: TEXT 1,2,\"3\",0,1,1,\"open"},
      {"BARCODE 1,2,\"39\",50,1,0,2,2,\"A\"\r\n", "tspl: line 1: BARCODE of a type not drawn: BARCODE 1,2,\"39\",50,1,0,2,2,\"A\""},
      {"QRCODE 1,2,M,4,M,0,\"A\"\r\n", "tspl: line 1: QRCODE in a mode other than automatic (A): QRCODE 1,2,M,4,M,0,\"A\""},
      {"SIZE 40 cm,30 mm\r\n", "tspl: line 1: SIZE with bad parameters: SIZE 40 cm,30 mm"},
      {"PRINT 0\r\n", "tspl: line 1: PRINT with bad parameters: PRINT 0"},
      {"BITMAP 1,1,2,2,0,\x01\x02", "tspl: line 1: BITMAP data cut short: 2 of 4 bytes"},
      {"BITMAP 1,1,2,2,7,\x01\x02\x03\x04\r\n", "tspl: line 1: BITMAP with bad parameters: BITMAP 1,1,2,2,7"},
      {"\x1b!R", "tspl: unknown command \\x1B!R"},
  };
  for (const Row& row : rows) {
    TsplRun run = RunTspl(row.bytes);
    ASSERT_FALSE(run.warnings.empty()) << row.warning;
    EXPECT_EQ(run.warnings[0], row.warning);
  }
}

}  // namespace
}  // namespace tovira::emulator
