#pragma once
// JSON text as every data file is read: scenes, input scripts and JSON assets. Comments are
// allowed; a key given twice in one object is refused (the second would silently win); and an
// error locates the problem without quoting the file's text, so a file that is not what it
// should be never has its contents copied into a message.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"

namespace engine {

class JsonTextError final : public ArgumentError {
 public:
  // `place` is "line L, column C" for malformed text, a JSON pointer for a repeated key, or
  // empty; what() is "PLACE: PROBLEM", or the problem alone.
  JsonTextError(std::string place, std::string problem);
  const std::string& place() const { return place_; }
  const std::string& problem() const { return problem_; }

 private:
  std::string place_;
  std::string problem_;
};

// A key as one step of a JSON pointer: '~' and '/' escaped ("a/b" -> "a~1b").
std::string jsonPointerStep(std::string_view key);

// Problems begin with "malformed JSON: " or name the repeated key ("the key 'speed' is given
// twice in one object").
nlohmann::json parseJsonText(std::string_view text);

// The line (from 1) on which the value at a JSON pointer ("/events/3/keyDown") begins in text
// that parseJsonText accepts, for messages that point into a file; 0 when the pointer names no
// value there.
int lineOfJsonPointer(std::string_view text, std::string_view pointer);

}  // namespace engine
