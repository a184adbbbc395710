// A host program for end-to-end tests: it loads tovira.dll at run time from its own folder (or the
// path after --library), binds the fourteen exports by name with the public header's types, and
// runs the calls listed in a file, one per line, printing "=> <call> = <result>" after each.
//
// Call lines: an export's name and its arguments: integers, doubles (with a dot), "strings" with
// C escapes (\\ \" \xHH) or NULL for a null text pointer. Besides the exports:
//   lookup NAME             whether the library exports exactly that name
//   loaded FILE             whether the library FILE ("POSDLL.dll") is loaded in this process
//   ordinal N NAME          whether ordinal N is the same entry as NAME (Windows)
//   writelog L "fmt" ...    calls Log.dll's WriteLog directly with up to four arguments: numbers
//                           as int, "strings" and NULL as text pointers
//   writers T N [TAG]       T threads each write N numbered lines through WriteLog at once,
//                           "writer TAGt line n ..."
//   parallel NAME...        runs the call lines of each file NAME.txt (beside the calls file) on a
//                           thread of its own, all started at once; their lines read
//                           "=> NAME: <call> = <result>"; returns when every thread has finished
//   repeat MAX CALL...      runs the call line CALL again and again, unreported, while it returns
//                           a result other than 0, at most MAX times; then says how many calls it
//                           made and the last one's line: "repeat = 57 calls, last PrintDataLine = 0"
//   waitrepeats N           waits until the repeat lines of all threads have begun N calls
//   counted CALL...         notes how many calls the repeat lines have begun, runs the call line
//                           CALL at once, then says the number noted: "counted = 57"
//   complain "TEXT"         writes TEXT and a line end to standard error
//   makefile NAME           writes a small file NAME beside the host executable
//   removefile NAME         deletes the file NAME beside the host executable
//   movefile NAME NEW       renames the file NAME beside the host executable to NEW
//   sleep MS                waits MS milliseconds
//   waitfile NAME           waits until the file NAME exists beside the host executable (30 s at most)
//   stopwatch               prints the milliseconds since the previous stopwatch (or the start)
//   run PATH ARG...         (Windows) runs the program at PATH with the arguments, waits for it and
//                           prints its exit code; "start" starts it and goes on at once
//   filelimit BYTES|off     (POSIX) limits the size of the files the process writes, as a full
//                           disk would (SIGXFSZ ignored, so a write past it is refused), or lifts it
//   FpuPrecision 53|64      sets this thread's x87 precision control to 53-bit (as an MSVC-built
//                           host runs) or 64-bit (as a MinGW-built host runs) and prints the
//                           precision read back; "none" where doubles never use the x87 (x86-64)
//   kill                    ends the process at once, as a crash would
#include "tovira.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <ctime>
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

// The rest of a call line after its first words (words without quotes).
std::string AfterWords(const std::string& line, size_t words) {
  size_t at = 0;
  for (size_t w = 0; w < words; ++w) {
    at = line.find_first_not_of(" \t", at);
    at = at == std::string::npos ? line.size() : line.find_first_of(" \t", at);
    if (at == std::string::npos) at = line.size();
  }
  return line.substr(at);
}

// Calls WriteLog with the arguments after the format as they are written: a number as an int, a
// "string" or NULL as a text pointer; at most four.
template <typename... Values>
void CallWriteLog(tovira::WriteLogEntry writeLog, int level, const char* format, const std::vector<Token>& a,
                  size_t next, Values... values) {
  if constexpr (sizeof...(Values) < 4) {
    if (next < a.size()) {
      if (a[next].kind == Token::Number) {
        return CallWriteLog(writeLog, level, format, a, next + 1, values..., Int(a, next));
      }
      return CallWriteLog(writeLog, level, format, a, next + 1, values..., Str(a, next));
    }
  }
  writeLog(level, format, values...);
}

void SleepMs(int ms) {
#ifdef _WIN32
  ::Sleep(static_cast<DWORD>(ms));
#else
  ::usleep(static_cast<useconds_t>(ms) * 1000);
#endif
}

// Starts the program of the first token with the others as its arguments; with wait, waits for
// it and returns its exit code, else "started". "failed" when it does not start.
std::string StartProgram(const std::vector<Token>& t, bool wait) {
#ifdef _WIN32
  std::string commandLine;
  for (const Token& token : t) commandLine += (commandLine.empty() ? "\"" : " \"") + token.text + "\"";
  std::wstring wide = tovira::platform::WidePath(commandLine);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return "failed";
  }
  ::CloseHandle(process.hThread);
  DWORD code = 0;
  if (wait) {
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::GetExitCodeProcess(process.hProcess, &code);
  }
  ::CloseHandle(process.hProcess);
  return wait ? std::to_string(code) : "started";
