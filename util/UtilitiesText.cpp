// Utilities: the string and pattern functions. Letters and case come from ICU, patterns from
// PCRE2's 16-bit library (util/Patterns.h); docs/ARCHITECTURE.md says why these two.

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

#include "util/Patterns.h"
#include "util/Utilities.h"

namespace Quillmark::Utility {
namespace {

std::string unitName(char16_t c) {
  // Six characters at most, U+FFFF, and the terminator: seven of the eight bytes.
  char hex[8];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
  return hex;
}

// A template with its arguments in place, built in a buffer kept per thread, so that a call
// whose pattern is cached allocates nothing for it. A character argument is a one-unit view.
std::u16string_view buildPattern(std::initializer_list<std::u16string_view> parts) {
  // The returned view points into this buffer, so it holds only until the next buildPattern call
  // on the same thread. No part may be a view of an earlier result, because the buffer is cleared
  // before the parts are read.
  thread_local std::u16string pattern;
  pattern.clear();
  for (std::u16string_view part : parts)
    pattern += part;
  return pattern;
}

// Taken by reference because the view points at the caller's own character; a by-value parameter
// would be gone on return.
std::u16string_view one(const char16_t& c) {
  return {&c, 1};
}

// "\{0}(.*?)\{1}"
std::u16string_view betweenPattern(const char16_t& start, const char16_t& end) {
  // The lazy group stops at the first end delimiter: with '[' and ']', "[a][b]" gives "a", not
  // "a][b".
  return buildPattern({u"\\", one(start), u"(.*?)\\", one(end)});
}

// "\{0}({1})\{2}"
std::u16string_view tagPattern(const char16_t& start, std::u16string_view tag,
                               const char16_t& end) {
  // The parentheses keep an alternation in `tag` between the delimiters: "b|i" with '[' and ']'
  // becomes \[(b|i)\]. Groups inside `tag` number from 2, since this one opens first.
  return buildPattern({u"\\", one(start), u"(", tag, u")\\", one(end)});
}

std::u16string slice(std::u16string_view text, const Span& span) {
  return std::u16string(text.substr(span.begin, span.end - span.begin));
}

// ICU's word boundaries for the default locale, made once per thread and locale: making one
// loads its rules.
icu::BreakIterator& wordBreaks(const icu::Locale& locale) {
  thread_local std::unique_ptr<icu::BreakIterator> words;
  thread_local std::string madeFor;
  // The name is compared on each call, so a changed default locale replaces the iterator, and
  // references handed out earlier on this thread end there.
  if (!words || madeFor != locale.getName()) {
    UErrorCode status = U_ZERO_ERROR;
    words.reset(icu::BreakIterator::createWordInstance(locale, status));
    if (U_FAILURE(status) || !words)
      throw engine::ArgumentError(std::string("TitleCase: no word rules for the locale ") +
                                  locale.getName() + ": " + u_errorName(status));
    madeFor = locale.getName();
  }
  return *words;
}

bool hasLowercase(const icu::UnicodeString& word) {
  // Steps by code point, so a letter stored as a surrogate pair is tested whole, not as two
  // halves.
  for (int32_t i = 0; i < word.length(); i = word.moveIndex32(i, 1))
    if (u_hasBinaryProperty(word.char32At(i), UCHAR_LOWERCASE)) return true;
  return false;
}

}  // namespace

// --- Strings ---

std::u16string Utilities::GetBetween(std::u16string_view str, char16_t start, char16_t end) {
  const char16_t both[] = {start, end};
  const std::u16string_view cuts(both, 2);
  // Either character may make either cut, so "a]b[c" also gives "b", and two cuts side by side
  // give an empty piece.
  const size_t first = str.find_first_of(cuts);
  if (first == std::u16string_view::npos)
    throw engine::OutOfRangeError("GetBetween: the text holds neither " + unitName(start) +
                                  " nor " + unitName(end) + ", so it has no second piece");
  const size_t from = first + 1;
  const size_t next = str.find_first_of(cuts, from);
  // Without a second cut npos serves as the length and the rest is taken: "a[b" gives "b". A cut
  // at the very end leaves `from` equal to the size, which substr accepts and answers with an
  // empty piece.
  return std::u16string(str.substr(from, next == std::u16string_view::npos ? next : next - from));
}

bool Utilities::ContainsChar(std::u16string_view str, char16_t ch) {
  // Half of a surrogate pair has category Cs, not a letter category, so it gives false even where
  // it occurs in `str`.
  return (U_GET_GC_MASK(ch) & U_GC_L_MASK) != 0 && str.find(ch) != std::u16string_view::npos;
}

std::u16string Utilities::ReplacePart(std::u16string_view str, char16_t start, char16_t end,
                                      std::u16string_view replace) {
  const size_t i = str.find(start);
  const size_t j = str.find(end);
  if (i == std::u16string_view::npos || j == std::u16string_view::npos)
    throw engine::OutOfRangeError("ReplacePart: the text lacks " +
                                  unitName(i == std::u16string_view::npos ? start : end));
  if (j < i)
    throw engine::OutOfRangeError("ReplacePart: the first " + unitName(end) + " (at " +
                                  std::to_string(j) + ") comes before the first " +
                                  unitName(start) + " (at " + std::to_string(i) + ")");
  // Both delimiters belong to the part, so it holds at least one unit and the loop below always
  // advances. With '(' and ')', "a(b)c(b)d(e)" has i = 1 and j = 3, the part is "(b)", and
  // replacing it by "x" gives "axcxd(e)".
  const std::u16string_view part = str.substr(i, j - i + 1);
  std::u16string out;
  out.reserve(str.size());
  size_t from = 0;
  // The search runs over `str`, not `out`, so a replacement that contains the part is not replaced
  // again.
  for (size_t at = str.find(part); at != std::u16string_view::npos; at = str.find(part, from)) {
    out.append(str.substr(from, at - from));
    out.append(replace);
    from = at + part.size();
  }
  out.append(str.substr(from));
  return out;
}

bool Utilities::ContainsAnyCase(std::u16string_view str, char16_t needle) {
  // Tested explicitly because find with a start past the end returns npos instead of throwing; a
  // text of one character passes and gives false.
  if (str.empty())
    throw engine::OutOfRangeError(
        "ContainsAnyCase: the search starts at the second character, and the text is empty");
  return str.find(needle, 1) != std::u16string_view::npos;
}

std::u16string Utilities::TitleCase(std::u16string_view str) {
  const icu::Locale& locale = icu::Locale::getDefault();
  // A read-only alias of the caller's characters, not a copy; `false` says that they need not end
  // in a zero.
  const icu::UnicodeString text(false, str.data(), static_cast<int32_t>(str.size()));
  icu::BreakIterator& words = wordBreaks(locale);
  // The cached iterator goes on referring to this local text after the return, so each use has to
  // begin with setText.
  words.setText(text);
  std::u16string out;
  out.reserve(str.size());
  // The boundaries also enclose spaces and punctuation, so the pieces joined in order give back
  // the whole text. "hello NASA" becomes "Hello NASA", while "iPhone", having lower-case letters,
  // becomes "Iphone". An empty text reaches DONE at once.
  for (int32_t begin = words.first(), end = words.next(); end != icu::BreakIterator::DONE;
       begin = end, end = words.next()) {
    icu::UnicodeString word(text, begin, end - begin);
    // A word in capitals stays so (an abbreviation); so do spaces and punctuation, which have
    // no lower-case letters either. The others are title-cased alone, by the locale's rules
    // (Turkish i, Dutch ij, the lower case of what follows).
    if (hasLowercase(word)) word.toTitle(nullptr, locale, U_TITLECASE_WHOLE_STRING);
    // The length is read after the casing, which can change it: "ß" at the start of a word becomes
    // "Ss".
    out.append(word.getBuffer(), static_cast<size_t>(word.length()));
  }
  return out;
}

// --- Pattern functions ---

std::u16string Utilities::RegexBetween(std::u16string_view str, char16_t start, char16_t end) {
  Span group;
  // The span counts positions in `str`, so it is cut from that same text. The fallback means a
  // caller can't tell "no match" from a group equal to the whole text.
  if (!patternFind({betweenPattern(start, end), {}, "RegexBetween"}, str, group))
    return std::u16string(str);
  return slice(str, group);
}

std::vector<std::u16string> Utilities::RegexBetweens(std::u16string_view str, char16_t start,
                                                     char16_t end) {
  std::vector<Span> groups;
  // Finding nothing leaves the result empty, unlike RegexBetween, which then returns the text.
  patternFindAll({betweenPattern(start, end), {}, "RegexBetweens"}, str, groups);
  std::vector<std::u16string> out;
  out.reserve(groups.size());
  for (const Span& g : groups)
    out.push_back(slice(str, g));
  return out;
}

bool Utilities::RegexMatch(std::u16string_view str, char16_t start, char16_t end,
                           std::u16string_view tag) {
  return patternMatches({tagPattern(start, tag, end), {}, "RegexMatch"}, str);
}

std::u16string Utilities::RegexReplace(std::u16string_view str, char16_t start, char16_t end,
                                       std::u16string_view replace) {
  // "\{0}([^\{1}]+)\{2}", with the end character in both places.
  const std::u16string_view p =
      buildPattern({u"\\", one(start), u"([^\\", one(end), u"]+)\\", one(end)});
  // The group needs at least one character, so with '[' and ']' and the replacement "-", "x[a]y[]"
  // becomes "x-y[]". It may contain the start character: "[[a]" is replaced as one match.
  return patternReplaceAll({p, {}, "RegexReplace"}, str, replace);
}

std::u16string Utilities::RegexReplaceTag(std::u16string_view str, char16_t start, char16_t end,
                                          std::u16string_view tag, std::u16string_view replace) {
  // With "$1" as the replacement the delimiters go and the matched tag stays: "[b]" becomes "b".
  return patternReplaceAll({tagPattern(start, tag, end), {}, "RegexReplaceTag"}, str, replace);
}

bool Utilities::RegexMatchWord(std::u16string_view str, std::u16string_view word) {
  // \b needs a word character on one side only, so "cat" is found in "The Cat." but not in
  // "concatenate".
  const std::u16string_view p = buildPattern({u"\\b", word, u"\\b"});
  return patternMatches({p, {.ignoreCase = true, .dotAll = true}, "RegexMatchWord"}, str);
}

}  // namespace Quillmark::Utility
