// A picture of one receipt as a thermal receipt printer prints it: 8 dots per millimetre across the
// printable width of the paper, line by line, in the printer's bitmap fonts, with barcodes and QR
// codes as real symbols, down to the cut. Pixels are 8-bit gray: 255 blank paper, 0 ink.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tovira::render {

// The printable width of receipt paper in dots: 576 for 80 mm paper, 384 for 58 mm.
inline constexpr int32_t kReceipt80mmDots = 576;
inline constexpr int32_t kReceipt58mmDots = 384;
// One picture of a receipt holds at most this many rows (two metres of paper); a longer receipt
// goes on in its next picture, and a line is never split between two.
inline constexpr int32_t kMaxReceiptDots = 16000;

// Font styles of a text , bits that combine.
inline constexpr int32_t kReceiptBold = 0x01;
inline constexpr int32_t kReceiptUnderline = 0x02;       // one dot thick
inline constexpr int32_t kReceiptThickUnderline = 0x04;  // two dots thick
inline constexpr int32_t kReceiptReverse = 0x08;         // white on black
inline constexpr int32_t kReceiptUpsideDown = 0x10;      // turned by 180 degrees

// The barcode type of CODE128 among the printer's barcode types.
inline constexpr int32_t kBarcodeCode128 = 73;

class ReceiptPicture {
 public:
  explicit ReceiptPicture(int32_t widthDots);

  int32_t Width() const { return width_; }
  // Rows printed so far on the picture being filled (the current line is not among them until it
  // is fed).
  int32_t Height() const { return static_cast<int32_t>(pixels_.size() / static_cast<size_t>(width_)); }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }

  // The pictures of this receipt that are full: a line (or the cut) that does not fit under the
  // kMaxReceiptDots rows of the picture being filled ends that picture and starts the next, blank
  // one. Hands over the full pictures' pixels (Width() wide, rows top to bottom), oldest first,
  // and forgets them; each is full only once.
  std::vector<std::vector<uint8_t>> TakeFullPictures();
  // Something is on the current line, waiting for its feed.
  bool LineStarted() const { return !line_.empty(); }

  // Puts GBK text on the current line from originX dots on, or right after what is already on it
  // when that reaches further. Font type 1 is font B (9 x 17 dots a character), any other font A
  // (12 x 24); a double-byte character is two characters wide. widthTimes and heightTimes magnify
  // each dot, 1 to 8 (values outside are brought into that range). fontStyle holds the kReceipt*
  // bits. Text that reaches the right edge goes on at the start of a new line, as on the printer;
  // control characters are not printed.
  void Text(std::string_view gbk, int32_t originX, int32_t widthTimes, int32_t heightTimes,
            int32_t fontType, int32_t fontStyle);

  // Puts a barcode on the current line at originX: for type kBarcodeCode128, the data in the
  // printer's CODE128 form (see Code128Characters) as CODE128 bars moduleWidth dots wide (1..6)
  // and height dots high (1..255), with the characters printed in font A (hriFont 0) or B (1) above
  // (hriPosition 1), below (2), on both sides (3) or not at all (any other value). Another type
  // prints a bracketed note in font B instead (it is not simulated). As on a printer, a CODE128
  // barcode without data characters, one that cannot be encoded or one whose bars would run past
  // the right edge prints nothing: the result then says why (in English); empty when it printed.
  std::string Barcode(std::string_view data, int32_t originX, int32_t type, int32_t moduleWidth,
                      int32_t height, int32_t hriFont, int32_t hriPosition);

  // Puts a QR code of text at the left margin, with its quiet zone of four modules around it:
  // moduleSize dots a module (1..16); level 0, 1, 2, 3 or 'L', 'M', 'Q', 'H' (any other: M);
  // version 1..40, or 0 (or too small for the text) for the smallest that holds it. An empty text,
  // one that fits no QR code, or a symbol whose modules would run past the right edge prints
  // nothing: the result then says why (in English); empty when it printed.
  std::string QrCode(std::string_view text, int32_t moduleSize, int32_t level, int32_t version);

  // Puts a raster image on the current line at originX: widthDots x heightDots dots, rows top to
  // bottom, each row (widthDots + 7) / 8 bytes with the leftmost dot in the high bit of its byte, a
  // set bit inked. Its rows are printed with the line, like a QR code's; nothing when a side is not
  // positive or bits holds fewer bytes than the image needs.
  void Image(int32_t originX, int32_t widthDots, int32_t heightDots, const std::vector<uint8_t>& bits);

  // Prints the current line and moves the paper on by its height: the tallest thing on it and six
  // dots of line spacing, at least 30 dots (the height of an empty line).
  void FeedLine();

  // Feeds a started line, then feedDots more dots of blank paper (0..255), and draws the cut as a
  // dashed line: the picture ends there. False, with nothing done, when nothing was printed.
  bool Cut(int32_t feedDots);

  // The picture being filled as a PNG file's bytes; empty if it has no rows or encoding failed.
  std::vector<uint8_t> EncodePng() const;

 private:
  // A block of ink on the current line, bottom-aligned in the line: coverage 0 blank to 255 ink.
  struct Block {
    int32_t x = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> ink;
  };

  void Put(Block block);
  // Appends a band of rows blank paper to the picture being filled, first moving on to the next
  // picture when the band does not fit under kMaxReceiptDots; the band's first row.
  int32_t AppendBand(int32_t rows);

  int32_t width_;
  std::vector<Block> line_;
  int32_t penX_ = 0;  // where text goes on after what the line already holds
  std::vector<uint8_t> pixels_;
  std::vector<std::vector<uint8_t>> fullPictures_;
  bool printed_ = false;  // anything was fed onto the receipt, in any of its pictures
};

}  // namespace tovira::render
