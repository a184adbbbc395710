// The TSPL encoder of the open tsclib.dll: calls in, bytes out, no I/O. Every function returns
// the bytes of whole command lines, each ended by CR LF, or an empty string when a value cannot
// be put into a command safely (then nothing at all is sent).
//
// The commands follow the public TSPL/TSPL2 programming reference of TSC label printers (the
// "TSC BAR CODE PRINTER SERIES PROGRAMMING MANUAL"): a command line ends at CR or LF; a double
// quote begins and ends an expression (a string); blanks outside strings are ignored; strings are
// expressions, so "A"+CHR$(13)+"B" is one string; inside a string \["] stands for a double quote.
// Numbers are written in their shortest decimal form, positions and sizes in printer dots.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tovira::tspl {

// A host text as one TSPL string expression, quotes included: "text". A double quote becomes
// \["]; a control byte (below 0x20, and 0x7F) leaves the string and is joined to it as CHR$(n),
// so neither can end the string, the command line, or start another command. Other bytes (GBK
// double-byte characters among them, whose bytes are never a quote or a control byte) stay as
// they are.
std::string QuoteText(std::string_view text);

// Whether text is a decimal number as the host hands setup's and printlabel's values over: digits
// with at most one decimal point between them, nothing else (no sign, no blank).
bool IsPlainNumber(std::string_view text);

// setup: SIZE width mm,height mm; GAP gap mm,offset mm (sensor "1": BLINE, the black mark sensor);
// SPEED speed; DENSITY density. Empty when a value is not a plain number or the sensor is neither
// "0" nor "1".
struct SetupValues {
  std::string_view width;
  std::string_view height;
  std::string_view speed;
  std::string_view density;
  std::string_view sensor;
  std::string_view gap;
  std::string_view offset;
};
std::string EncodeSetup(const SetupValues& values);

// The single setup commands, from numbers in millimetres or the printer's own scale.
std::string EncodeSize(std::string_view widthMm, std::string_view heightMm);
std::string EncodeGap(std::string_view gapMm, std::string_view offsetMm);
std::string EncodeBlackLine(std::string_view heightMm, std::string_view offsetMm);
std::string EncodeSpeed(std::string_view speed);
std::string EncodeDensity(std::string_view density);

// sendcommand: the host's command as it stands, then CR LF. The one entry whose text is a command.
std::string EncodeCommand(std::string_view command);

// DIRECTION n[,mirror].
std::string EncodeDirection(int32_t direction, std::optional<int32_t> mirror = std::nullopt);

// clearbuffer: CLS.
std::string EncodeClearBuffer();

// printlabel: PRINT sets[,copies]. Empty when a value is not a whole number (digits only).
std::string EncodePrint(std::string_view sets, std::optional<std::string_view> copies);

// formfeed: FORMFEED, one blank label out.
std::string EncodeFormFeed();

// nobackfeed: SET TEAR OFF. With tear-off on, the printer feeds each printed label out to the
// tear bar and pulls the next one back before printing; off, labels stop where they were printed
// and nothing is fed back.
std::string EncodeNoBackfeed();

// BARCODE x,y,"type",height,readable,rotation,narrow,wide[,alignment],"content" (alignment is
// TSPL2's, left out when not given).
struct Barcode {
  int32_t x = 0;
  int32_t y = 0;
  std::string_view type = "128";
  int32_t height = 50;
  int32_t readable = 1;
  int32_t rotation = 0;
  int32_t narrow = 2;
  int32_t wide = 2;
  std::optional<int32_t> alignment;
  std::string_view content;
};
std::string EncodeBarcode(const Barcode& barcode);

// printerfont: TEXT x,y,"font",rotation,xMultiplication,yMultiplication[,alignment],"content"
// with one of the printer's own fonts ("1".."8", "TSS24.BF2", ...).
struct Text {
  int32_t x = 0;
  int32_t y = 0;
  std::string_view font = "3";
  int32_t rotation = 0;
  int32_t xMultiplication = 1;
  int32_t yMultiplication = 1;
  std::optional<int32_t> alignment;
  std::string_view content;
};
std::string EncodeText(const Text& text);

// QRCODE x,y,ecc,cellWidth,mode,rotation[,model[,mask]],"content". ecc is L, M, Q or H, mode A
// or M, model M1 or M2 and mask S0..S8 (given as their letters and digits); anything else gives
// an empty result.
struct QrCode {
  int32_t x = 0;
  int32_t y = 0;
  std::string_view ecc = "M";
  int32_t cellWidth = 4;
  std::string_view mode = "A";
  int32_t rotation = 0;
  std::optional<std::string_view> model;
  std::optional<std::string_view> mask;
  std::string_view content;
};
std::string EncodeQrCode(const QrCode& code);

// BITMAP x,y,widthBytes,height,mode,data: widthBytes x height bytes of rows top to bottom, the
// leftmost dot in the highest bit, a 0 bit printing a dot and a 1 bit leaving the paper blank.
// mode 0 overwrites what lies under it, 1 ORs, 2 XORs. Empty when data is not widthBytes x height
// bytes or a size is below 1.
std::string EncodeBitmap(int32_t x, int32_t y, int32_t widthBytes, int32_t height, int32_t mode,
                         std::span<const uint8_t> data);

// downloadpcx: DOWNLOAD "NAME",size,data: stores a file in the printer's memory for PUTPCX.
std::string EncodeDownload(std::string_view fileName, std::span<const uint8_t> data);

// The status query of two-way links, <ESC>!?: the printer answers one status byte at once, even
// in the middle of a label (it is not a command line and needs no line end).
std::string EncodeStatusQuery();

// What one status byte of <ESC>!? says. 0x00 is ready; the bits are: 0x01 head open, 0x02 paper
// jam, 0x04 paper out, 0x08 ribbon out, 0x10 paused, 0x20 printing, 0x40 cover open (some
// models), 0x80 other error. Every bit but printing stops a label.
inline constexpr uint8_t kStatusHeadOpen = 0x01;
inline constexpr uint8_t kStatusPaperJam = 0x02;
inline constexpr uint8_t kStatusPaperOut = 0x04;
inline constexpr uint8_t kStatusRibbonOut = 0x08;
inline constexpr uint8_t kStatusPaused = 0x10;
inline constexpr uint8_t kStatusPrinting = 0x20;
inline constexpr uint8_t kStatusCoverOpen = 0x40;
inline constexpr uint8_t kStatusOtherError = 0x80;
bool StatusAllowsPrinting(uint8_t status);
// The conditions of a status byte in words ("head open, paper out"); "ready" for none.
std::string DescribeStatus(uint8_t status);

}  // namespace tovira::tspl
