// Natively a face is what fontconfig's fc-match finds for its family name (the English name of
// the common Chinese faces too), provided the match really is that family: fontconfig always
// matches some font, and a substitute is not the face. fc-match runs as a program of its own
// (started without a shell, the name escaped as a pattern), so the library keeps no fontconfig
// state that would outlive it when the host unloads it; a lookup is made once per face name.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "drivers/tspl/font_files.h"

extern char** environ;

namespace tovira::tspl {
namespace {

// A family name as an fc-match pattern: the pattern's own delimiters escaped.
std::string Pattern(std::string_view family) {
  std::string pattern;
  for (char c : family) {
    if (c == '\\' || c == '-' || c == ':' || c == ',' || c == '=') pattern += '\\';
    pattern += c;
  }
  return pattern;
}

// The standard output of fc-match with these arguments; empty when it does not run.
std::string FcMatch(const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 0, 0);
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  int spawned = posix_spawnp(&child, "fc-match", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  std::string output;
  if (spawned == 0) {
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0 && output.size() < 65536) {
      output.append(buffer, static_cast<size_t>(got));
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) output.clear();
  }
  close(pipeEnds[0]);
  return output;
}

}  // namespace

std::optional<render::FontFace> SystemFace(std::string_view faceName) {
  if (faceName.empty()) return std::nullopt;
  std::string family(faceName);
  if (const render::WindowsFace* known = render::FindWindowsFace(faceName)) family = known->englishName;
  // file, face index and the match's family names (comma-separated), one a line.
  std::string output = FcMatch({"fc-match", "-f", "%{file}\n%{index}\n%{family}\n", Pattern(family)});
  size_t first = output.find('\n'), second = output.find('\n', first + 1);
  if (first == std::string::npos || second == std::string::npos) return std::nullopt;
  std::string file = output.substr(0, first);
  std::string index = output.substr(first + 1, second - first - 1);
  std::string families = output.substr(second + 1);
  if (!families.empty() && families.back() == '\n') families.pop_back();
  bool sameFamily = false;
  size_t start = 0;
  while (start <= families.size()) {
    size_t comma = families.find(',', start);
    std::string name = families.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (render::SameAsciiCaseless(name, family)) sameFamily = true;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (!sameFamily || file.empty() || index.empty() || index.size() > 4 ||
      index.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return render::FontFace{file, std::stoi(index)};
}

}  // namespace tovira::tspl
