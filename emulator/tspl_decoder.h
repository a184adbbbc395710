// The label side of the printer emulator: a TSPL decoder of its own (it shares nothing with the
// open driver's encoder). Bytes go in as they arrive; each command line becomes a call of a
// LabelSink, the status request ESC ! ? an answer, each line it cannot account for a warning.
//
// The commands, after TSC's "TSPL/TSPL2 Programming Language" reference: one command a line, ended
// by CR LF (or LF alone), parameters separated by commas, texts in double quotes with \["] for a
// quote inside them (GBK bytes otherwise as they are):
//   SIZE w mm,h mm (or w,h in inches)     the label's size          -> LabelSink::Size
//   GAP m mm,n mm / BLINE m mm,n mm / SPEED n / DENSITY n / CODEPAGE n / SET ... / OFFSET m mm
//                                         media and head settings (accepted, nothing drawn)
//   CLS                                   clears the image buffer   -> LabelSink::Clear
//   DIRECTION n[,m]                       print direction 0 or 1 (180 degrees apart); m 1: mirrored
//   TEXT x,y,"font",rotation,xmul,ymul,[alignment,]"content"
//   BAR x,y,width,height
//   BARCODE x,y,"type",height,readable,rotation,narrow,wide,[alignment,]"content"
//   QRCODE x,y,ECC,cell,mode,rotation,[model,mask,]"content"
//   BITMAP x,y,widthBytes,height,mode,data   data: widthBytes x height bytes right after the comma
//   PRINT m[,n]                           prints m labels, each n times -> LabelSink::Print
//   FORMFEED / HOME                       feeds a blank label / finds the first label (nothing drawn)
//   ESC ! ?                               status, one byte answered at once (between commands)
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovira::emulator {

// What the label printer does with the commands it reads. Positions and sizes in dots.
class LabelSink {
 public:
  virtual ~LabelSink() = default;
  virtual void Size(int32_t widthDots, int32_t heightDots) = 0;
  virtual void Clear() = 0;
  // DIRECTION's two values: the print direction 0 or 1, and mirrored.
  virtual void Direction(int32_t direction, bool mirrored) = 0;
  // font: the built-in font's name ("1".."8", "TSS24.BF2"); rotation 0, 90, 180 or 270 degrees
  // clockwise about (x, y); content GBK. False when the font is not one the printer has.
  virtual bool Text(int32_t x, int32_t y, const std::string& font, int32_t rotation, int32_t xMul,
                    int32_t yMul, const std::string& content) = 0;
  virtual void Bar(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  // False when the barcode type is not one the emulator draws.
  virtual bool Barcode(int32_t x, int32_t y, const std::string& type, int32_t height, int32_t readable,
                       int32_t rotation, int32_t narrow, int32_t wide, const std::string& content) = 0;
  // level 'L', 'M', 'Q' or 'H'; cell: dots a module.
  virtual void QrCode(int32_t x, int32_t y, char level, int32_t cell, int32_t rotation,
                      const std::string& content) = 0;
  // data: widthBytes x height bytes, rows top to bottom, high bit leftmost, a 0 bit printed.
  // mode 0 overwrite, 1 or, 2 exclusive or.
  virtual void Bitmap(int32_t x, int32_t y, int32_t widthBytes, int32_t height, int32_t mode,
                      const std::string& data) = 0;
  virtual void Print(int32_t sets, int32_t copies) = 0;
};

// The label printer's fault states, as ESC ! ? reports them.
enum class LabelFault { kNone, kHeadOpen, kPaperOut, kRibbonOut, kPaused };

// The status byte answering ESC ! ?: 0 ready; bit 0 head open, bit 2 paper out, bit 3 ribbon out,
// bit 4 paused.
uint8_t LabelStatusByte(LabelFault fault);

class TsplDecoder {
 public:
  using Warn = std::function<void(const std::string&)>;
  using Reply = std::function<void(std::string_view)>;

  TsplDecoder(LabelSink& sink, LabelFault fault, Warn warn, Reply reply);

  void Feed(std::string_view bytes);
  // The stream ended: an unfinished line is read as a whole line; an unfinished BITMAP is a
  // warning.
  void EndOfStream();

 private:
  // Decodes one command at the front of bytes; the bytes used, 0 when it is incomplete.
  size_t DecodeOne(std::string_view bytes, bool atEnd);
  void Line(std::string_view line);
  bool MayPrint(const std::string& what);

  LabelSink& sink_;
  LabelFault fault_;
  Warn warn_;
  Reply reply_;
  std::string pending_;
  uint64_t line_ = 0;  // lines read, for the warnings
};

// The parameters of a command line after its keyword: split at the commas outside quotes, each
// trimmed of spaces; a quoted parameter is given without its quotes and with \["] read as a quote
// (GBK-aware: a trail byte is never read as a quote or a backslash). quoted tells which were.
struct TsplParameters {
  std::vector<std::string> values;
  std::vector<bool> quoted;
  bool wellFormed = true;  // false: a quote left open
};
TsplParameters SplitTsplParameters(std::string_view text);

}  // namespace tovira::emulator
