#pragma once
// Writes a file beside its final name and renames it over that name, so that two builds making
// the same data at once never leave half a file behind. For the tools that make the game's
// data; they depend on nothing else of the project.

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

inline bool writeAtomically(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::path temporary = path;
  temporary += ".tmp" + std::to_string(static_cast<unsigned long>(::getpid()));
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}
