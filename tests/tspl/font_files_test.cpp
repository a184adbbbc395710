// Where windowsfont finds a face: the system's own list (Windows: the installed fonts' registry
// list and the Fonts folder, which Wine fills with this machine's fonts; natively fc-match), the
// face of a collection by its name, and the stand-in font with its journal line for a face found
// nowhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/journal.h"
#include "drivers/tspl/font_files.h"

namespace tovira::tspl {
namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

TEST(FontFiles, TheSystemFindsInstalledFacesByName) {
  struct Case {
    const char* face;
    const char* file;
    int32_t index;
  };
  for (Case c : {Case{"DejaVu Sans", "DejaVuSans.ttf", 0}, Case{"dejavu sans", "DejaVuSans.ttf", 0},
                 Case{"DejaVu Sans Mono", "DejaVuSansMono.ttf", 0},
                 Case{"WenQuanYi Zen Hei", "wqy-zenhei.ttc", 0},
                 Case{"WenQuanYi Zen Hei Mono", "wqy-zenhei.ttc", 1}}) {
    SCOPED_TRACE(c.face);
    std::optional<render::FontFace> face = SystemFace(c.face);
    ASSERT_TRUE(face.has_value()) << "install fonts-dejavu-core and fonts-wqy-zenhei";
    EXPECT_TRUE(EndsWith(face->file, c.file)) << face->file;
    EXPECT_EQ(face->index, c.index);
    EXPECT_TRUE(render::FaceLoads(*face));
  }
  // Substitutes are not the face: fontconfig matches something for every name.
  for (const char* missing : {"No Such Face 42", "宋体", "SimSun", "a:b-c,d\\"}) {
    EXPECT_FALSE(SystemFace(missing).has_value()) << missing;
  }
}

TEST(FontFiles, AFaceFoundNowhereIsDrawnWithTheStandInAndTheJournalSaysSo) {
  std::string journal = ::testing::TempDir() + "font_files_journal.txt";
  std::remove(journal.c_str());
  SetEnvironment("TOVIRA_JOURNAL", journal);
  FoundFace found = FindFace("宋体");
  EXPECT_TRUE(found.standIn);
  EXPECT_TRUE(EndsWith(found.face.file, "wqy-zenhei.ttc")) << found.face.file;
  EXPECT_EQ(found.face.index, 0);
  FindFace("宋体");  // looked up once: one journal line
  FoundFace installed = FindFace("DejaVu Sans");
  EXPECT_FALSE(installed.standIn);
  std::ifstream in(journal, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string expected =
      "windowsfont: face \"宋体\" not found; drawn with " + journal::FormatArgument(found.face.file.c_str()) + "\n";
  EXPECT_EQ(text.str(), expected);
}

TEST(FontFiles, TheTestFontDrawsEveryFace) {
  std::optional<render::FontFace> mono = SystemFace("DejaVu Sans Mono");
  ASSERT_TRUE(mono.has_value());
  SetEnvironment("TOVIRA_LABEL_FONT", mono->file);
  for (const char* face : {"黑体", "DejaVu Serif", ""}) {
    FoundFace found = FindFace(face);
    EXPECT_EQ(found.face.file, mono->file) << face;
    EXPECT_FALSE(found.standIn);
  }
}

}  // namespace
}  // namespace tovira::tspl
