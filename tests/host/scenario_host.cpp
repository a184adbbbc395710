// A host program for end-to-end tests: it loads tovira.dll at run time from its own folder (or the
// path after --library), binds the fourteen exports by name with the public header's types, and
// runs the calls listed in a file, one per line, printing "=> <call> = <result>" after each.
//
// Call lines: an export's name and its arguments: integers, doubles (with a dot), "strings" with
// C escapes (\\ \" \xHH) or NULL for a null text pointer. Besides the exports:
//   lookup NAME             whether the library exports exactly that name
//   loaded FILE             whether the library FILE ("POSDLL.dll") is loaded in this process
//   ordinal N NAME          whether ordinal N is the same entry as NAME (Windows)
//   writelog L "fmt" ...    calls Log.dll's WriteLog directly with %d/%s arguments
//   writers T N [TAG]       T threads each write N numbered lines through WriteLog at once,
//                           "writer TAGt line n ..."
//   makefile NAME           writes a small file NAME beside the host executable
//   removefile NAME         deletes the file NAME beside the host executable
//   movefile NAME NEW       renames the file NAME beside the host executable to NEW
//   sleep MS                waits MS milliseconds
//   filelimit BYTES|off     (POSIX) limits the size of the files the process writes, as a full
//                           disk would (SIGXFSZ ignored, so a write past it is refused), or lifts it
//   FpuPrecision 53|64      sets this thread's x87 precision control to 53-bit (as an MSVC-built
//                           host runs) or 64-bit (as a MinGW-built host runs) and prints the
//                           precision read back; "none" where doubles never use the x87 (x86-64)
//   kill                    ends the process at once, as a crash would
#include "tovira.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <float.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "binding/entry_tables.h"
#include "logging/log_sink.h"
#include "platform/platform.h"

namespace {

struct Token {
  enum Kind { Number, Text, Null } kind = Number;
  std::string text;  // the bytes of a string, or the number as written
};

std::vector<Token> Tokenize(const std::string& line) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    Token t;
    if (line[i] == '"') {
      t.kind = Token::Text;
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
          char e = line[++i];
          if (e == 'x' && i + 2 < line.size()) {
            t.text += static_cast<char>(std::strtol(line.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
          } else if (e == 'n') {
            t.text += '\n';
          } else if (e == 'r') {
            t.text += '\r';
          } else if (e == 't') {
            t.text += '\t';
          } else {
            t.text += e;
          }
        } else {
          t.text += line[i];
        }
      }
      ++i;  // closing quote
    } else {
      size_t end = line.find_first_of(" \t\r", i);
      if (end == std::string::npos) end = line.size();
      t.text = line.substr(i, end - i);
      if (t.text == "NULL") t.kind = Token::Null;
      i = end;
    }
    tokens.push_back(t);
  }
  return tokens;
}

const char* Str(const std::vector<Token>& t, size_t i) {
  if (i >= t.size() || t[i].kind == Token::Null) return nullptr;
  return t[i].text.c_str();
}

int Int(const std::vector<Token>& t, size_t i) {
  return i < t.size() ? static_cast<int>(std::strtoll(t[i].text.c_str(), nullptr, 10)) : 0;
}

double Double(const std::vector<Token>& t, size_t i) {
  return i < t.size() ? std::strtod(t[i].text.c_str(), nullptr) : 0.0;
}

// The path of a file in the host executable's folder.
std::string BesideHost(const std::string& name) {
  return tovira::platform::ExecutableFolder() + tovira::platform::kPathSeparator + name;
}

void Say(const std::string& line) {
  std::fflush(stdout);
  std::printf("=> %s\n", line.c_str());
  std::fflush(stdout);
}

// Sets the x87 precision control of the calling thread to 53 or 64 bits and returns the precision
// now in effect, or 0 where the library's doubles never pass through the x87 (x86-64).
int SetFpuPrecision(int bits) {
#if defined(_WIN32) && defined(__i386__)
  ::_controlfp(bits == 53 ? _PC_53 : _PC_64, _MCW_PC);
  const unsigned control = ::_controlfp(0, 0) & _MCW_PC;
  return control == _PC_53 ? 53 : control == _PC_64 ? 64 : 24;
#elif defined(__i386__)
  unsigned short word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  word = static_cast<unsigned short>((word & ~0x300u) | (bits == 53 ? 0x200u : 0x300u));
  __asm__ volatile("fldcw %0" : : "m"(word));
  __asm__ volatile("fnstcw %0" : "=m"(word));
  const unsigned control = (word >> 8) & 3u;
  return control == 2 ? 53 : control == 3 ? 64 : 24;
#else
  (void)bits;
  return 0;
#endif
}

[[noreturn]] void KillNow() {
  std::fflush(nullptr);
#ifdef _WIN32
  ::TerminateProcess(::GetCurrentProcess(), 9);
#endif
  ::_exit(9);
}

}  // namespace

