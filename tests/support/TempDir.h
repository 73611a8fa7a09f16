#pragma once
// A scratch folder of this test process. The test runner starts tests as parallel processes,
// so a fixed path would let one test read files another is still writing. Process ids come
// round again, so the first call for a name in a process clears what an earlier process of the
// same id left there; later calls in the same process keep what this one wrote.

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace test {

inline std::filesystem::path tempDir(std::string_view name) {
  static std::set<std::string, std::less<>> made;
  const auto dir = std::filesystem::temp_directory_path() /
                   (std::string(name) + "-" + std::to_string(::getpid()));
  if (made.insert(std::string(name)).second) std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace test
