// What the benchmark programs share: a failure that ends the run, the folder beside the program,
// binding an entry by name, and the table rows "| what | figure | target |" on standard error.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace tovira::bench {

[[noreturn]] inline void Fail(const std::string& why) {
  std::fprintf(stderr, "benchmark failed: %s\n", why.c_str());
  std::exit(1);
}

// A file beside the benchmark's executable.
inline std::string BesideMe(const char* name) {
  return platform::ExecutableFolder() + platform::kPathSeparator + name;
}

// entry = the module's export name, or the run fails.
template <typename T>
void Bind(platform::ModuleHandle module, const char* name, T& entry) {
  entry = reinterpret_cast<T>(platform::ResolveEntry(module, name));
  if (entry == nullptr) Fail(std::string("no entry ") + name);
}

inline void Row(const char* what, const std::string& figure, const char* target) {
  std::fprintf(stderr, "| %s | %s | %s |\n", what, figure.c_str(), target);
}

inline std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace tovira::bench