int main(int argc, char** argv) {
  std::string libraryPath;
  std::string callsPath;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--library") == 0 && i + 1 < argc) {
      libraryPath = argv[++i];
    } else {
      callsPath = argv[i];
    }
  }
  if (libraryPath.empty()) {
    libraryPath = BesideHost("tovira.dll");
  }

  tovira::platform::ModuleHandle library = tovira::platform::OpenLibrary(libraryPath.c_str());
  if (library == nullptr) {
    Say("load " + libraryPath + " failed");
    return 2;
  }
  auto bind = [library](auto& entry, const char* name) {
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(
        tovira::platform::ResolveEntry(library, name));
  };
#define TOVIRA_HOST_EXPORT(name) \
  decltype(&::name) name = nullptr; \
  bind(name, #name);
  TOVIRA_HOST_EXPORT(LoadAddress)
  TOVIRA_HOST_EXPORT(InItConfig)
  TOVIRA_HOST_EXPORT(PrintData)
  TOVIRA_HOST_EXPORT(Unloaddll)
  TOVIRA_HOST_EXPORT(Initconfigini)
  TOVIRA_HOST_EXPORT(Add)
  TOVIRA_HOST_EXPORT(PrintDataLine)
  TOVIRA_HOST_EXPORT(PrintBarCode)
  TOVIRA_HOST_EXPORT(PrintQRCode)
  TOVIRA_HOST_EXPORT(FreeLine)
  TOVIRA_HOST_EXPORT(TSCWinPrintln)
  TOVIRA_HOST_EXPORT(TSCWinPrintPage)
  TOVIRA_HOST_EXPORT(TSCInit)
#undef TOVIRA_HOST_EXPORT
  // Print2dData takes any argument list: bound once, called through cdecl types of every arity used.
  void* print2dData = tovira::platform::ResolveEntry(library, "Print2dData");

  std::ifstream calls(callsPath, std::ios::binary);
  std::string line;
  while (std::getline(calls, line)) {
    std::vector<Token> t = Tokenize(line);
    if (t.empty()) continue;
    const std::string& name = t[0].text;
    std::string call = name;
    auto missing = [&] { Say(call + " missing"); };
    auto result = [&](long long r) { Say(call + " = " + std::to_string(r)); };

    if (name == "LoadAddress") {
      if (!LoadAddress) { missing(); continue; }
      result(LoadAddress());
    } else if (name == "InItConfig") {
      if (!InItConfig) { missing(); continue; }
      result(InItConfig());
    } else if (name == "PrintData") {
      if (!PrintData) { missing(); continue; }
      PrintData();
      Say(call);
    } else if (name == "Print2dData") {
      if (!print2dData) { missing(); continue; }
      using F0 = void(TOVIRA_CALL*)();
      using F3 = void(TOVIRA_CALL*)(int, int, int);
      using F6 = void(TOVIRA_CALL*)(const char*, int, double, int, int, int);
      if (t.size() == 1) {
        reinterpret_cast<F0>(print2dData)();
      } else if (t.size() <= 4) {
        reinterpret_cast<F3>(print2dData)(Int(t, 1), Int(t, 2), Int(t, 3));
      } else {
        reinterpret_cast<F6>(print2dData)(Str(t, 1), Int(t, 2), Double(t, 3), Int(t, 4), Int(t, 5),
                                          Int(t, 6));
      }
      Say(call);
    } else if (name == "Unloaddll") {
      if (!Unloaddll) { missing(); continue; }
      result(Unloaddll());
    } else if (name == "Initconfigini") {
      if (!Initconfigini) { missing(); continue; }
      Initconfigini(Str(t, 1));
      Say(call);
    } else if (name == "Add") {
      if (!Add) { missing(); continue; }
      result(Add(Int(t, 1), Int(t, 2)));
    } else if (name == "PrintDataLine") {
      if (!PrintDataLine) { missing(); continue; }
      result(PrintDataLine(Str(t, 1), Int(t, 2), Int(t, 3), Int(t, 4), Int(t, 5)));
    } else if (name == "PrintBarCode") {
      if (!PrintBarCode) { missing(); continue; }
      result(PrintBarCode(Str(t, 1), Int(t, 2), Int(t, 3), Int(t, 4), Int(t, 5), Int(t, 6), Int(t, 7)));
    } else if (name == "PrintQRCode") {
      if (!PrintQRCode) { missing(); continue; }
      result(PrintQRCode(Str(t, 1), Int(t, 2), Int(t, 3), Int(t, 4)));
    } else if (name == "FreeLine") {
      if (!FreeLine) { missing(); continue; }
      result(FreeLine());
    } else if (name == "TSCWinPrintln") {
      if (!TSCWinPrintln) { missing(); continue; }
      result(TSCWinPrintln(Int(t, 1), Int(t, 2), Int(t, 3), Int(t, 4), Int(t, 5), Int(t, 6), Int(t, 7),
                           Str(t, 8), Str(t, 9), Double(t, 10)));
    } else if (name == "TSCWinPrintPage") {
      if (!TSCWinPrintPage) { missing(); continue; }
      result(TSCWinPrintPage());
    } else if (name == "TSCInit") {
      if (!TSCInit) { missing(); continue; }
      result(TSCInit());
    } else if (name == "lookup") {
      call += " " + t[1].text;
      Say(call + (tovira::platform::ResolveEntry(library, Str(t, 1)) ? " = found" : " = missing"));
    } else if (name == "loaded") {
      call += " " + t[1].text;
#ifdef _WIN32
      bool isLoaded = ::GetModuleHandleA(Str(t, 1)) != nullptr;
#else
      void* handle = ::dlopen(BesideHost(t[1].text).c_str(), RTLD_NOW | RTLD_NOLOAD);
      bool isLoaded = handle != nullptr;
      if (handle != nullptr) ::dlclose(handle);
#endif
      Say(call + (isLoaded ? " = yes" : " = no"));
    } else if (name == "ordinal") {
      call += " " + t[1].text + " " + t[2].text;
#ifdef _WIN32
      FARPROC byOrdinal = ::GetProcAddress(static_cast<HMODULE>(library),
                                           MAKEINTRESOURCEA(static_cast<WORD>(Int(t, 1))));
      FARPROC byName = ::GetProcAddress(static_cast<HMODULE>(library), Str(t, 2));
      Say(call + (byOrdinal && byOrdinal == byName ? " = same" : " = different"));
#else
      Say(call + " = unsupported");
#endif
    } else if (name == "writelog" || name == "writers") {
      tovira::platform::ModuleHandle log = tovira::platform::OpenLibrary("Log.dll");
      auto writeLog = reinterpret_cast<tovira::WriteLogEntry>(tovira::platform::ResolveEntry(log, "WriteLog"));
      if (!writeLog) { missing(); continue; }
      if (name == "writelog") {
        // Arguments after the format: none, a string, a number, a string and a number, or two strings.
        const char* format = Str(t, 2);
        std::vector<Token> a(t.begin() + 3, t.end());
        if (a.empty()) {
          writeLog(Int(t, 1), format);
        } else if (a.size() == 1 && a[0].kind == Token::Text) {
          writeLog(Int(t, 1), format, a[0].text.c_str());
        } else if (a.size() == 1) {
          writeLog(Int(t, 1), format, Int(a, 0));
        } else if (a.size() == 2 && a[1].kind == Token::Number) {
          writeLog(Int(t, 1), format, a[0].text.c_str(), Int(a, 1));
        } else {
          writeLog(Int(t, 1), format, Str(a, 0), Str(a, 1));
        }
        Say(call);
      } else {
        int threads = Int(t, 1), lines = Int(t, 2);
        const std::string tag = t.size() > 3 ? t[3].text : "";
        std::vector<std::thread> writers;
        for (int w = 0; w < threads; ++w) {
          writers.emplace_back([writeLog, w, lines, &tag] {
            for (int n = 0; n < lines; ++n) {
              writeLog(1, "writer %s%d line %d %s", tag.c_str(), w, n, "0123456789abcdefghijklmnopqrstuvwxyz");
            }
          });
        }
        for (std::thread& writer : writers) writer.join();
        Say(call);
      }
    } else if (name == "makefile") {
      call += " " + t[1].text;
      std::ofstream(BesideHost(t[1].text), std::ios::binary) << "made during the run\n";
      Say(call);
    } else if (name == "removefile" || name == "movefile") {
      call += " " + t[1].text;
      std::error_code error;
      if (name == "removefile") {
        std::filesystem::remove(BesideHost(t[1].text), error);
      } else {
        call += " " + t[2].text;
        std::filesystem::rename(BesideHost(t[1].text), BesideHost(t[2].text), error);
      }
      Say(call + (error ? " = failed" : " = done"));
    } else if (name == "sleep") {
#ifdef _WIN32
      ::Sleep(static_cast<DWORD>(Int(t, 1)));
#else
      ::usleep(static_cast<useconds_t>(Int(t, 1)) * 1000);
#endif
      Say(call);
    } else if (name == "filelimit") {
      call += " " + t[1].text;
#ifdef _WIN32
      Say(call + " = unsupported");
#else
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = t[1].text == "off" ? limit.rlim_max : static_cast<rlim_t>(std::strtoull(Str(t, 1), nullptr, 10));
      Say(call + (::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? " = done" : " = failed"));
#endif
    } else if (name == "FpuPrecision") {
      call += " " + t[1].text;
      const int precision = SetFpuPrecision(Int(t, 1));
      Say(call + (precision == 0 ? std::string(" = none") : " = " + std::to_string(precision)));
    } else if (name == "kill") {
      KillNow();
    } else {
      Say(call + " unknown");
    }
  }
  return 0;
}
