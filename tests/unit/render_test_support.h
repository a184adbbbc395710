// Helpers of the render tests: a fresh folder per test, the environment, files and PNG decoding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/gray_image.h"

namespace tovira::render::test {

// An empty folder named after the running test, under render-output/ in the current directory.
std::string FreshFolder();

// Sets (or, with nullptr, removes) an environment variable of this process.
void SetEnvironment(const char* name, const char* value);

std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

using tovira::test::DecodePng;
using tovira::test::GrayImage;

}  // namespace tovira::render::test