#else
  (void)t;
  (void)wait;
  return "unsupported";
#endif
}

// The path of a file in the host executable's folder.
std::string BesideHost(const std::string& name) {
  return tovira::platform::ExecutableFolder() + tovira::platform::kPathSeparator + name;
}

// While a thread repeats a call, the call's lines are not printed: the last one is kept here.
thread_local bool t_repeating = false;
thread_local std::string t_lastLine;

// How many calls the repeat lines of all threads have begun.
std::atomic<long long> g_repeatsBegun{0};

void Say(const std::string& line) {
  if (t_repeating) {
    t_lastLine = line;
    return;
  }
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

// The library and its exports, bound by name; an export the library lacks stays null.
struct Exports {
  tovira::platform::ModuleHandle library = nullptr;
#define TOVIRA_HOST_EXPORTS(X) \
  X(LoadAddress) X(InItConfig) X(PrintData) X(Unloaddll) X(Initconfigini) X(Add) X(PrintDataLine) \
  X(PrintBarCode) X(PrintQRCode) X(FreeLine) X(TSCWinPrintln) X(TSCWinPrintPage) X(TSCInit)
#define TOVIRA_HOST_FIELD(name) decltype(&::name) name = nullptr;
  TOVIRA_HOST_EXPORTS(TOVIRA_HOST_FIELD)
#undef TOVIRA_HOST_FIELD
  // Print2dData takes any argument list: bound once, called through cdecl types of every arity used.
  void* print2dData = nullptr;

  explicit Exports(tovira::platform::ModuleHandle module) : library(module) {
    auto bind = [module](auto& entry, const char* name) {
      entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(tovira::platform::ResolveEntry(module, name));
    };
#define TOVIRA_HOST_BIND(name) bind(name, #name);
    TOVIRA_HOST_EXPORTS(TOVIRA_HOST_BIND)
#undef TOVIRA_HOST_BIND
#undef TOVIRA_HOST_EXPORTS
    print2dData = tovira::platform::ResolveEntry(module, "Print2dData");
  }
};

void RunCallFile(const Exports& x, const std::string& callsFolder, const std::string& path, const std::string& tag);

// Runs the call files NAME.txt of callsFolder at once, one thread each, and waits for them all. The
// threads start their first call together, so that their calls meet inside the library.
void RunInParallel(const Exports& x, const std::string& callsFolder, const std::vector<std::string>& names) {
  std::atomic<size_t> waiting{names.size()};
  std::vector<std::thread> threads;
  for (const std::string& name : names) {
    threads.emplace_back([&x, &callsFolder, &waiting, name] {
      waiting.fetch_sub(1);
      while (waiting.load() != 0) std::this_thread::yield();
      RunCallFile(x, callsFolder, callsFolder + name + ".txt", name + ": ");
    });
  }
  for (std::thread& thread : threads) thread.join();
}

// Runs one call line; every line it reports starts with tag.
void RunCall(const Exports& x, const std::string& callsFolder, const std::string& line, const std::string& tag);

// Runs one call line already split into its tokens t.
void RunTokens(const Exports& x, const std::string& callsFolder, const std::string& line, const std::vector<Token>& t,
               const std::string& tag) {
  if (t.empty()) return;
  const std::string& name = t[0].text;
  std::string call = name;
  auto say = [&tag](const std::string& text) { Say(tag + text); };
  auto missing = [&] { say(call + " missing"); };
  auto result = [&](long long r) { say(call + " = " + std::to_string(r)); };

  if (name == "LoadAddress") {
    if (!x.LoadAddress) { missing(); return; }
    result(x.LoadAddress());
  } else if (name == "InItConfig") {
    if (!x.InItConfig) { missing(); return; }
    result(x.InItConfig());
  } else if (name == "PrintData") {
    if (!x.PrintData) { missing(); return; }
    x.PrintData();
    say(call);
  } else if (name == "Print2dData") {
    if (!x.print2dData) { missing(); return; }
    using F0 = void(TOVIRA_CALL*)();
    using F3 = void(TOVIRA_CALL*)(int, int, int);
    using F6 = void(TOVIRA_CALL*)(const char*, int, double, int, int, int);
    if (t.size() == 1) {
      reinterpret_cast<F0>(x.print2dData)();
    } else if (t.size() <= 4) {
      reinterpret_cast<F3>(x.print2dData)(Int(t, 1), Int(t, 2), Int(t, 3));
    } else {
      reinterpret_cast<F6>(x.print2dData)(Str(t, 1), Int(t, 2), Double(t, 3), Int(t, 4), Int(t, 5),
                                        Int(t, 6));
    }
    say(call);
  } else if (name == "Unloaddll") {
    if (!x.Unloaddll) { missing(); return; }
    result(x.Unloaddll());
  } else if (name == "Initconfigini") {
    if (!x.Initconfigini) { missing(); return; }
    x.Initconfigini(Str(t, 1));
    say(call);
  } else if (name == "Add") {
    if (!x.Add) { missing(); return; }
    result(x.Add(Int(t, 1), Int(t, 2)));
  } else if (name == "PrintDataLine") {
    if (!x.PrintDataLine) { missing(); return; }
    result(x.PrintDataLine(Str(t, 1), Int(t, 2), Int(t, 3), Int(t, 4), Int(t, 5)));
  } else if (name == "PrintBarCode") {
    if (!x.PrintBarCode) { missing(); return; }
    result(x.PrintBarCode(Str(t, 1), Int(t, 2), Int(t, 3), Int(t, 4), Int(t, 5), Int(t, 6), Int(t, 7)));
  } else if (name == "PrintQRCode") {
    if (!x.PrintQRCode) { missing(); return; }
    result(x.PrintQRCode(Str(t, 1), Int(t, 2), Int(t, 3), Int(t, 4)));
  } else if (name == "FreeLine") {
    if (!x.FreeLine) { missing(); return; }
    result(x.FreeLine());
  } else if (name == "TSCWinPrintln") {
    if (!x.TSCWinPrintln) { missing(); return; }
    result(x.TSCWinPrintln(Int(t, 1), Int(t, 2), Int(t, 3), Int(t, 4), Int(t, 5), Int(t, 6), Int(t, 7),
                         Str(t, 8), Str(t, 9), Double(t, 10)));
  } else if (name == "TSCWinPrintPage") {
    if (!x.TSCWinPrintPage) { missing(); return; }
    result(x.TSCWinPrintPage());
  } else if (name == "TSCInit") {
    if (!x.TSCInit) { missing(); return; }
    result(x.TSCInit());
  } else if (name == "lookup") {
    call += " " + t[1].text;
    say(call + (tovira::platform::ResolveEntry(x.library, Str(t, 1)) ? " = found" : " = missing"));
  } else if (name == "loaded") {
    call += " " + t[1].text;
#ifdef _WIN32
    bool isLoaded = ::GetModuleHandleA(Str(t, 1)) != nullptr;
#else
    void* handle = ::dlopen(BesideHost(t[1].text).c_str(), RTLD_NOW | RTLD_NOLOAD);
    bool isLoaded = handle != nullptr;
    if (handle != nullptr) ::dlclose(handle);
#endif
    say(call + (isLoaded ? " = yes" : " = no"));
  } else if (name == "ordinal") {
    call += " " + t[1].text + " " + t[2].text;
#ifdef _WIN32
    FARPROC byOrdinal = ::GetProcAddress(static_cast<HMODULE>(x.library),
                                         MAKEINTRESOURCEA(static_cast<WORD>(Int(t, 1))));
    FARPROC byName = ::GetProcAddress(static_cast<HMODULE>(x.library), Str(t, 2));
    say(call + (byOrdinal && byOrdinal == byName ? " = same" : " = different"));
#else
    say(call + " = unsupported");
#endif
  } else if (name == "writelog" || name == "writers") {
    tovira::platform::ModuleHandle log = tovira::platform::OpenLibrary("Log.dll");
    auto writeLog = reinterpret_cast<tovira::WriteLogEntry>(tovira::platform::ResolveEntry(log, "WriteLog"));
    if (!writeLog) { missing(); return; }
    if (name == "writelog") {
      CallWriteLog(writeLog, Int(t, 1), Str(t, 2), std::vector<Token>(t.begin() + 3, t.end()), 0);
      say(call);
    } else {
      int threads = Int(t, 1), lines = Int(t, 2);
      const std::string writerTag = t.size() > 3 ? t[3].text : "";
      std::vector<std::thread> writers;
      for (int w = 0; w < threads; ++w) {
        writers.emplace_back([writeLog, w, lines, &writerTag] {
          for (int n = 0; n < lines; ++n) {
            writeLog(1, "writer %s%d line %d %s", writerTag.c_str(), w, n, "0123456789abcdefghijklmnopqrstuvwxyz");
          }
        });
      }
      for (std::thread& writer : writers) writer.join();
      say(call);
    }
  } else if (name == "parallel") {
    std::vector<std::string> names;
    for (size_t i = 1; i < t.size(); ++i) names.push_back(t[i].text);
    RunInParallel(x, callsFolder, names);
    say(call);
  } else if (name == "repeat") {
    const int limit = Int(t, 1);
    // Split once, so that the thread is back in the library right after each call.
    const std::string repeated = AfterWords(line, 2);
    const std::vector<Token> tokens = Tokenize(repeated);
    int calls = 0;
    t_repeating = true;
    t_lastLine.clear();
    auto returnedZero = [] {
      const std::string zero = " = 0";
      return t_lastLine.size() >= zero.size() && t_lastLine.compare(t_lastLine.size() - zero.size(), zero.size(), zero) == 0;
    };
    while (calls < limit && !(calls > 0 && returnedZero())) {
      g_repeatsBegun.fetch_add(1);
      RunTokens(x, callsFolder, repeated, tokens, tag);
      ++calls;
    }
    t_repeating = false;
    say(call + " = " + std::to_string(calls) + " calls, last " + t_lastLine.substr(std::min(tag.size(), t_lastLine.size())));
  } else if (name == "waitrepeats") {
    while (g_repeatsBegun.load() < Int(t, 1)) std::this_thread::yield();
    say(call);
  } else if (name == "counted") {
    const long long begun = g_repeatsBegun.load();
    RunCall(x, callsFolder, AfterWords(line, 1), tag);
    say(call + " = " + std::to_string(begun));
  } else if (name == "complain") {
    std::fprintf(stderr, "%s\n", Str(t, 1) != nullptr ? Str(t, 1) : "");
    std::fflush(stderr);
    say(call);
  } else if (name == "makefile") {
    call += " " + t[1].text;
    std::ofstream(BesideHost(t[1].text), std::ios::binary) << "made during the run\n";
    say(call);
  } else if (name == "removefile" || name == "movefile") {
    call += " " + t[1].text;
    std::error_code error;
    if (name == "removefile") {
      std::filesystem::remove(BesideHost(t[1].text), error);
    } else {
      call += " " + t[2].text;
      std::filesystem::rename(BesideHost(t[1].text), BesideHost(t[2].text), error);
    }
    say(call + (error ? " = failed" : " = done"));
  } else if (name == "sleep") {
    SleepMs(Int(t, 1));
    say(call);
  } else if (name == "waitfile") {
    call += " " + t[1].text;
    bool found = false;
    for (int waited = 0; !(found = std::filesystem::exists(BesideHost(t[1].text))) && waited < 30000; waited += 10) {
      SleepMs(10);
    }
    say(call + (found ? " = found" : " = missing"));
  } else if (name == "stopwatch") {
    static int64_t last = tovira::platform::MonotonicMilliseconds();
    const int64_t now = tovira::platform::MonotonicMilliseconds();
    say(call + " = " + std::to_string(now - last));
    last = now;
  } else if (name == "run" || name == "start") {
    for (size_t i = 1; i < t.size(); ++i) call += " " + t[i].text;
    say(call + " = " + StartProgram(std::vector<Token>(t.begin() + 1, t.end()), name == "run"));
  } else if (name == "filelimit") {
    call += " " + t[1].text;
#ifdef _WIN32
    say(call + " = unsupported");
#else
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = t[1].text == "off" ? limit.rlim_max : static_cast<rlim_t>(std::strtoull(Str(t, 1), nullptr, 10));
    say(call + (::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? " = done" : " = failed"));
#endif
  } else if (name == "FpuPrecision") {
    call += " " + t[1].text;
    const int precision = SetFpuPrecision(Int(t, 1));
    say(call + (precision == 0 ? std::string(" = none") : " = " + std::to_string(precision)));
  } else if (name == "kill") {
    KillNow();
  } else {
    say(call + " unknown");
  }
}

void RunCall(const Exports& x, const std::string& callsFolder, const std::string& line, const std::string& tag) {
  RunTokens(x, callsFolder, line, Tokenize(line), tag);
}

void RunCallFile(const Exports& x, const std::string& callsFolder, const std::string& path, const std::string& tag) {
  std::ifstream calls(path, std::ios::binary);
  std::string line;
  while (std::getline(calls, line)) RunCall(x, callsFolder, line, tag);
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
  const Exports exports(library);
  // The folder of the calls file, with its separator: where the files of "parallel" lie.
  const std::string callsFolder = callsPath.substr(0, callsPath.find_last_of("/\\") + 1);
  RunCallFile(exports, callsFolder, callsPath, "");
  return 0;
}
