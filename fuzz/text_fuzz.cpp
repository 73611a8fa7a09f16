// libFuzzer target for the string and pattern functions of Utilities: arbitrary UTF-16 text,
// delimiters, tags and replacements. Each call returns, or raises one of the errors its contract
// names (out of range for the cutting functions, PatternError for what the pattern engine
// refuses or what runs past its limits); anything else escapes and fails the run, and so does a
// crash, a hang (libFuzzer's -timeout) or unbounded memory (-rss_limit_mb).
//
// The input is read as UTF-16 code units: the start and end delimiters, the lengths of the tag
// and of the replacement (each taken modulo what is left), the tag, the replacement, then the
// text.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Errors.h"
#include "util/Utilities.h"

namespace {

using Quillmark::Utility::PatternError;
using Quillmark::Utility::Utilities;

template <class Call>
void expecting(Call&& call) {
  try {
    call();
  } catch (const PatternError&) {
  } catch (const engine::OutOfRangeError&) {
  }
}

void check(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string units(size / 2, u'\0');
  std::memcpy(units.data(), data, units.size() * 2);
  if (units.size() < 4) return 0;
  const char16_t start = units[0], end = units[1];
  std::u16string_view rest = std::u16string_view(units).substr(4);
  const size_t tagLength = units[2] % (rest.size() + 1);
  const std::u16string_view tag = rest.substr(0, tagLength);
  rest.remove_prefix(tagLength);
  const size_t replaceLength = units[3] % (rest.size() + 1);
  const std::u16string_view replace = rest.substr(0, replaceLength);
  const std::u16string_view str = rest.substr(replaceLength);

  expecting([&] { check(Utilities::GetBetween(str, start, end).size() < str.size()); });
  Utilities::ContainsChar(str, start);
  expecting([&] { Utilities::ReplacePart(str, start, end, replace); });
  expecting([&] { Utilities::ContainsAnyCase(str, end); });
  Utilities::TitleCase(str);
  expecting([&] { check(Utilities::RegexBetween(str, start, end).size() <= str.size()); });
  expecting([&] {
    for (const std::u16string& piece : Utilities::RegexBetweens(str, start, end))
      check(piece.size() <= str.size());
  });
  expecting([&] { Utilities::RegexMatch(str, start, end, tag); });
  expecting([&] { Utilities::RegexReplace(str, start, end, replace); });
  expecting([&] { Utilities::RegexReplaceTag(str, start, end, tag, replace); });
  expecting([&] { Utilities::RegexMatchWord(str, tag); });
  return 0;
}
