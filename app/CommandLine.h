#pragma once
// What the `umbral` commands say about an argument they refuse: an option's value with the
// reason ("--dt 0: the step must be a number greater than 0 s"), an option without its value,
// or an argument no command takes.

#include <string>
#include <string_view>

namespace app {

// The message for argument `arg` (followed by `value`, or null at the end of the line).
std::string refusal(std::string_view arg, const char* value);

}  // namespace app
