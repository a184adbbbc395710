// Where the open tsclib.dll's windowsfont finds the TrueType file of a face, as Windows does: the
// installed fonts' list (HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Fonts), then the
// Windows Fonts folder; natively, fontconfig. A face found nowhere is drawn with the WenQuanYi Zen
// Hei font (render's stand-in font, from the fonts-wqy-zenhei package), and the journal says so.
// TOVIRA_LABEL_FONT, when it names a file, draws every face (a test aid shared with the simulated
// printers, so both draw with the same font file).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "render/label_picture.h"

namespace tovira::tspl {

struct FoundFace {
  render::FontFace face;  // file empty: no font loads at all
  bool standIn = false;   // the face was not found; the stand-in font draws it
};

// The face's file, looked up once per face name for the life of the process (thread-safe).
FoundFace FindFace(std::string_view faceName);

// The system's own lookup, without the stand-in: the face's file and index when the system has
// it. One implementation per platform (font_files_win32.cpp, font_files_posix.cpp).
std::optional<render::FontFace> SystemFace(std::string_view faceName);

}  // namespace tovira::tspl
