#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// A keyboard key. The enumerator names are also the names scripts and scene data use
// (see keyName / keyFromName), so renaming one breaks saved data.
enum class Key : uint16_t {
  None,  // no key: an unbound action; events with it are ignored
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  Space,
  Return,
  Escape,
  Tab,
  Backspace,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count  // not a key: the number of keys
};

inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

// The enumerator name ("W", "LeftShift", "Alpha1", "Space"); None gives "None".
// Throws ArgumentError for Count or a value outside the enum.
std::string_view keyName(Key key);

// The key with this exact (case-sensitive) enumerator name, or nullopt. "None" gives Key::None;
// "Count" is not a key.
std::optional<Key> keyFromName(std::string_view name);

// True for Key::None and every real key; false for Count and values outside the enum.
constexpr bool isValidKey(Key key) {
  return static_cast<std::size_t>(key) < kKeyCount;
}

}  // namespace engine
