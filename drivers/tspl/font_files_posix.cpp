// Natively a face is what fontconfig matches for its family name (the English name of the common
// Chinese faces too), provided the match really is that family: fontconfig always matches some
// font, and a substitute is not the face.
#include <fontconfig/fontconfig.h>

#include "drivers/tspl/font_files.h"

namespace tovira::tspl {

std::optional<render::FontFace> SystemFace(std::string_view faceName) {
  if (faceName.empty() || !FcInit()) return std::nullopt;
  std::string family(faceName);
  if (const render::WindowsFace* known = render::FindWindowsFace(faceName)) family = known->englishName;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return std::nullopt;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return std::nullopt;
  std::optional<render::FontFace> face;
  bool sameFamily = false;
  FcChar8* matched = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &matched) == FcResultMatch; ++i) {
    if (render::SameAsciiCaseless(reinterpret_cast<const char*>(matched), family)) sameFamily = true;
  }
  FcChar8* file = nullptr;
  int index = 0;
  if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    face = render::FontFace{reinterpret_cast<const char*>(file), index};
  }
  FcPatternDestroy(match);
  return face;
}

}  // namespace tovira::tspl
