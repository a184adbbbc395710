// The receipt side of the printer emulator: an ESC/POS decoder of its own (it shares nothing with
// the open driver's encoder, so the two can disagree and the tests see it). Bytes go in as they
// arrive, in pieces of any size; each command it reads becomes a call of a ReceiptSink, each
// real-time status request an answer, each byte it cannot account for a warning.
//
// The commands, after the ESC/POS command reference (Epson's "ESC/POS Command Reference", the
// public manuals of the 58/80 mm printers that follow it):
//   LF                       print the line and feed          -> ReceiptSink::FeedLine
//   CR                       ignored (no automatic line feed)
//   ESC @                    initialize: modes back to their defaults, Chinese mode off
//   ESC ! n                  print mode: bit 0 font B, bit 3 bold, bit 4 double height,
//                            bit 5 double width, bit 7 underline
//   ESC $ nL nH              absolute position nL + 256 nH dots from the left margin
//   ESC E n, ESC - n, GS B n, ESC { n
//                            bold (n bit 0), underline (n 0/48 off, 1/49 one dot, 2/50 two
//                            dots), reverse (bit 0), upside down (bit 0)
//   ESC M n                  font A (0/48) or B (1/49)
//   GS ! n                   size: width - 1 in the high nibble, height - 1 in the low (1..8)
//   ESC d n                  print the line and feed n lines
//   ESC t n                  character code table (accepted; the text is drawn as GBK)
//   ESC 2, ESC 3 n, ESC SP n, ESC a n, GS P x y
//                            line spacing, character spacing, alignment, motion units: the paper
//                            is drawn with the defaults, so another value is a warning
//   GS r n                   status: 1 paper sensor (0x0F paper end, else 0), 2 drawer (0)
//   ESC p m t1 t2            drawer pulse                     -> ReceiptSink::Pulse
//   FS &, FS .               Chinese mode on, off (GBK double-byte characters)
//   GS w n, GS h n, GS f n, GS H n
//                            barcode module width, height, HRI font, HRI position
//   GS k m d1..dk NUL (m 0..6), GS k m n d1..dn (m 65..73)
//                            barcode of type m (0..6 read as 65..71) -> ReceiptSink::Barcode
//   GS ( k pL pH 49 65 n1 n2 / 49 67 n / 49 69 n / 49 80 48 d.. / 49 81 48
//                            QR: model, module size, error correction 48..51, store, print
//                                                             -> ReceiptSink::QrCode
//   GS v 0 m xL xH yL yH d.. raster image, m 0..3 / 48..51 doubling width (1) and height (2)
//                                                             -> ReceiptSink::Image
//   GS V m, GS V m n         cut (m 0/1/48/49), or feed n dots and cut (m 65/66)
//                                                             -> ReceiptSink::Cut
//   DLE EOT n                real-time status, n 1..4: one byte answered as the request arrives,
//                            ahead of the data before it (wherever its bytes lie, as printers do)
// Text bytes between commands are the line's text, in the modes of the moment; in Chinese mode a
// lead byte 0x81..0xFE takes the byte after it as its trail.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovira::emulator {

// What the receipt printer does with what it reads; the arguments are those of
// render::ReceiptPaper (simulator/README.md says what each means).
class ReceiptSink {
 public:
  virtual ~ReceiptSink() = default;
  virtual void Text(const std::string& gbk, int32_t originX, int32_t widthTimes, int32_t heightTimes,
                    int32_t fontType, int32_t fontStyle) = 0;
  // A code the printer cannot print (no data, not encodable, past the paper's edge) prints
  // nothing: the result says why; empty when it printed.
  virtual std::string Barcode(const std::string& data, int32_t originX, int32_t type, int32_t moduleWidth,
                              int32_t height, int32_t hriFont, int32_t hriPosition) = 0;
  virtual std::string QrCode(const std::string& text, int32_t moduleSize, int32_t level, int32_t version) = 0;
  // A raster image widthDots x heightDots, rows of (widthDots + 7) / 8 bytes, high bit leftmost.
  virtual void Image(int32_t originX, int32_t widthDots, int32_t heightDots,
                     const std::vector<uint8_t>& bits) = 0;
  virtual void FeedLine() = 0;
  virtual void Cut(int32_t feedDots) = 0;
  virtual void Pulse(int32_t pin, int32_t onMs, int32_t offMs) = 0;
};

