// What every fuzz target shares: reading typed values out of the fuzzer's bytes, a property check
// that stops the run, a log sink that formats every message, and quiet standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The entry point of every target, called by libFuzzer or by the corpus replay (replay_main.cpp).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace tovira::fuzz {

// Reports the failed property with its place and aborts, so libFuzzer keeps the input as a crash
// and the corpus replay fails.
[[noreturn]] void FailCheck(const char* file, int line, const char* condition);

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::tovira::fuzz::FailCheck(__FILE__, __LINE__, #condition))

// Reads the input front to back. A value needing more bytes than are left takes what there is and
// zeros for the rest, so every input is valid and every value has a short form.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Empty() const { return offset_ >= size_; }
  uint8_t Byte();
  int32_t Int32();
  int64_t Int64();
  // A small integer most of the time (so the arithmetic meets realistic values), any 32-bit value
  // when the selector byte says so.
  int32_t Number();
  // Any double by its bit pattern (NaN, infinities, huge) or a small multiple of 1/16, by a selector.
  double Scale();
  // A text of up to 255 bytes: a length byte, then the bytes.
  std::string Text();
  // The same, cut at its first NUL: what a host can pass as a C string.
  std::string CText();
  // Every byte that is left.
  std::string Rest();

 private:
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
};

// text up to its first NUL.
std::string UpToNul(std::string_view text);

// Whether cut is text's longest prefix of at most maxBytes bytes that ends at a GBK character
// boundary (platform::GbkCharLength's characters).
bool IsWholeCharacterCut(std::string_view cut, std::string_view text, size_t maxBytes);

// Whether offset falls on a character boundary of text, counted from its start.
bool IsCharacterBoundary(std::string_view text, size_t offset);

// Where the first single-byte character c of text starts (never the second byte of a double-byte
// character), or npos.
size_t FindCharacter(std::string_view text, char c);

// The integer strtol reads in base 10, held at the 32-bit limits where long is wider.
int32_t StrtolInt32(const std::string& text);

// Binds the log sink to a recorder that formats each message with vsnprintf (a format that does
// not match its arguments shows up under the sanitizers) and keeps it.
void BindRecordingLogSink();
struct LoggedMessage {
  int32_t level;
  std::string text;
};
std::vector<LoggedMessage>& LoggedMessages();
// Whether some message since the last clear reads exactly text.
bool WasLogged(std::string_view text);

// Sends standard output to the null device: the library announces things there.
void SilenceStandardOutput();

}  // namespace tovira::fuzz
