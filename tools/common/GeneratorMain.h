#pragma once
// The command line every data-making tool shares: TOOL OUTPUT_DIR NAME..., each NAME one of the
// tool's recipes. For the tools that make the game's data; they depend on nothing else of the
// project.

#include <cstdio>
#include <filesystem>
#include <string>

// Makes OUTPUT_DIR, then calls `make(out, name, recipe)` for each NAME in order with the entry
// of `recipes` (whose `name` is a C string) that bears it. Exit status: 2 for a missing
// argument or a name no recipe bears (`kind` says what the tool makes: "no texture named ..."),
// else `make`'s first status that is not 0, else 0.
template <class Recipe, std::size_t N, class Make>
int generatorMain(int argc, char** argv, const char* tool, const char* kind,
                  const Recipe (&recipes)[N], Make make) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR NAME...\n", tool);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  for (int a = 2; a < argc; ++a) {
    const std::string name = argv[a];
    const Recipe* recipe = nullptr;
    for (const Recipe& r : recipes)
      if (name == r.name) recipe = &r;
    if (!recipe) {
      std::fprintf(stderr, "%s: no %s named '%s'\n", tool, kind, name.c_str());
      return 2;
    }
    if (const int status = make(out, name, *recipe); status != 0) return status;
  }
  return 0;
}
