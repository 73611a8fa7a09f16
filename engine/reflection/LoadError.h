#pragma once
// The error of refused scene data: which file, where in it, and what is wrong.

#include <string>

#include "engine/core/Errors.h"

namespace engine {

// An ArgumentError (the data is an argument of the load) that keeps its three parts apart, so
// tools and tests can read them; what() is "FILE: PLACE: PROBLEM".
class LoadError final : public ArgumentError {
 public:
  // `place` is a JSON pointer ("/objects/0/components/1/fields/speed") or "line L, column C";
  // empty when the problem is the file as a whole.
  LoadError(std::string file, std::string place, std::string problem);

  const std::string& file() const { return file_; }
  const std::string& place() const { return place_; }
  const std::string& problem() const { return problem_; }

 private:
  std::string file_;
  std::string place_;
  std::string problem_;
};

}  // namespace engine
