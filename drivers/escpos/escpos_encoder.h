// The ESC/POS encoder of the open receipt driver: calls in, bytes out, no I/O, so a table of
// (call, bytes) tests it, the way python-escpos keeps one method per command and tests the bytes
// it emits. It tracks the modes the printer holds and sends a mode command only when a call needs
// another mode than the printer's: a run of plain lines costs their text bytes and line feeds.
//
// The commands, as the public ESC/POS references describe them (Epson's "ESC/POS Command
// Reference", python-escpos's constants.py, receiptline's and receipt-printer-encoder's encoders):
//   ESC @                 initialize; FS & / FS . Chinese (double-byte) character mode on / off
//   ESC $ nL nH           absolute print position, in dots from the line's start
//   ESC a n               alignment 0 left, 1 centre, 2 right
//   ESC M n               font A (0) or B (1)
//   GS ! n                character size: width - 1 in the high nibble, height - 1 in the low
//   ESC E n / ESC - n     emphasis on/off; underline 0, 1 or 2 dots
//   GS B n / ESC { n      reverse (white on black); upside-down
//   ESC 2 / ESC 3 n       default line spacing / n dots; ESC SP n right-side character spacing
//   GS P x y              motion units
//   LF                    print the line and feed it
//   GS V m n              feed n and cut: m 65 full, 66 partial
//   GS w, GS h, GS f, GS H  barcode module width, height, HRI font, HRI position
//   GS k m n d1..dn       barcode of type m (65 UPC-A .. 73 CODE128) with n data bytes
//   GS ( k                QR code: 165 model, 167 module size, 169 error correction, 180 store,
//                         181 print
//   GS v 0 m xL xH yL yH  raster bit image
//   ESC p m t1 t2         drawer kick pulse
//   DLE EOT n             real-time status (1 printer, 2 offline cause, 4 paper sensor)
//   GS r 1                paper sensor status, sent when the data before it has been processed
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovira::escpos {

struct EncoderSettings {
  bool chineseMode = true;  // FS & after ESC @: the host's GBK bytes print as Chinese characters
  bool fullCut = false;     // GS V 65 (full) instead of GS V 66 (partial)
};

// The modes a printer holds after ESC @, and that the encoder believes it holds now.
struct PrinterModes {
  int32_t font = 0;     // 0 A, 1 B
  int32_t width = 1;    // 1 .. 8
  int32_t height = 1;   // 1 .. 8
  bool bold = false;
  int32_t underline = 0;  // 0, 1, 2 dots
  bool reverse = false;
  bool upsideDown = false;
  int32_t align = 0;        // 0 left, 1 centre, 2 right
  int32_t lineSpacing = -1;  // -1: the printer's default (ESC 2), else dots (ESC 3 n)
  int32_t rightSpacing = 0;
  int32_t motionX = 0, motionY = 0;  // GS P; 0 0 the printer's defaults
  bool operator==(const PrinterModes&) const = default;
};

// A QR code's parameters as the simulated printer reads them.
struct QrParameters {
  int32_t moduleSize = 3;  // dots, 1 .. 16
  int32_t level = 1;       // 0/'L', 1/'M', 2/'Q', 3/'H'; anything else M
};

class Encoder {
 public:
  explicit Encoder(EncoderSettings settings = {}) : settings_(settings) {}

  // The printer may have lost its modes (a new link, a new spool document, POS_Reset): the next
  // output begins with ESC @ and the character mode, and the modes are the printer's defaults.
  void Restart() { restartPending_ = true; }
  bool RestartPending() const { return restartPending_; }
  // ESC @ and the character mode now (POS_Reset).
  void Initialize(std::string& out) {
    Restart();
    Begin(out);
  }

  // Mode settings that print nothing: recorded, and sent before the next output that needs them.
  // False for a value out of range (nothing is recorded).
  bool SetAlign(int32_t mode);
  bool SetLineSpacing(int32_t dots);
  bool SetRightSpacing(int32_t dots);
  bool SetMotionUnit(int32_t horizontal, int32_t vertical);

  // Text at originX (dots) in fontType (1 B, else A), magnified 1..8 (other values are brought into
  // that range), with the style bits 0x01 bold, 0x02 / 0x04 underline one / two dots, 0x08 reverse,
  // 0x10 upside down. Control bytes (below 0x20, and 0x7F) are not sent: a text is data, never a
  // command. GBK bytes go out as they are.
  void Text(std::string& out, std::string_view text, int32_t originX, int32_t widthTimes, int32_t heightTimes,
            int32_t fontType, int32_t fontStyle);
  // LF.
  void FeedLine(std::string& out);
  // GS V 65/66 n: feed distance (0..255 dots) and cut, partial or full by the settings.
  void Cut(std::string& out, int32_t distance);

  // A one-dimensional barcode of type 65..73 (73 CODE128, whose data starts with its code-set
  // selector such as "{A") at originX, modules moduleWidth dots (1..6), height dots (1..255), the
  // characters in font A (0) or B (1) above (1), below (2), both (3) or not at all. False, with
  // nothing appended, for another type, empty data or data longer than GS k can count (255 bytes).
  bool Barcode(std::string& out, std::string_view data, int32_t originX, int32_t type, int32_t moduleWidth,
               int32_t height, int32_t hriFont, int32_t hriPosition);
  // A QR code through the printer's own encoder: model 2, the module size, the error correction,
  // the data stored (its length counted in bytes) and printed. False, with nothing appended, for
  // empty data or more than a QR code holds (7089 bytes).
  bool QrCode(std::string& out, std::string_view data, const QrParameters& qr);
  // A raster image, GS v 0: widthBytes bytes a row (8 dots each, the most significant bit leftmost,
  // 1 black), rows rows. False for an image GS v 0 cannot count.
  bool RasterImage(std::string& out, std::string_view bits, int32_t widthBytes, int32_t rows);
  // ESC p 0 25 250: a 50 ms pulse on drawer pin 2, 500 ms off (python-escpos's CD_KICK_2).
  void KickDrawer(std::string& out);
  // What the modes would be if everything recorded were sent.
  const PrinterModes& Printer() const { return printer_; }

  // The real-time status queries DLE EOT 1, 2 and 4, whose three answers come back in this order.
  static std::string_view StatusQuery();
  // GS r 1: the paper sensor's state once the data before it has been processed.
  static std::string_view PaperSensorQuery();

 private:
  void Begin(std::string& out);
  void LineModes(std::string& out);
  void Align(std::string& out);
  void Position(std::string& out, int32_t originX);

  EncoderSettings settings_;
  PrinterModes printer_;  // what the printer holds
  PrinterModes wanted_;   // the line settings recorded (align, spacings, motion)
  bool restartPending_ = true;
};

// The status bits of POS_RTQueryStatus, POS_NETQueryStatus and POS_QueryStatus.
enum StatusBit : int32_t {
  kStatusOffline = 0x01,
  kStatusCoverOpen = 0x02,
  kStatusPaperEnd = 0x04,
  kStatusPaperNearEnd = 0x08,
  kStatusError = 0x10,
  kStatusDrawerOpen = 0x20,  // drawer kick-out connector pin 3 high
  kStatusFeedButton = 0x40,  // paper being fed by the feed button
};

// The bits of the three DLE EOT answers (1, 2, 4, in that order; count of them received). -1 when
// an answer is missing or is no status byte (each has bit 1 and bit 4 set, bits 0 and 7 clear).
int32_t DecodeRealTimeStatus(const uint8_t* replies, int32_t count);
// The bits of a GS r 1 answer, or -1.
int32_t DecodePaperSensorStatus(const uint8_t* reply, int32_t count);
// Whether a status stops printing: offline, cover open or paper end.
inline bool StatusStopsPrinting(int32_t bits) {
  return bits >= 0 && (bits & (kStatusOffline | kStatusCoverOpen | kStatusPaperEnd)) != 0;
}

}  // namespace tovira::escpos
