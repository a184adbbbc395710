// printdemo: shows a host how to drive tovira.dll. It loads the library at run time from its own
// folder, binds six exports by name, configures the library with a sample string, opens the
// receipt printer and prints a seven-line sample label as one page.
//
// Everything it hands to the library is a narrow GBK string (this file's narrow literals are
// compiled to code page 936).

// The demo binds by name and links against nothing of the library: plain declarations, used only
// for their types.
#define TOVIRA_API
#include "tovira.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>
#endif

namespace {

using LoadAddress_fn = decltype(&LoadAddress);
using TSCInit_fn = decltype(&TSCInit);
using TSCWinPrintln_fn = decltype(&TSCWinPrintln);
using TSCWinPrintPage_fn = decltype(&TSCWinPrintPage);
using Initconfigini_fn = decltype(&Initconfigini);
using InItConfig_fn = decltype(&InItConfig);

void WriteLine(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

#ifdef _WIN32

using Library = HMODULE;

// The library beside this program, by an absolute wide path built from the program's own path.
// The narrow form of the path is for messages only.
Library OpenTovira(std::string& shownPath) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return nullptr;
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);  // cut: try again with more room
  }
  size_t cut = path.rfind(L'\\');
  if (cut == std::wstring::npos) return nullptr;  // no folder: never fall back to a search
  path.resize(cut + 1);
  path += L"tovira.dll";

  int size = ::WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size > 0) {
    shownPath.assign(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, shownPath.data(), size, nullptr, nullptr);
    shownPath.resize(static_cast<size_t>(size - 1));
  }
  return ::LoadLibraryW(path.c_str());
}

unsigned long LoadError() { return ::GetLastError(); }

void* FindEntry(Library library, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(library, name));
}

// Windows' own "pause": it prompts and waits for a key, and returns at once when standard input
// has nothing to give (a file, a pipe, NUL).
void Pause() { std::system("pause"); }

#else

using Library = void*;

Library OpenTovira(std::string& shownPath) {
  char self[PATH_MAX + 1] = {};
  ssize_t n = ::readlink("/proc/self/exe", self, PATH_MAX);
  if (n <= 0 || n >= PATH_MAX) return nullptr;  // unreadable, or filled the buffer: maybe cut
  std::string path(self, static_cast<size_t>(n));
  size_t cut = path.rfind('/');
  if (cut == std::string::npos) return nullptr;
  path.resize(cut + 1);
  path += "tovira.dll";
  shownPath = path;
  return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

unsigned long LoadError() { return 0; }

void* FindEntry(Library library, const char* name) { return ::dlsym(library, name); }

// The shell here has no "pause": prompt and wait for a line on a terminal only, so the run never
// hangs when standard input is a file or a pipe.
void Pause() {
  if (!::isatty(STDIN_FILENO)) return;
  std::printf("%s", "Press Enter to continue . . . ");
  std::fflush(stdout);
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
  }
}

#endif

// Looks one export up; says which one is missing.
template <typename Entry>
bool Bind(Library library, const char* name, Entry& entry) {
  entry = reinterpret_cast<Entry>(FindEntry(library, name));
  if (entry != nullptr) return true;
  std::printf("tovira.dll has no entry %s\n", name);
  std::fflush(stdout);
  return false;
}

// The sample configuration: nineteen values, each followed by "|".
const char* const kSampleSettings[19] = {
    "Gprinter",        // receipt printer driver name
    "4",               //
    "40",              // paper width, mm
    "All",             //
    "3",               // parallel port
    "4",               // receipt connection: printer driver
    "BYUSB3",          // USB port
    "192.168.1.88",    // receipt printer network address
    "Gprinter 2120TF", // label printer driver name
    "3",               // days of log files kept
    "40",              // label width, mm
    "30",              // label height, mm
    "3",               // label speed
    "1",               // label density
    "1",               // label library: BPLA
    "1",               //
    "1",               //
    "1",               // label printer network address
    "4",               // label connection: printer driver
};

struct SampleLine {
  int x;
  int fontHeight;
  int lineGap;
  const char* text;
  double scale;  // 0: no wrapping
};

// Every line at y 0, so each is stacked below the one before; font style 2, no underline, SimSun.
const SampleLine kSampleLines[] = {
    {10, 28, 0, "7   09/03 09:36 1/2", 0},
    {0, 24, 2, "------------------------------", 0.0266665},
    {10, 32, 0, "草莓果茶大杯", 0.0666665},
    {10, 24, 2, "-加糖加奶油加珍珠加果粒加奶加冰加菜加香蕉加苹果奶加冰加菜加香蕉加苹果", 0.0666665},
    {10, 24, 2, "鲜果茶坊", 0.0666665},
    {10, 24, 2, "-----------------------------", 0.0266665},
    {0, 24, 0, "                谢谢惠顾", 0},
};

}  // namespace

int main() {
  std::string shownPath = "tovira.dll";
  Library library = OpenTovira(shownPath);
  if (library == nullptr) {
    std::printf("tovira.dll could not be loaded from %s (error %lu)\n", shownPath.c_str(), LoadError());
    std::fflush(stdout);
    return 1;
  }

  LoadAddress_fn loadAddress = nullptr;
  TSCInit_fn tscInit = nullptr;
  TSCWinPrintln_fn tscWinPrintln = nullptr;
  TSCWinPrintPage_fn tscWinPrintPage = nullptr;
  Initconfigini_fn initconfigini = nullptr;
  InItConfig_fn initConfig = nullptr;
  bool bound = Bind(library, "LoadAddress", loadAddress);
  bound = Bind(library, "TSCInit", tscInit) && bound;
  bound = Bind(library, "TSCWinPrintln", tscWinPrintln) && bound;
  bound = Bind(library, "TSCWinPrintPage", tscWinPrintPage) && bound;
  bound = Bind(library, "Initconfigini", initconfigini) && bound;
  bound = Bind(library, "InItConfig", initConfig) && bound;
  if (!bound) return 2;

  const bool loaded = loadAddress();
  std::printf("flag_load%d\n", loaded ? 1 : 0);
  std::fflush(stdout);

  char config[4096] = {};
  size_t used = 0;
  for (const char* value : kSampleSettings) {
    int n = std::snprintf(config + used, sizeof config - used, "%s|", value);
    if (n > 0) used += static_cast<size_t>(n);
  }
  std::printf("path%s\n", config);
  std::fflush(stdout);

  initconfigini(config);
  const bool receiptOpen = initConfig();
  std::printf("flag_load%d\n", loaded ? 1 : 0);
  std::fflush(stdout);
  if (!receiptOpen) WriteLine("InItConfig failed");

  tscInit();
  for (const SampleLine& line : kSampleLines) {
    tscWinPrintln(line.x, 0, line.fontHeight, 0, 2, line.lineGap, 0, "宋体", line.text, line.scale);
  }
  tscWinPrintPage();

  Pause();
  return 0;
}
