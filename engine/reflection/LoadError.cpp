/*
 * Joins file, place and problem into one message for the base error, then keeps the three parts
 * separately.
 */
#include "engine/reflection/LoadError.h"

namespace engine {
namespace {

std::string compose(const std::string& file, const std::string& place, const std::string& problem) {
  std::string text = file.empty() ? std::string("<scene data>") : file;
  if (!place.empty()) text += ": " + place;
  return text + ": " + problem;
}

}  // namespace

// The base is built first, so compose reads the strings before they are moved.
LoadError::LoadError(std::string file, std::string place, std::string problem)
    : ArgumentError(compose(file, place, problem)),
      file_(std::move(file)),
      place_(std::move(place)),
      problem_(std::move(problem)) {}

}  // namespace engine
