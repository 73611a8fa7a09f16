/*
 * Maps keys to their names and back through one compile-time table. Finding a name indexes the
 * table directly by key value, which works because a static_assert holds the entries to enum
 * order; finding a key scans the same table.
 */
#include "engine/input/Keys.h"

#include <array>
#include <string>

#include "engine/core/Errors.h"

namespace engine {
namespace {

struct KeyNameEntry {
  Key key;
  std::string_view name;
};

// Indexed by the key's value; the static_assert below catches an entry out of place.
constexpr std::array<KeyNameEntry, kKeyCount> kKeyNames{{
    {Key::None, "None"},
    {Key::A, "A"},
    {Key::B, "B"},
    {Key::C, "C"},
    {Key::D, "D"},
    {Key::E, "E"},
    {Key::F, "F"},
    {Key::G, "G"},
    {Key::H, "H"},
    {Key::I, "I"},
    {Key::J, "J"},
    {Key::K, "K"},
    {Key::L, "L"},
    {Key::M, "M"},
    {Key::N, "N"},
    {Key::O, "O"},
    {Key::P, "P"},
    {Key::Q, "Q"},
    {Key::R, "R"},
    {Key::S, "S"},
    {Key::T, "T"},
    {Key::U, "U"},
    {Key::V, "V"},
    {Key::W, "W"},
    {Key::X, "X"},
    {Key::Y, "Y"},
    {Key::Z, "Z"},
    {Key::Alpha0, "Alpha0"},
    {Key::Alpha1, "Alpha1"},
    {Key::Alpha2, "Alpha2"},
    {Key::Alpha3, "Alpha3"},
    {Key::Alpha4, "Alpha4"},
    {Key::Alpha5, "Alpha5"},
    {Key::Alpha6, "Alpha6"},
    {Key::Alpha7, "Alpha7"},
    {Key::Alpha8, "Alpha8"},
    {Key::Alpha9, "Alpha9"},
    {Key::Space, "Space"},
    {Key::Return, "Return"},
    {Key::Escape, "Escape"},
    {Key::Tab, "Tab"},
    {Key::Backspace, "Backspace"},
    {Key::LeftShift, "LeftShift"},
    {Key::RightShift, "RightShift"},
    {Key::LeftControl, "LeftControl"},
    {Key::RightControl, "RightControl"},
    {Key::LeftAlt, "LeftAlt"},
    {Key::RightAlt, "RightAlt"},
    {Key::UpArrow, "UpArrow"},
    {Key::DownArrow, "DownArrow"},
    {Key::LeftArrow, "LeftArrow"},
    {Key::RightArrow, "RightArrow"},
    {Key::F1, "F1"},
    {Key::F2, "F2"},
    {Key::F3, "F3"},
    {Key::F4, "F4"},
    {Key::F5, "F5"},
    {Key::F6, "F6"},
    {Key::F7, "F7"},
    {Key::F8, "F8"},
    {Key::F9, "F9"},
    {Key::F10, "F10"},
    {Key::F11, "F11"},
    {Key::F12, "F12"},
}};

// Catches missing entries as well as swapped ones. The array has kKeyCount slots, so leaving out
// F12 would fill the last slot with key value 0, which differs from its index, and the build would
// stop.
constexpr bool keyNamesInEnumOrder() {
  for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
    if (static_cast<std::size_t>(kKeyNames[i].key) != i) return false;
  }
  return true;
}
static_assert(keyNamesInEnumOrder(), "kKeyNames must list every key in enum order");

}  // namespace

// The check must come before the lookup because the value is used as an array index. The returned
// view points at a string literal, so it stays valid for the whole run.
std::string_view keyName(Key key) {
  if (!isValidKey(key)) {
    throw ArgumentError("Key value " + std::to_string(static_cast<unsigned>(key)) +
                        " is not a key");
  }
  return kKeyNames[static_cast<std::size_t>(key)].name;
}

// The match is exact and case-sensitive: "Space" gives Key::Space, but "space" gives nullopt.
// "None" is a real entry, so it yields Key::None, which callers must tell apart from no match.
std::optional<Key> keyFromName(std::string_view name) {
  for (const KeyNameEntry& entry : kKeyNames) {
    if (entry.name == name) return entry.key;
  }
  return std::nullopt;
}

}  // namespace engine
