// Starting a program of the build as a child process, for the end-to-end tests.
#pragma once

#include <string>
#include <vector>

namespace tovira::test {

// Runs program with args in folder cwd, standard input empty, standard output into the file
// stdoutPath and standard error into stderrPath (empty: this process's); the environment is this
// process's. Paths are the platform layer's (UTF-8 on Windows). Returns the exit code, or -1 when
// it could not start or ran longer than a minute (it is then ended).
int RunProcess(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
               const std::string& stdoutPath, const std::string& stderrPath = "");

// Sets an environment variable of this process (inherited by the children it starts).
void SetEnvironment(const std::string& name, const std::string& value);

}  // namespace tovira::test
