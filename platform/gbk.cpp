#include "platform/gbk.h"

namespace tovira::platform {

size_t FindGbkCharOf(std::string_view text, std::string_view set, size_t pos) {
  for (; pos < text.size(); pos += GbkCharLength(text, pos)) {
    if (!IsGbkLeadByte(text[pos]) && set.find(text[pos]) != std::string_view::npos) return pos;
  }
  return std::string_view::npos;
}

size_t FindGbkCharNotOf(std::string_view text, std::string_view set, size_t pos) {
  for (; pos < text.size(); pos += GbkCharLength(text, pos)) {
    if (IsGbkLeadByte(text[pos]) || set.find(text[pos]) == std::string_view::npos) return pos;
  }
  return std::string_view::npos;
}

size_t FindLastGbkCharOf(std::string_view text, std::string_view set) {
  size_t last = std::string_view::npos;
  for (size_t pos = FindGbkCharOf(text, set); pos != std::string_view::npos;
       pos = FindGbkCharOf(text, set, pos + 1)) {
    last = pos;
  }
  return last;
}

size_t GbkPrefixLength(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t next = pos + GbkCharLength(text, pos);
    if (next > maxBytes) break;
    pos = next;
  }
  return pos;
}

}  // namespace tovira::platform
