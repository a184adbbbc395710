#include "drivers/tspl/font_files.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "common/journal.h"

namespace tovira::tspl {
namespace {

FoundFace LookUp(std::string_view faceName) {
  const char* named = std::getenv("TOVIRA_LABEL_FONT");
  if (named != nullptr && *named != '\0' && render::FaceLoads({named, 0})) return {{named, 0}, false};
  if (std::optional<render::FontFace> face = SystemFace(faceName); face && render::FaceLoads(*face)) {
    return {*face, false};
  }
  FoundFace found{{}, true};
  for (const std::string& file : render::StandInFontFiles()) {
    if (render::FaceLoads({file, 0})) {
      found.face = {file, 0};
      break;
    }
  }
  journal::AppendJournal("windowsfont: face " + journal::FormatArgument(std::string(faceName).c_str()) +
                         " not found; drawn with " +
                         (found.face.file.empty() ? std::string("no font (none loads)")
                                                  : journal::FormatArgument(found.face.file.c_str())));
  return found;
}

}  // namespace

FoundFace FindFace(std::string_view faceName) {
  static std::mutex mutex;
  static std::map<std::string, FoundFace, std::less<>> known;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = known.find(faceName);
  if (it == known.end()) it = known.emplace(std::string(faceName), LookUp(faceName)).first;
  return it->second;
}

}  // namespace tovira::tspl
