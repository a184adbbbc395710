#include "fuzz/support/fuzz_support.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "logging/log_sink.h"
#include "platform/gbk.h"

namespace tovira::fuzz {

void FailCheck(const char* file, int line, const char* condition) {
  std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

uint8_t FuzzInput::Byte() { return offset_ < size_ ? data_[offset_++] : 0; }

int32_t FuzzInput::Int32() {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(Byte()) << (8 * i);
  return static_cast<int32_t>(value);
}

int64_t FuzzInput::Int64() {
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(Byte()) << (8 * i);
  return static_cast<int64_t>(value);
}

int32_t FuzzInput::Number() {
  const uint8_t selector = Byte();
  if (selector < 0xC0) return static_cast<int32_t>(selector) - 0x40;  // -64 to 127
  return Int32();
}

double FuzzInput::Scale() {
  const uint8_t selector = Byte();
  if (selector < 0xC0) return static_cast<double>(static_cast<int32_t>(selector) - 0x20) / 16;
  const uint64_t bits = static_cast<uint64_t>(Int64());
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string FuzzInput::Text() {
  const size_t length = Byte();
  const size_t start = offset_ < size_ ? offset_ : size_;
  const size_t taken = length < size_ - start ? length : size_ - start;
  offset_ = start + taken;
  return std::string(reinterpret_cast<const char*>(data_) + start, taken);
}

std::string FuzzInput::CText() { return UpToNul(Text()); }

std::string FuzzInput::Rest() {
  if (offset_ >= size_) return {};
  std::string rest(reinterpret_cast<const char*>(data_) + offset_, size_ - offset_);
  offset_ = size_;
  return rest;
}

std::string UpToNul(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

bool IsCharacterBoundary(std::string_view text, size_t offset) {
  size_t pos = 0;
  while (pos < offset) pos += platform::GbkCharLength(text, pos);
  return pos == offset;
}

bool IsWholeCharacterCut(std::string_view cut, std::string_view text, size_t maxBytes) {
  if (cut.size() > maxBytes || text.substr(0, cut.size()) != cut) return false;
  if (cut.size() == text.size()) return true;
  if (!IsCharacterBoundary(text, cut.size())) return false;
  // The next character must not have fitted.
  return cut.size() + platform::GbkCharLength(text, cut.size()) > maxBytes;
}

size_t FindCharacter(std::string_view text, char c) {
  for (size_t pos = 0; pos < text.size(); pos += platform::GbkCharLength(text, pos)) {
    if (text[pos] == c && platform::GbkCharLength(text, pos) == 1) return pos;
  }
  return std::string_view::npos;
}

int32_t StrtolInt32(const std::string& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

namespace {

void TOVIRA_CDECL RecordWriteLog(int32_t level, const char* format, ...) {
  FUZZ_CHECK(format != nullptr);
  FUZZ_CHECK(level == 0 || level == 1 || level == 4);
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  FUZZ_CHECK(length >= 0);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  text.resize(static_cast<size_t>(length));
  LoggedMessages().push_back({level, std::move(text)});
}

}  // namespace

void BindRecordingLogSink() { BindLogSink(RecordWriteLog); }

std::vector<LoggedMessage>& LoggedMessages() {
  static std::vector<LoggedMessage> messages;
  return messages;
}

bool WasLogged(std::string_view text) {
  for (const LoggedMessage& message : LoggedMessages()) {
    if (message.text == text) return true;
  }
  return false;
}

void SilenceStandardOutput() {
#ifdef _WIN32
  FUZZ_CHECK(std::freopen("NUL", "w", stdout) != nullptr);
#else
  FUZZ_CHECK(std::freopen("/dev/null", "w", stdout) != nullptr);
#endif
}

}  // namespace tovira::fuzz
