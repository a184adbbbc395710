// What the benchmark programs share: failing with a reason, binding tovira.dll's exports beside
// the program, and the rows of the README's performance table.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace tovira::bench {

// Ends the program with the reason on standard error.
[[noreturn]] inline void Fail(const std::string& why) {
  std::fprintf(stderr, "benchmark: %s\n", why.c_str());
  std::exit(1);
}

// A file beside the program.
inline std::string BesideMe(const char* name) {
  return platform::ExecutableFolder() + platform::kPathSeparator + name;
}

// Binds one entry of a loaded library, or fails.
template <typename T>
void Bind(platform::ModuleHandle module, const char* name, T& entry) {
  entry = reinterpret_cast<T>(platform::ResolveEntry(module, name));
  if (entry == nullptr) Fail(std::string("no entry ") + name);
}

// One row of the performance table, on standard error.
inline void Row(const char* what, const std::string& figure, const char* target) {
  std::fprintf(stderr, "| %s | %s | %s |\n", what, figure.c_str(), target);
}

inline std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace tovira::bench
