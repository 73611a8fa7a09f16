// The source tree's include structure: engine folders include only the layers below them, the
// engine never names a game folder, and the game folders include each other without loops.
// The layer order is the one docs/ARCHITECTURE.md gives under "Layers".

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Engine folders from the bottom up; folders of one rank are peers and include nothing of each
// other.
const std::map<std::string, int> kEngineRanks = {
    {"math", 0},     {"core", 1},      {"assets", 2}, {"reflection", 3}, {"input", 4},
    {"loop", 5},     {"physics", 6},   {"audio", 6},  {"animation", 6},  {"particles", 6},
    {"ui", 6},       {"terrain", 7},   {"sdk", 7},    {"render", 8},     {"scene", 9},
    {"runtime", 10}, {"platform", 11},
};
const std::set<std::string> kGameFolders = {"shell",  "util",     "controls", "camera",
                                            "player", "feedback", "world",    "ads"};

struct Include {
  std::string file;  // relative to the source root
  std::string target;
};

// The quoted target of an `#include "..."` line, or "" for any other line.
std::string quotedInclude(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return "";
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || line[i] != '"') return "";
  const size_t end = line.find('"', i + 1);
  return end == std::string::npos ? "" : line.substr(i + 1, end - i - 1);
}

// Every `#include "..."` of the project's own .h and .cpp files under `folder`.
std::vector<Include> includesUnder(const fs::path& root, const std::string& folder) {
  std::vector<Include> out;
  if (!fs::exists(root / folder)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line))
      if (std::string target = quotedInclude(line); !target.empty())
        out.push_back({fs::relative(entry.path(), root).string(), std::move(target)});
  }
  return out;
}

// "engine/physics/Collider.h" -> "physics"; "player/X.h" -> "player"; else "".
std::string engineFolder(const std::string& path) {
  if (path.rfind("engine/", 0) != 0) return "";
  const size_t end = path.find('/', 7);
  return end == std::string::npos ? "" : path.substr(7, end - 7);
}
std::string topFolder(const std::string& path) {
  const size_t end = path.find('/');
  return end == std::string::npos ? "" : path.substr(0, end);
}

const fs::path kRoot = UMBRAL_SOURCE_DIR;

TEST(IncludeLayers, EngineFoldersIncludeOnlyTheLayersBelowThemAndNoGameCode) {
  std::vector<std::string> bad;
  for (const Include& inc : includesUnder(kRoot, "engine")) {
    const std::string from = engineFolder(inc.file);
    if (!kEngineRanks.count(from)) {
      bad.push_back(inc.file + ": the folder engine/" + from + " has no layer in this test");
      continue;
    }
    if (kGameFolders.count(topFolder(inc.target)) || topFolder(inc.target) == "app") {
      bad.push_back(inc.file + " includes game code: " + inc.target);
      continue;
    }
    const std::string to = engineFolder(inc.target);
    if (to.empty() || to == from) continue;
    const auto rank = kEngineRanks.find(to);
    if (rank == kEngineRanks.end() || rank->second >= kEngineRanks.at(from))
      bad.push_back(inc.file + " (engine/" + from + ") includes " + inc.target +
                    ", which is not below it");
  }
  EXPECT_TRUE(bad.empty()) << [&] {
    std::string s;
    for (const auto& b : bad)
      s += b + "\n";
    return s;
  }();
}

TEST(IncludeLayers, GameFoldersIncludeEachOtherWithoutLoops) {
  std::map<std::string, std::set<std::string>> edges;
  for (const std::string& folder : kGameFolders)
    for (const Include& inc : includesUnder(kRoot, folder)) {
      const std::string to = topFolder(inc.target);
      if (to == "app") ADD_FAILURE() << inc.file << " includes the executable's " << inc.target;
      if (kGameFolders.count(to) && to != folder) edges[folder].insert(to);
    }
  // A depth-first walk that reports the first loop it meets from each folder.
  std::vector<std::string> loops;
  for (const std::string& start : kGameFolders) {
    std::vector<std::string> path{start};
    std::function<void(const std::string&)> walk = [&](const std::string& at) {
      for (const std::string& next : edges[at]) {
        if (next == start) {
          std::string loop;
          for (const auto& p : path)
            loop += p + " -> ";
          loops.push_back(loop + start);
        } else if (std::find(path.begin(), path.end(), next) == path.end()) {
          path.push_back(next);
          walk(next);
          path.pop_back();
        }
      }
    };
    walk(start);
  }
  EXPECT_TRUE(loops.empty()) << "include loops between game folders:\n"
                             << [&] {
                                  std::string s;
                                  for (const auto& l : loops)
                                    s += l + "\n";
                                  return s;
                                }();
}

}  // namespace
