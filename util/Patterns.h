#pragma once
// Regular expressions over UTF-16 text, on PCRE2's 16-bit library, for the pattern functions of
// Utilities.
//
// Every code unit is one character (no UTF mode), as the text functions count them, so any
// sequence of code units is a valid subject, unpaired surrogates included. Unicode properties
// decide \b, \w, \d and case-insensitive matching (PCRE2_UCP). '.' matches every character but a
// line feed unless dotAll is asked for. Compiled patterns are kept in a small per-thread cache
// of the most recently used ones, so a template used again with the same arguments is compiled
// once.
//
// What the engine refuses (an undefined escape, an unbalanced group, a replacement naming no
// group) raises PatternError with the engine's message and the offset. Each match runs under a
// match limit and a heap limit, so a pattern that backtracks without end fails with PatternError
// instead of hanging; a replacement longer than kMaxResultLength units fails the same way.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmark::Utility {

struct PatternOptions {
  bool ignoreCase = false;
  bool dotAll = false;  // '.' matches line feeds too
};

// Backtracking steps one match may take before it fails (PCRE2's match limit).
inline constexpr unsigned kMatchLimit = 1'000'000;
// Heap for one match's backtracking, in KiB.
inline constexpr unsigned kHeapLimitKiB = 16 * 1024;
// The longest result a replacement may build, in code units.
inline constexpr size_t kMaxResultLength = size_t{1} << 24;

struct Span {
  size_t begin = 0, end = 0;  // code units; begin == end for an empty or unset group
  bool set = false;           // false for a group that took no part in the match
};

// A pattern as built from a template, with what the messages name it by.
struct Pattern {
  std::u16string_view text;
  PatternOptions options;
  const char* caller;  // the operation, for messages: "RegexMatch"
};

// Whether the pattern matches somewhere in `subject`.
bool patternMatches(const Pattern& pattern, std::u16string_view subject);
// Group 1 of the leftmost match, or false when there is no match. A group 1 that took no part
// (or does not exist) reads as an empty span with `set` false.
bool patternFind(const Pattern& pattern, std::u16string_view subject, Span& group);
// Group 1 of every match, left to right, appended to `groups`; after an empty match the search
// goes on one code unit further.
void patternFindAll(const Pattern& pattern, std::u16string_view subject, std::vector<Span>& groups);
// `subject` with every match replaced by `replacement` ($1 or ${1} a group, $$ a dollar sign;
// a group that took no part inserts nothing).
std::u16string patternReplaceAll(const Pattern& pattern, std::u16string_view subject,
                                 std::u16string_view replacement);

// UTF-8 for messages; unpaired surrogates become U+FFFD.
std::string toUtf8(std::u16string_view text);

}  // namespace Quillmark::Utility
