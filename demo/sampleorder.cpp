// sampleorder: the whole order of a tea shop, printed the way a point-of-sale program prints it
// through tovira.dll. Read it as a model for your own host: each step says what it does, what it
// returns and what to do when it fails.
//
// One order makes one receipt (a double-size shop name, the items, the total, the order number as
// a CODE128 barcode, a QR code of the order's web page) and one label for each cup, to stick on the
// cup. The receipt printer is reached through its Windows printer driver, the label printer through
// the TSC library and its driver. Given two arguments, "sampleorder RECEIPT_ADDRESS LABEL_PRINTER",
// it prints instead to a receipt printer on the network at RECEIPT_ADDRESS (host or host:port) and
// to the label printer LABEL_PRINTER, the name the TSC library opens (with the open tsclib.dll a
// network printer's host:port): scripts/demo-run.sh prints so through the open drivers to the
// printer emulator tovira-printer.
//
// Building: include "tovira.h" and link the import library of tovira.dll; ship tovira.dll beside
// your program, with the printer makers' POSDLL.dll, tsclib.dll and bpladll.dll and Log.dll. (A
// host may instead load tovira.dll at run time and bind the exports by name, as printdemo does.)
//
// Texts: every text you hand the library is a narrow string in code page 936 (GBK), the code page
// of Chinese Windows. This file is UTF-8 and is compiled with -fexec-charset=CP936, so its Chinese
// literals become GBK bytes; a host that holds its texts in UTF-8 or UTF-16 converts them to GBK
// first (WideCharToMultiByte with code page 936).
#include "tovira.h"

#include <cstdio>
#include <string>

namespace {

// The configuration: nineteen values, each followed by "|", in the library's fixed order. Build it
// from your program's own settings; values you do not use still hold their place.
const char* const kSettings[19] = {
    "POS-80",             // receipt printer: the name of its Windows printer driver
    "0",                  // (reserved)
    "80",                 // receipt paper width in mm: 80 or 58
    "All",                // (reserved)
    "LPT1",               // receipt printer on a parallel port: the port
    "4",                  // receipt connection: 0 serial, 1 parallel, 2 USB, 3 network, 4 driver
    "USB001",             // receipt printer on USB: the port
    "192.168.1.87",       // receipt printer on the network: its address
    "Label-40x30",        // label printer: the name of its Windows printer driver
    "7",                  // days of log files to keep
    "40",                 // label width in mm
    "30",                 // label height in mm
    "4",                  // label print speed
    "8",                  // label print density
    "0",                  // label library: 0 TSC (tsclib.dll), 1 BPLA (bpladll.dll)
    "1",                  // (reserved)
    "1",                  // (reserved)
    "192.168.1.89:9100",  // label printer on the network (BPLA library): address:port
    "4",                  // label connection (BPLA library): 4 driver, 3 network
};

// What a shop's program knows of an order.
struct Cup {
  const char* name;     // what is in the cup
  const char* options;  // how the customer wants it
  const char* price;    // as printed
};

struct Order {
  const char* number;
  const char* time;
  Cup cups[2];
  const char* total;
  const char* url;  // where the customer can see the order
};

const Order kOrder = {
    "20250601-0042",
    "2025-06-01 12:30",
    {{"草莓果茶 大杯", "少冰 半糖 加珍珠", "18.00"}, {"芒果冰沙 中杯", "去冰 全糖", "16.00"}},
    "34.00",
    "https://example.com/o/20250601-0042",
};

// Font arguments of PrintDataLine: font type 0 is the printer's normal font (12 x 24 dots a
// character, 24 x 24 a Chinese one), 1 its small font; style 0 is plain; the two times magnify
// the width and the height, 1 to 8.
constexpr int kNormalFont = 0;
constexpr int kPlain = 0;

// One receipt line, left-aligned. PrintDataLine feeds the paper by one line after the text.
bool ReceiptLine(const std::string& text, int widthTimes = 1, int heightTimes = 1) {
  return PrintDataLine(text.c_str(), kNormalFont, kPlain, widthTimes, heightTimes);
}

// The item text on the left, the price right-aligned in the 46 columns of an 80-mm receipt (a
// Chinese character takes two columns, as it takes two bytes in GBK).
std::string ItemLine(const char* item, const char* price) {
  std::string line = item;
  std::string right = price;
  const size_t columns = 46;
  if (line.size() + right.size() < columns) line.append(columns - line.size() - right.size(), ' ');
  return line + right;
}

bool PrintReceipt(const Order& order) {
  bool printed = true;
  // The shop's name at twice the width and height.
  printed &= ReceiptLine("鲜果茶坊", 2, 2);
  printed &= ReceiptLine(std::string("订单 ") + order.number);
  printed &= ReceiptLine(std::string("时间 ") + order.time);
  printed &= ReceiptLine("----------------------------------------------");
  for (const Cup& cup : order.cups) {
    printed &= ReceiptLine(ItemLine(cup.name, cup.price));
    printed &= ReceiptLine(std::string("  ") + cup.options);
  }
  printed &= ReceiptLine("----------------------------------------------");
  // The total at twice the height, so it stands out.
  printed &= ReceiptLine(ItemLine("合计", order.total), 1, 2);
  FreeLine();  // an empty line before the codes

  // The order number as a CODE128 barcode (the library prints it in code set A: digits, capitals
  // and "-" are safe): barcode type 73, 40 dots from the left, the human-readable number in the
  // normal font (0) below the bars (2), modules 2 dots wide, bars 80 dots high.
  printed &= PrintBarCode(order.number, 73, 40, 0, 2, 80, 2);

  // The order's web page as a QR code. The three numbers go to the receipt printer's library as
  // they are; on the simulated printer they are the version (0: as small as the text allows), the
  // size of a module in dots (4) and the error-correction level (1: M).
  printed &= PrintQRCode(order.url, 0, 4, 1);
  FreeLine();  // a last empty line, so the cut does not touch the code
  return printed;
}

// One label per cup. The label page is collected in the library: TSCInit empties it, each
// TSCWinPrintln adds a line below the previous one, and TSCWinPrintPage prints it as one label.
// TSCWinPrintln(x, y, font height, 0, font style, line gap, underline, face name, text, scale): at y
// 0 each line is stacked below the one before; a non-zero scale wraps a long text to the label's
// width (the library's fitting factor for the face, as in printdemo).
int PrintCupLabel(const Order& order, const Cup& cup, int index, int count) {
  const double kWrap = 0.0666665;
  const char* face = "宋体";  // SimSun
  std::string header = std::string(order.number) + "  " + std::to_string(index) + "/" + std::to_string(count);
  TSCInit();
  TSCWinPrintln(10, 0, 24, 0, 0, 4, 0, face, header.c_str(), 0);
  TSCWinPrintln(10, 0, 32, 0, 2, 4, 0, face, cup.name, kWrap);  // font style 2: bold
  TSCWinPrintln(10, 0, 24, 0, 0, 4, 0, face, cup.options, kWrap);
  TSCWinPrintln(10, 0, 24, 0, 0, 0, 0, face, order.time, 0);
  // 1: printed; 0: the label printer could not be opened (its name, its driver) and nothing was
  // printed. The reason is in the day's log file beside the program.
  return TSCWinPrintPage();
}

}  // namespace