// The receipt printer's fault states, as DLE EOT reports them.
enum class ReceiptFault { kNone, kPaperEnd, kCoverOpen, kOffline };

// The status byte answering DLE EOT n (1 printer, 2 offline cause, 3 error cause, 4 paper sensor)
// in state fault. Bits 1 and 4 are always set; 1: bit 3 offline; 2: bit 2 cover open, bit 5
// stopped by paper end; 4: bits 2-3 paper near end, bits 5-6 paper end. Unknown n: -1.
int32_t ReceiptStatusByte(int32_t n, ReceiptFault fault);

// The real-time status requests of a stream: DLE EOT n is executed as it arrives, before the data
// received ahead of it is printed (and also, as on a printer, where its three bytes happen to lie
// inside another command's data). Bytes go in as they arrive; the answers to send come out.
class EscPosRealTime {
 public:
  explicit EscPosRealTime(ReceiptFault fault) : fault_(fault) {}
  std::string Answers(std::string_view bytes);

 private:
  ReceiptFault fault_;
  std::string tail_;  // the last two bytes received, for a request split between reads
};

class EscPosDecoder {
 public:
  // Each warning is one line of text (no line end); answers go out through reply.
  using Warn = std::function<void(const std::string&)>;
  using Reply = std::function<void(std::string_view)>;

  // With answerRealTime, the decoder answers DLE EOT itself as the bytes are fed (EscPosRealTime);
  // without, whoever reads the link does, as they arrive, and the decoder only reads past them.
  EscPosDecoder(ReceiptSink& sink, ReceiptFault fault, Warn warn, Reply reply, bool answerRealTime = true);

  // Reads the next bytes of the stream; a command cut off at the end waits for the rest.
  void Feed(std::string_view bytes);
  // The stream ended: a command left incomplete is a warning; the modes stay (a new connection
  // talks to the same printer).
  void EndOfStream();

 private:
  // Decodes one command or text run at the front of pending_; returns the bytes it used, 0 when
  // the command is incomplete.
  size_t DecodeOne(std::string_view bytes);
  size_t DecodeEscape(std::string_view bytes);
  size_t DecodeGroup(std::string_view bytes);
  size_t DecodeQr(std::string_view bytes);
  void FlushText();
  void Unknown(std::string_view bytes, const std::string& why);
  // False, with a warning naming the byte at (default: the current command's), in a fault state.
  bool MayPrint(const char* what, int64_t at = -1);
  int32_t Style() const;
  void Reset();

  ReceiptSink& sink_;
  ReceiptFault fault_;
  Warn warn_;
  Reply reply_;
  std::string pending_;
  EscPosRealTime realTime_;
  bool answerRealTime_;
  uint64_t offset_ = 0;  // of pending_'s first byte in the stream
  size_t skipping_ = 0;  // bytes of an oversized command still to drop

  // The modes of the moment.
  int32_t font_ = 0;
  int32_t widthTimes_ = 1;
  int32_t heightTimes_ = 1;
  bool bold_ = false;
  int32_t underline_ = 0;
  bool reverse_ = false;
  bool upsideDown_ = false;
  bool chinese_ = false;
  int32_t position_ = -1;  // ESC $ not yet used for the coming item: -1
  int32_t barWidth_ = 3;
  int32_t barHeight_ = 162;
  int32_t hriFont_ = 0;
  int32_t hriPosition_ = 0;
  int32_t qrModule_ = 3;
  int32_t qrLevel_ = 0;
  std::string qrData_;
  bool qrStored_ = false;
  std::string text_;  // the text run not yet handed to the sink
  uint64_t textStart_ = 0;  // its first byte's offset
};

}  // namespace tovira::emulator
