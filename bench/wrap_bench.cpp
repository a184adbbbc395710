// Times TSCWinPrintln with wrapping on a 100 KiB and a 1 MiB text and prints the ratio of the two:
// the cutting is linear in the text's length, so the ratio should be near 10.
//   wrap_bench [repetitions]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/printer_settings.h"
#include "label/line_list.h"

namespace {

// A label text of about bytes bytes: single-byte and double-byte GBK characters mixed.
std::string MakeText(size_t bytes) {
  // GBK bytes of four Chinese characters (strawberry fruit tea), then " x2 -".
  const std::string piece = "\xB2\xDD\xDD\xAE\xB9\xFB\xB2\xE8 x2 -";
  std::string text;
  while (text.size() + piece.size() <= bytes) text += piece;
  return text;
}

// Seconds for one TSCWinPrintln of text with wrapping, the best of repetitions runs.
double TimeOneCall(const std::string& text, int repetitions, size_t& lines) {
  tovira::PrinterSettings settings;
  settings.labelWidth = "40";
  tovira::LabelPage page;
  double best = 1e9;
  for (int i = 0; i < repetitions; ++i) {
    tovira::ClearLabelPage(page);
    auto start = std::chrono::steady_clock::now();
    tovira::AppendLabelText(page, settings, 10, 0, 24, 2, 2, 0, "\xCB\xCE\xCC\xE5", text.c_str(), 0.0666665);
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed.count() < best) best = elapsed.count();
    lines = page.labelLines.size();
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::atoi(argv[1]) : 5;

  const std::string small = MakeText(100 * 1024);
  const std::string large = MakeText(1024 * 1024);
  size_t smallLines = 0, largeLines = 0;
  const double smallSeconds = TimeOneCall(small, repetitions, smallLines);
  const double largeSeconds = TimeOneCall(large, repetitions, largeLines);

  std::printf("100 KiB: %zu bytes, %zu lines, %.6f s\n", small.size(), smallLines, smallSeconds);
  std::printf("1 MiB:   %zu bytes, %zu lines, %.6f s\n", large.size(), largeLines, largeSeconds);
  std::printf("ratio 1 MiB / 100 KiB: %.2f (linear: about 10)\n", largeSeconds / smallSeconds);
  std::fflush(stdout);
  return 0;
}
