#include "support/process.h"

#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace tovira::test {

#ifdef _WIN32

namespace {

// Quotes one argument the way CommandLineToArgvW reads it back.
std::string Quote(const std::string& arg) {
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
    } else if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
      backslashes = 0;
    } else {
      out.append(backslashes, '\\');
      backslashes = 0;
    }
    if (c != '\\') out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

}  // namespace

int RunProcess(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
               const std::string& stdoutPath, const std::string& stderrPath) {
  std::string commandLine = Quote(program);
  for (const std::string& arg : args) commandLine += " " + Quote(arg);

  // Paths are UTF-8, as the platform layer gives them: the wide functions take a folder of any name.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE out = ::CreateFileW(platform::WidePath(stdoutPath).c_str(), GENERIC_WRITE, sharing, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE in = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE errors = stderrPath.empty()
                      ? INVALID_HANDLE_VALUE
                      : ::CreateFileW(platform::WidePath(stderrPath).c_str(), GENERIC_WRITE, sharing, &inherit,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return -1;

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = errors != INVALID_HANDLE_VALUE ? errors : ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  std::wstring wideCommandLine = platform::WidePath(commandLine);
  BOOL started = ::CreateProcessW(platform::WidePath(program).c_str(), wideCommandLine.data(), nullptr, nullptr,
                                  TRUE, 0, nullptr, platform::WidePath(cwd).c_str(), &startup, &process);
  ::CloseHandle(out);
  if (in != INVALID_HANDLE_VALUE) ::CloseHandle(in);
  if (errors != INVALID_HANDLE_VALUE) ::CloseHandle(errors);
  if (!started) return -1;

  DWORD code = static_cast<DWORD>(-1);
  if (::WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, static_cast<UINT>(-1));
    ::WaitForSingleObject(process.hProcess, INFINITE);
  } else {
    ::GetExitCodeProcess(process.hProcess, &code);
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

void SetEnvironment(const std::string& name, const std::string& value) {
  ::SetEnvironmentVariableW(platform::WidePath(name).c_str(), platform::WidePath(value).c_str());
  _wputenv_s(platform::WidePath(name).c_str(), platform::WidePath(value).c_str());
}

#else

int RunProcess(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
               const std::string& stdoutPath, const std::string& stderrPath) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    int out = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(in, STDIN_FILENO);
    if (!stderrPath.empty()) {
      int errors = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (errors < 0) ::_exit(127);
      ::dup2(errors, STDERR_FILENO);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  for (int waited = 0;; waited += 10) {
    pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0) return -1;
    if (waited >= 60000) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    timespec pause{0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

void SetEnvironment(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

#endif

}  // namespace tovira::test
