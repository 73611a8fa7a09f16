#pragma once
// Headless runs for tests: in this process through the runner, or as the `umbral` program.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/reflection/TypeModel.h"
#include "engine/runtime/HeadlessRun.h"
#include "support/TempDir.h"

namespace test {

struct Outcome {
  int status;
  std::string trace;
  std::string errors;
};

inline Outcome runInProcess(const engine::RunOptions& options) {
  std::ostringstream trace;
  std::ostringstream errors;
  const int status = engine::runHeadless(options, trace, errors);
  return {status, trace.str(), errors.str()};
}

// One JSON value per line of a trace.
inline std::vector<engine::Json> lines(const std::string& trace) {
  std::vector<engine::Json> out;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);)
    out.push_back(engine::Json::parse(line));
  return out;
}

inline std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the real executable (`environment` goes before it on the shell's line, "A=1 B=2");
// standard output and error are captured in files.
inline Outcome runUmbral(const std::string& arguments, const std::string& environment = "") {
  const std::filesystem::path dir = tempDir("umbral-runner-test");
  const std::filesystem::path out = dir / "umbral-runner-test.out";
  const std::filesystem::path err = dir / "umbral-runner-test.err";
  const std::string command = environment + (environment.empty() ? "" : " ") +
                              std::string(UMBRAL_EXE) + " " + arguments + " >" + out.string() +
                              " 2>" + err.string() + " </dev/null";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

}  // namespace test
