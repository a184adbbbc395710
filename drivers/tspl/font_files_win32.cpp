// On Windows a face is found as the system finds it: by the installed fonts' list in the registry
// (machine-wide, then the user's own fonts), whose value names list the faces of a file
// ("SimSun & NSimSun (TrueType)" = simsun.ttc) and whose data is the file, a bare name meaning the
// Windows Fonts folder; then by a file of the face's name in that folder. The face of a font
// collection (.ttc) is the one whose own name table names that family.
#include <windows.h>

#include <string>
#include <vector>

#include "drivers/tspl/font_files.h"
#include "platform/platform.h"

namespace tovira::tspl {
namespace {

std::wstring FontFolder() {
  wchar_t windows[MAX_PATH] = {};
  UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return L"C:\\Windows\\Fonts";
  return std::wstring(windows, length) + L"\\Fonts";
}

bool SameCaseless(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                              TRUE) == CSTR_EQUAL;
}

// The faces a value name lists: "A & B (TrueType)" gives A and B.
std::vector<std::wstring> FacesOfValueName(std::wstring name) {
  if (size_t open = name.rfind(L" ("); open != std::wstring::npos && name.back() == L')') name.resize(open);
  std::vector<std::wstring> faces;
  size_t start = 0;
  while (true) {
    size_t amp = name.find(L" & ", start);
    faces.push_back(name.substr(start, amp == std::wstring::npos ? std::wstring::npos : amp - start));
    if (amp == std::wstring::npos) break;
    start = amp + 3;
  }
  return faces;
}

std::string Utf8(const std::wstring& text) { return platform::NarrowTo(CP_UTF8, text); }

std::optional<render::FontFace> FromRegistry(HKEY root, const std::wstring& family) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::optional<render::FontFace> found;
  for (DWORD i = 0; !found; ++i) {
    wchar_t name[512];
    DWORD nameLength = 512;
    wchar_t data[MAX_PATH + 1] = {};
    DWORD dataBytes = sizeof data - sizeof(wchar_t);
    DWORD type = 0;
    LONG status = RegEnumValueW(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data),
                                &dataBytes);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
    std::vector<std::wstring> faces = FacesOfValueName(std::wstring(name, nameLength));
    for (size_t index = 0; index < faces.size(); ++index) {
      if (!SameCaseless(faces[index], family)) continue;
      std::wstring file(data, wcsnlen(data, MAX_PATH));
      if (file.find(L'\\') == std::wstring::npos) file = FontFolder() + L"\\" + file;
      // The face of a collection by its name inside the file, as the system reads it; else its
      // place in the value's list.
      render::FontFace face{Utf8(file), static_cast<int32_t>(index)};
      if (std::optional<int32_t> inFile = render::FaceIndexOfFamily(face.file, Utf8(family))) face.index = *inFile;
      if (!render::FaceLoads(face)) face.index = 0;
      found = face;
      break;
    }
  }
  RegCloseKey(key);
  return found;
}

}  // namespace

std::optional<render::FontFace> SystemFace(std::string_view faceName) {
  if (faceName.empty()) return std::nullopt;
  const render::WindowsFace* known = render::FindWindowsFace(faceName);
  std::wstring family = known != nullptr ? platform::WideFrom(CP_UTF8, known->englishName)
                                         : platform::WideFrom(platform::kGbkCodePage, faceName);
  if (family.empty()) return std::nullopt;
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    if (std::optional<render::FontFace> face = FromRegistry(root, family)) return face;
  }
  std::wstring folder = FontFolder() + L"\\";
  std::vector<std::wstring> files;
  if (known != nullptr) files.push_back(platform::WideFrom(CP_UTF8, known->fileName));
  files.push_back(family + L".ttf");
  files.push_back(family + L".ttc");
  for (const std::wstring& file : files) {
    render::FontFace face{Utf8(folder + file), 0};
    if (render::FaceLoads(face)) return face;
  }
  return std::nullopt;
}

}  // namespace tovira::tspl
