// The open receipt driver's ESC/POS bytes: a table of calls and the bytes they make, the modes
// the encoder tracks, text that stays data, and the printer's status answers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "drivers/escpos/escpos_encoder.h"
#include "drivers/escpos/qr_image.h"

namespace tovira::escpos {
namespace {

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The bytes of ESC @ FS &, which begin every output after a (re)start.
const std::string kStart = "\x1B@\x1C&";

struct Case {
  const char* name;
  std::function<void(Encoder&, std::string&)> calls;
  std::string bytes;  // after the opening ESC @ FS &
};

TEST(EscPosEncoder, EachCallMakesItsBytes) {
  const Case cases[] = {
      {"plain text at the line start", [](Encoder& e, std::string& o) { e.Text(o, "Tea 12.00", 0, 1, 1, 0, 0); },
       "Tea 12.00"},
      {"text at an origin", [](Encoder& e, std::string& o) { e.Text(o, "A", 300, 1, 1, 0, 0); },
       std::string("\x1B$\x2C\x01", 4) + "A"},
      {"font B", [](Encoder& e, std::string& o) { e.Text(o, "A", 0, 1, 1, 1, 0); }, std::string("\x1BM\x01", 3) + "A"},
      {"font type 2 is font A", [](Encoder& e, std::string& o) { e.Text(o, "A", 0, 1, 1, 2, 0); }, "A"},
      {"size 2 x 3", [](Encoder& e, std::string& o) { e.Text(o, "A", 0, 2, 3, 0, 0); }, "\x1D!\x12" "A"},
      {"size 8 x 8", [](Encoder& e, std::string& o) { e.Text(o, "A", 0, 8, 8, 0, 0); }, "\x1D!\x77" "A"},
      {"sizes out of range are brought to 1 .. 8", [](Encoder& e, std::string& o) { e.Text(o, "A", 0, 0, 99, 0, 0); },
       "\x1D!\x07" "A"},
      {"bold", [](Encoder& e, std::string& o) { e.Text(o, "A", 0, 1, 1, 0, 0x01); }, std::string("\x1B" "E\x01" "A", 4)},
      {"underline one dot", [](Encoder& e, std::string& o) { e.Text(o, "A", 0, 1, 1, 0, 0x02); },
       std::string("\x1B-\x01" "A", 4)},
      {"underline two dots", [](Encoder& e, std::string& o) { e.Text(o, "A", 0, 1, 1, 0, 0x04); },
       std::string("\x1B-\x02" "A", 4)},
      {"both underline bits: two dots", [](Encoder& e, std::string& o) { e.Text(o, "A", 0, 1, 1, 0, 0x06); },
       std::string("\x1B-\x02" "A", 4)},
      {"reverse", [](Encoder& e, std::string& o) { e.Text(o, "A", 0, 1, 1, 0, 0x08); }, std::string("\x1D" "B\x01" "A", 4)},
      {"upside down", [](Encoder& e, std::string& o) { e.Text(o, "A", 0, 1, 1, 0, 0x10); },
       std::string("\x1B{\x01" "A", 4)},
      {"every style at once, in order",
       [](Encoder& e, std::string& o) { e.Text(o, "A", 10, 2, 2, 1, 0x1F); },
       std::string("\x1B$\x0A\x00\x1BM\x01\x1D!\x11\x1B" "E\x01\x1B-\x02\x1D" "B\x01\x1B{\x01" "A", 23)},
      {"GBK bytes go out unchanged", [](Encoder& e, std::string& o) { e.Text(o, "奶茶", 0, 1, 1, 0, 0); },
       "\xC4\xCC\xB2\xE8"},
      {"control bytes and DEL are not sent",
       [](Encoder& e, std::string& o) { e.Text(o, "a\x1B" "p\x01\x7F\x1D" "V\x42\n\tb", 0, 1, 1, 0, 0); }, "apVBb"},
      {"line feed", [](Encoder& e, std::string& o) { e.FeedLine(o); }, "\n"},
      {"partial cut after 50 dots", [](Encoder& e, std::string& o) { e.Cut(o, 50); }, "\x1DV\x42\x32"},
      {"cut distance brought into 0 .. 255", [](Encoder& e, std::string& o) { e.Cut(o, 900); }, "\x1DV\x42\xFF"},
      {"alignment before the text", [](Encoder& e, std::string& o) { e.SetAlign(1); e.Text(o, "A", 0, 1, 1, 0, 0); },
       std::string("\x1B" "a\x01" "A", 4)},
      {"alignment 0 is the printer's own", [](Encoder& e, std::string& o) { e.SetAlign(0); e.Text(o, "A", 0, 1, 1, 0, 0); },
       "A"},
      {"line spacing 24 dots, then back to the default",
       [](Encoder& e, std::string& o) { e.SetLineSpacing(24); e.FeedLine(o); e.SetLineSpacing(0); e.FeedLine(o); },
       "\x1B" "3\x18\n\x1B" "2\n"},
      {"right spacing", [](Encoder& e, std::string& o) { e.SetRightSpacing(2); e.Text(o, "A", 0, 1, 1, 0, 0); },
       std::string("\x1B \x02" "A", 4)},
      {"motion units 0 0 are the defaults: nothing", [](Encoder& e, std::string& o) { e.SetMotionUnit(0, 0); e.FeedLine(o); },
       "\n"},
      {"motion units", [](Encoder& e, std::string& o) { e.SetMotionUnit(180, 180); e.FeedLine(o); }, "\x1DP\xB4\xB4\n"},
      {"CODE128 with its code-set selector",
       [](Encoder& e, std::string& o) { e.Barcode(o, "{A12345", 0, 73, 2, 60, 0, 2); },
       std::string("\x1Dw\x02\x1Dh\x3C\x1D" "f\x00\x1DH\x02\x1Dk\x49\x07{A12345", 23)},
      {"barcode at an origin, font B, both sides",
       [](Encoder& e, std::string& o) { e.Barcode(o, "123456789012", 40, 67, 3, 80, 1, 3); },
       std::string("\x1B$\x28\x00\x1Dw\x03\x1Dh\x50\x1D" "f\x01\x1DH\x03\x1Dk\x43\x0C" "123456789012", 32)},
      {"barcode values brought into range; an unknown HRI position is none",
       [](Encoder& e, std::string& o) { e.Barcode(o, "{B1", 0, 73, 9, 999, 7, 9); },
       std::string("\x1Dw\x06\x1Dh\xFF\x1D" "f\x00\x1DH\x00\x1Dk\x49\x03{B1", 19)},
      {"QR code: model 2, size, level, store, print",
       [](Encoder& e, std::string& o) { e.QrCode(o, "hello", {6, 1}); },
       std::string("\x1D(k\x04\x00\x31\x41\x32\x00"
                   "\x1D(k\x03\x00\x31\x43\x06"
                   "\x1D(k\x03\x00\x31\x45\x31"
                   "\x1D(k\x08\x00\x31\x50\x30hello"
                   "\x1D(k\x03\x00\x31\x51\x30",
                   46)},
      {"drawer kick on pin 2", [](Encoder& e, std::string& o) { e.KickDrawer(o); }, std::string("\x1Bp\x00\x19\xFA", 5)},
      {"raster image", [](Encoder& e, std::string& o) { e.RasterImage(o, "\xF0\x0F", 1, 2); },
       std::string("\x1Dv0\x00\x01\x00\x02\x00\xF0\x0F", 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Encoder encoder;
    std::string out;
    c.calls(encoder, out);
    EXPECT_EQ(Hex(out), Hex(kStart + c.bytes));
  }
}

TEST(EscPosEncoder, QrLevelsAndModuleSizes) {
  const std::pair<int32_t, char> levels[] = {{0, 48}, {'L', 48}, {1, 49}, {'M', 49}, {2, 50},
                                             {'Q', 50}, {3, 51}, {'H', 51}, {7, 49}, {-1, 49}};
  for (auto [level, byte] : levels) {
    Encoder encoder;
    std::string out;
    ASSERT_TRUE(encoder.QrCode(out, "x", {3, level}));
    EXPECT_EQ(out.substr(4 + 9 + 8, 8), std::string("\x1D(k\x03\x00\x31\x45", 7) + byte) << level;
  }
  for (auto [size, byte] : {std::pair{1, 1}, {16, 16}, {0, 1}, {40, 16}}) {
    Encoder encoder;
    std::string out;
    ASSERT_TRUE(encoder.QrCode(out, "x", {size, 1}));
    EXPECT_EQ(static_cast<int>(out[4 + 9 + 7]), byte) << size;
  }
}

TEST(EscPosEncoder, TracksModesSoPlainLinesCostTheirTextAndFeed) {
  Encoder encoder;
  std::string first, second, third;
  encoder.Text(first, "Milk tea", 10, 2, 2, 0, 0x01);
  encoder.FeedLine(first);
  encoder.Text(second, "Milk tea", 10, 2, 2, 0, 0x01);
  encoder.FeedLine(second);
  // A second identical line sends no mode byte: its position, its text and its feed.
  EXPECT_EQ(Hex(second), Hex(std::string("\x1B$\x0A\x00", 4) + "Milk tea\n"));
  // Back to plain: each mode that changes is sent once, then plain lines cost text + 1.
  encoder.Text(third, "x", 0, 1, 1, 0, 0);
  EXPECT_EQ(Hex(third), Hex(std::string("\x1D!\x00\x1B" "E\x00" "x", 7)));
  std::string plain;
  encoder.FeedLine(plain);
  encoder.Text(plain, "Green tea 8.00", 0, 1, 1, 0, 0);
  encoder.FeedLine(plain);
  EXPECT_EQ(plain, "\nGreen tea 8.00\n");
}

TEST(EscPosEncoder, RestartSendsTheOpeningAgainAndForgetsTheModes) {
  Encoder encoder;
  std::string out;
  encoder.Text(out, "A", 0, 1, 1, 0, 0x01);
  out.clear();
  encoder.Restart();
  encoder.Text(out, "A", 0, 1, 1, 0, 0x01);
  EXPECT_EQ(Hex(out), Hex(kStart + "\x1B" "E\x01" "A"));
}

TEST(EscPosEncoder, SettingsChooseChineseModeAndCut) {
  Encoder encoder({.chineseMode = false, .fullCut = true});
  std::string out;
  encoder.Cut(out, 0);
  EXPECT_EQ(Hex(out), Hex(std::string("\x1B@\x1C.\x1DV\x41\x00", 8)));
}

TEST(EscPosEncoder, RefusesWhatItsCommandsCannotCarry) {
  Encoder encoder;
  std::string out;
  EXPECT_FALSE(encoder.Barcode(out, std::string(256, '1'), 0, 73, 2, 60, 0, 2));
  EXPECT_FALSE(encoder.Barcode(out, "", 0, 73, 2, 60, 0, 2));
  EXPECT_FALSE(encoder.Barcode(out, "123", 0, 74, 2, 60, 0, 2));
  EXPECT_FALSE(encoder.Barcode(out, "123", 0, 4, 2, 60, 0, 2));
  EXPECT_FALSE(encoder.QrCode(out, "", {3, 1}));
  EXPECT_FALSE(encoder.QrCode(out, std::string(7090, '1'), {3, 1}));
  EXPECT_FALSE(encoder.RasterImage(out, "\x01", 1, 2));
  EXPECT_FALSE(encoder.SetAlign(3));
  EXPECT_FALSE(encoder.SetLineSpacing(256));
  EXPECT_EQ(out, "");  // nothing appended, not even the opening
  EXPECT_TRUE(encoder.Barcode(out, std::string(255, '1'), 0, 73, 2, 60, 0, 2));
  EXPECT_EQ(static_cast<uint8_t>(out[4 + 12 + 3]), 255);
}

TEST(EscPosEncoder, QrStoreCountsTheDataInBytes) {
  Encoder encoder;
  std::string out;
  std::string data(1000, 'z');
  ASSERT_TRUE(encoder.QrCode(out, data, {3, 1}));
  size_t store = 4 + 9 + 8 + 8;
  EXPECT_EQ(Hex(out.substr(store, 8)), Hex(std::string("\x1D(k\xEB\x03\x31\x50\x30", 8)));  // 1003
}

TEST(EscPosStatus, DecodesTheThreeRealTimeAnswers) {
  struct StatusCase {
    uint8_t replies[3];
    int32_t count;
    int32_t bits;
  };
  const StatusCase cases[] = {
      {{0x12, 0x12, 0x12}, 3, 0},
      {{0x1A, 0x12, 0x12}, 3, kStatusOffline},
      {{0x1A, 0x16, 0x12}, 3, kStatusOffline | kStatusCoverOpen},
      {{0x1A, 0x32, 0x72}, 3, kStatusOffline | kStatusPaperEnd},
      {{0x12, 0x12, 0x1E}, 3, kStatusPaperNearEnd},
      {{0x12, 0x52, 0x12}, 3, kStatusError},
      {{0x16, 0x12, 0x12}, 3, kStatusDrawerOpen},
      {{0x12, 0x1A, 0x12}, 3, kStatusFeedButton},
      {{0x12, 0x12, 0x12}, 2, -1},  // an answer missing
      {{0x13, 0x12, 0x12}, 3, -1},  // bit 0 set: no status byte
      {{0x12, 0x92, 0x12}, 3, -1},  // bit 7 set
      {{0x12, 0x12, 0x02}, 3, -1},  // bit 4 clear
  };
  for (const StatusCase& c : cases) {
    EXPECT_EQ(DecodeRealTimeStatus(c.replies, c.count), c.bits) << Hex(std::string(c.replies, c.replies + 3));
  }
  EXPECT_TRUE(StatusStopsPrinting(kStatusPaperEnd | kStatusPaperNearEnd));
  EXPECT_FALSE(StatusStopsPrinting(kStatusPaperNearEnd | kStatusDrawerOpen));
  EXPECT_FALSE(StatusStopsPrinting(-1));
  uint8_t paper = 0x0C;
  EXPECT_EQ(DecodePaperSensorStatus(&paper, 1), kStatusPaperEnd);
  paper = 0x03;
  EXPECT_EQ(DecodePaperSensorStatus(&paper, 1), kStatusPaperNearEnd);
  paper = 0x10;
  EXPECT_EQ(DecodePaperSensorStatus(&paper, 1), -1);
  EXPECT_EQ(DecodePaperSensorStatus(&paper, 0), -1);
  EXPECT_EQ(Hex(std::string(Encoder::StatusQuery())), "10 04 01 10 04 02 10 04 04");
}

TEST(QrImage, DrawsTheSymbolWithItsQuietZoneAtTheModuleSize) {
  RasterBits image;
  ASSERT_TRUE(QrRasterImage("hello", 3, 1, 0, image));
  // Version 1: 21 modules and 4 of quiet zone each side, 3 dots each: 87 dots, 11 bytes a row.
  EXPECT_EQ(image.rows, 87);
  EXPECT_EQ(image.widthBytes, 11);
  auto dark = [&](int32_t x, int32_t y) {
    return (static_cast<uint8_t>(image.bits[static_cast<size_t>(y) * image.widthBytes + x / 8]) >> (7 - x % 8)) & 1;
  };
  EXPECT_EQ(dark(11, 11), 0);  // quiet zone
  EXPECT_EQ(dark(12, 12), 1);  // the finder pattern's corner
  EXPECT_EQ(dark(12 + 20 * 3 + 2, 12), 1);
  EXPECT_EQ(dark(12 + 21 * 3, 12), 0);
  // A version too small for the text is replaced by the smallest that holds it.
  ASSERT_TRUE(QrRasterImage(std::string(100, 'a'), 1, 'H', 1, image));
  EXPECT_GT(image.rows, 21 + 8);
  EXPECT_FALSE(QrRasterImage("", 3, 1, 0, image));
}

}  // namespace
}  // namespace tovira::escpos
