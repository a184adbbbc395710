#include "label/label_text.h"

namespace tovira {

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

}  // namespace tovira
