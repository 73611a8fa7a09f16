/*
 * Builds the message for a refused argument from a table of options and their rules.
 */
#include "app/CommandLine.h"

#include <utility>

namespace app {
namespace {

// The options that take a value, and what that value must be.
constexpr std::pair<std::string_view, std::string_view> kValues[] = {
    {"--seconds", "the length must be a number greater than 0 s, at most 1000000"},
    {"--dt", "the step must be a number greater than 0 s (0.0001 to 1 for a run)"},
    {"--frames", "the frame count must be a whole number from 0 to 10000000"},
    {"--screenshot", "a screenshot is T:FILE, T a time of 0 s or more"},
    {"--ad-latency", "the load time must be a number from 0 to 1000000 s"},
    {"--ad-fail-rate", "the share of failed loads must be a number from 0 to 1"},
    {"--device", "the configuration is Mobile or PC"},
    {"--input", "an input script file"},
    {"--watch", "a watch path"},
    {"--trace", "a file"},
    {"--assets", "a folder"},
};

}  // namespace

// It does not judge the value, only words the refusal. "--frames" with null gives "--frames needs
// a value: " and the rule, while an option missing from the table gives "bad argument" and leaves
// the value out.
std::string refusal(std::string_view arg, const char* value) {
  for (const auto& [option, rule] : kValues) {
    if (arg != option) continue;
    // Must come before the next line, since appending a null pointer to a string is undefined.
    if (!value) return std::string(arg) + " needs a value: " + std::string(rule);
    return std::string(arg) + " " + value + ": " + std::string(rule);
  }
  return "bad argument '" + std::string(arg) + "'";
}

}  // namespace app
