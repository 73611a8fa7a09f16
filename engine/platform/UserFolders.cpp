#include "engine/platform/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {
namespace {

std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

// The value of `NAME="..."` in a user-dirs.dirs line, unquoted, or nothing for another line.
std::optional<std::string> quotedValue(std::string_view line, std::string_view name) {
  const size_t begin = line.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return std::nullopt;
  line.remove_prefix(begin);
  if (line.substr(0, name.size()) != name || line.substr(name.size(), 2) != "=\"")
    return std::nullopt;
  line.remove_prefix(name.size() + 2);
  std::string value;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') return value;
    if (line[i] == '\\' && i + 1 < line.size()) ++i;  // an escaped character stands for itself
    value += line[i];
  }
  return std::nullopt;  // no closing quote
}

// ${XDG_CONFIG_HOME:-$HOME/.config}; a relative XDG_CONFIG_HOME is passed over, as the XDG
// rules say. Empty without a home.
std::string xdgConfig(const std::string& home) {
  if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && c[0] == '/') return c;
  return home.empty() ? std::string() : home + "/.config";
}

std::optional<std::string> xdgDocuments(const std::string& home) {
  const std::string config = xdgConfig(home);
  if (config.empty()) return std::nullopt;
  std::ifstream in(config + "/user-dirs.dirs");
  std::optional<std::string> documents;
  for (std::string line; std::getline(in, line);)
    if (auto value = quotedValue(line, "XDG_DOCUMENTS_DIR")) {
      // The last assignment wins, as when the file is read by a shell.
      if (*value == "$HOME" || value->starts_with("$HOME/"))
        documents = home.empty() ? std::nullopt : std::optional(home + value->substr(5));
      else if (value->starts_with("/"))
        documents = *value;
    }
  return documents;
}

}  // namespace

std::string documentsFolder() {
  const std::string home = homeFolder();
  if (auto documents = xdgDocuments(home)) return withoutTrailingSlash(*documents);
  return withoutTrailingSlash(home);
}

}  // namespace engine

namespace engine {

std::string configFolder() {
  return withoutTrailingSlash(xdgConfig(homeFolder()));
}

}  // namespace engine