int main(int argc, char** argv) {
  // 1. Load the printer libraries. Nothing can print when this fails: a library or one of its
  //    entries is missing, and the log file (when Log.dll loaded) says which.
  if (!LoadAddress()) {
    std::printf("sampleorder: the printer libraries could not be loaded\n");
    return 1;
  }

  // 2. Hand the library the configuration. It keeps a copy: the string may go afterwards.
  const char* settingValues[19];
  for (int i = 0; i < 19; ++i) settingValues[i] = kSettings[i];
  if (argc == 3) {
    settingValues[5] = "3";      // receipt connection: network
    settingValues[7] = argv[1];  // its address
    settingValues[8] = argv[2];  // the label printer's name
  }
  std::string settings;
  for (const char* value : settingValues) settings += std::string(value) + "|";
  Initconfigini(settings.c_str());

  // 3. Open the receipt printer. When it does not open, the labels can still be printed.
  bool ok = true;
  if (InItConfig()) {
    // 4. The receipt, line by line: each call prints at once.
    if (!PrintReceipt(kOrder)) {
      std::printf("sampleorder: a receipt line was not printed\n");
      ok = false;
    }
  } else {
    std::printf("sampleorder: the receipt printer did not open\n");
    ok = false;
  }

  // 5. A label for each cup.
  const int count = static_cast<int>(sizeof kOrder.cups / sizeof kOrder.cups[0]);
  for (int i = 0; i < count; ++i) {
    if (PrintCupLabel(kOrder, kOrder.cups[i], i + 1, count) != 1) {
      std::printf("sampleorder: label %d was not printed\n", i + 1);
      ok = false;
    }
  }

  // 6. Finish: Unloaddll cuts the receipt, closes the printers and releases the libraries. Call it
  //    once at the end of the order (or when your program closes); to print again afterwards,
  //    start over at LoadAddress.
  Unloaddll();
  std::printf("sampleorder: order %s %s\n", kOrder.number, ok ? "printed" : "not fully printed");
  return ok ? 0 : 1;
}
