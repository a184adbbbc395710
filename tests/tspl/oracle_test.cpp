// Other libraries' commands: for the same values, the encoder's command lines equal those the npm
// packages label-printer and tspl-generator emit (tests/oracle/tspl/tspl_lines.js, run by the
// test with Node.js). The reference ignores blanks outside strings, and the two packages place
// them differently, so lines are compared without them. Each library writes the optional
// parameters of its own TSPL generation (label-printer: BARCODE's and TEXT's alignment, QRCODE's
// model, PRINT's copies), and the encoder is called with the same ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "drivers/tspl/tspl_encoder.h"

namespace tovira::tspl {
namespace {

// A command line without its line end and without the blanks outside strings.
std::string Canonical(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  std::string out;
  bool inString = false;
  for (char c : line) {
    if (c == '"') inString = !inString;
    if (c == ' ' && !inString) continue;
    out += c;
  }
  return out;
}

struct Case {
  std::string id;
  std::string command;
  std::string valuesJson;
  // The encoder's line for one library's way of writing the command.
  std::map<std::string, std::function<std::string()>> ours;
};

std::string OutputOf(const std::string& command) {
  std::string output;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  pclose(pipe);
  return output;
}

TEST(OtherLibraries, EmitTheSameCommandLines) {
  std::vector<Case> cases;
  auto add = [&](std::string command, std::string values, std::function<std::string()> labelPrinter,
                 std::function<std::string()> generator) {
    Case c{command + "-" + std::to_string(cases.size()), command, values, {}};
    if (labelPrinter) c.ours["label-printer"] = labelPrinter;
    if (generator) c.ours["tspl-generator"] = generator;
    cases.push_back(std::move(c));
  };
  for (auto [w, h] : {std::pair{"40", "30"}, std::pair{"58.5", "40"}, std::pair{"100", "150"}}) {
    auto ours = [w = std::string(w), h = std::string(h)] { return EncodeSize(w, h); };
    add("SIZE", std::string(R"({"width":)") + w + R"(,"height":)" + h + "}", ours, ours);
  }
  for (auto [g, o] : {std::pair{"3", "0"}, std::pair{"2.5", "1"}}) {
    auto ours = [g = std::string(g), o = std::string(o)] { return EncodeGap(g, o); };
    add("GAP", std::string(R"({"gap":)") + g + R"(,"offset":)" + o + "}", ours, ours);
  }
  for (const char* speed : {"3", "4", "1.5"}) {
    add("SPEED", std::string(R"({"speed":)") + speed + "}", nullptr,
        [s = std::string(speed)] { return EncodeSpeed(s); });
  }
  for (const char* density : {"1", "8", "15"}) {
    auto ours = [d = std::string(density)] { return EncodeDensity(d); };
    add("DENSITY", std::string(R"({"density":)") + density + "}", ours, ours);
  }
  for (auto [d, m] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{0, 0}}) {
    add("DIRECTION", R"({"direction":)" + std::to_string(d) + R"(,"mirror":)" + std::to_string(m) + "}",
        [d = d, m = m] { return EncodeDirection(d, m); }, nullptr);
  }
  add("CLS", "{}", [] { return EncodeClearBuffer(); }, [] { return EncodeClearBuffer(); });
  struct BarcodeValues {
    int32_t x, y;
    const char* type;
    int32_t height, readable, rotation, width, alignment;
    const char* content;
  };
  for (const BarcodeValues& b : {BarcodeValues{10, 20, "128", 50, 1, 0, 2, 1, "6901234567892"},
                                 BarcodeValues{0, 100, "EAN13", 80, 0, 90, 3, 2, "690123456789"},
                                 BarcodeValues{33, 7, "128", 40, 2, 180, 1, 3, "ORDER-0042"}}) {
    std::string values = R"({"x":)" + std::to_string(b.x) + R"(,"y":)" + std::to_string(b.y) + R"(,"type":")" +
                         b.type + R"(","height":)" + std::to_string(b.height) + R"(,"readable":)" +
                         std::to_string(b.readable) + R"(,"rotation":)" + std::to_string(b.rotation) +
                         R"(,"narrow":)" + std::to_string(b.width) + R"(,"wide":)" + std::to_string(b.width) +
                         R"(,"alignment":)" + std::to_string(b.alignment) + R"(,"content":")" + b.content + R"("})";
    Barcode ours{b.x, b.y, b.type, b.height, b.readable, b.rotation, b.width, b.width, std::nullopt, b.content};
    Barcode aligned = ours;
    aligned.alignment = b.alignment;
    add("BARCODE", values, [aligned] { return EncodeBarcode(aligned); }, [ours] { return EncodeBarcode(ours); });
  }
  struct TextValues {
    int32_t x, y;
    const char* font;
    int32_t rotation, xm, ym, alignment;
    const char* content;
  };
  for (const TextValues& t : {TextValues{5, 6, "3", 0, 1, 1, 1, "HELLO"}, TextValues{100, 20, "TSS24.BF2", 90, 2, 2, 2, "Cup 1/2"},
                              TextValues{0, 0, "1", 270, 3, 1, 3, "#7 09:36"}}) {
    std::string values = R"({"x":)" + std::to_string(t.x) + R"(,"y":)" + std::to_string(t.y) + R"(,"font":")" +
                         t.font + R"(","rotation":)" + std::to_string(t.rotation) + R"(,"xMultiplication":)" +
                         std::to_string(t.xm) + R"(,"yMultiplication":)" + std::to_string(t.ym) +
                         R"(,"alignment":)" + std::to_string(t.alignment) + R"(,"content":")" + t.content + R"("})";
    Text ours{t.x, t.y, t.font, t.rotation, t.xm, t.ym, std::nullopt, t.content};
    Text aligned = ours;
    aligned.alignment = t.alignment;
    add("TEXT", values, [aligned] { return EncodeText(aligned); }, [ours] { return EncodeText(ours); });
  }
  struct QrValues {
    int32_t x, y;
    const char* ecc;
    int32_t cell;
    const char* mode;
    int32_t rotation;
    const char* model;
    const char* content;
  };
  for (const QrValues& q : {QrValues{10, 10, "M", 4, "A", 0, "M2", "https://shop.example/o/42"},
                            QrValues{200, 0, "H", 6, "M", 90, "M1", "A1234"},
                            QrValues{0, 0, "L", 10, "A", 270, "M2", "x"}}) {
    std::string values = R"({"x":)" + std::to_string(q.x) + R"(,"y":)" + std::to_string(q.y) + R"(,"ecc":")" + q.ecc +
                         R"(","cellWidth":)" + std::to_string(q.cell) + R"(,"mode":")" + q.mode +
                         R"(","rotation":)" + std::to_string(q.rotation) + R"(,"model":")" + q.model +
                         R"(","content":")" + q.content + R"("})";
    QrCode ours{q.x, q.y, q.ecc, q.cell, q.mode, q.rotation, std::nullopt, std::nullopt, q.content};
    QrCode modelled = ours;
    modelled.model = std::string_view(q.model);
    add("QRCODE", values, [modelled] { return EncodeQrCode(modelled); }, [ours] { return EncodeQrCode(ours); });
  }
  for (auto [sets, copies] : {std::pair{"1", "1"}, std::pair{"3", "2"}}) {
    add("PRINT", std::string(R"({"sets":)") + sets + R"(,"copies":)" + copies + "}",
        [s = std::string(sets), c = std::string(copies)] { return EncodePrint(s, std::string_view(c)); },
        [s = std::string(sets)] { return EncodePrint(s, std::nullopt); });
  }

  std::string casesFile = ::testing::TempDir() + "tspl_oracle_cases.json";
  {
    std::ofstream out(casesFile, std::ios::binary);
    out << "[";
    for (size_t i = 0; i < cases.size(); ++i) {
      out << (i ? "," : "") << R"({"id":")" << cases[i].id << R"(","command":")" << cases[i].command
          << R"(","values":)" << cases[i].valuesJson << "}";
    }
    out << "]";
  }
  std::string output = OutputOf(std::string("'") + TOVIRA_NODE + "' '" + TOVIRA_SOURCE_DIR +
                           "/tests/oracle/tspl/tspl_lines.js' '" + casesFile + "' 2>&1");
  std::map<std::string, Case*> byId;
  for (Case& c : cases) byId[c.id] = &c;
  size_t compared = 0;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    std::string line = output.substr(start, end - start);
    start = end == std::string::npos ? output.size() : end + 1;
    size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
    ASSERT_NE(tab2, std::string::npos) << "not an oracle line: " << line << "\n" << output;
    std::string id = line.substr(0, tab1), library = line.substr(tab1 + 1, tab2 - tab1 - 1);
    std::string theirs = line.substr(tab2 + 1);
    ASSERT_TRUE(byId.count(id)) << line;
    Case& c = *byId[id];
    ASSERT_TRUE(c.ours.count(library)) << c.command << " has no line of ours for " << library;
    std::string ours = c.ours[library]();
    EXPECT_EQ(Canonical(ours), Canonical(theirs)) << c.command << " " << c.valuesJson << " by " << library
                                                   << "\n  ours:   " << ours << "  theirs: " << theirs;
    ++compared;
  }
  size_t expected = 0;
  for (const Case& c : cases) expected += c.ours.size();
  EXPECT_EQ(compared, expected) << output;
}

}  // namespace
}  // namespace tovira::tspl
