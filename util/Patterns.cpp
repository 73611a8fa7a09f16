#include "util/Patterns.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <string>

#include "util/Utilities.h"

namespace Quillmark::Utility {
namespace {

// Patterns kept compiled per thread: the templates with the arguments a caller uses over and
// over. A linear search over so few is faster than hashing the pattern.
constexpr size_t kCacheSize = 16;
// Offsets of group 0 and 1 are all the functions read; a match of a pattern with more groups
// fills these and reports the rest as not kept, which is still a match.
constexpr uint32_t kOffsetPairs = 2;
// How much of a pattern a message quotes.
constexpr size_t kQuotedUnits = 120;

const char16_t kEmpty[1] = {0};

PCRE2_SPTR units(std::u16string_view text) {
  // An empty view may have no storage; PCRE2 wants a pointer all the same.
  return reinterpret_cast<PCRE2_SPTR>(text.empty() ? kEmpty : text.data());
}

std::string quoted(std::u16string_view pattern) {
  if (pattern.size() <= kQuotedUnits) return "'" + toUtf8(pattern) + "'";
  return "'" + toUtf8(pattern.substr(0, kQuotedUnits)) + "...' (" + std::to_string(pattern.size()) +
         " characters)";
}

std::string engineMessage(int code) {
  PCRE2_UCHAR buffer[256];
  const int length = pcre2_get_error_message(code, buffer, 256);
  if (length < 0) return "error " + std::to_string(code);
  return toUtf8({reinterpret_cast<const char16_t*>(buffer), static_cast<size_t>(length)});
}

[[noreturn]] void failMatch(const Pattern& pattern, std::u16string_view subject, int code) {
  std::string why;
  if (code == PCRE2_ERROR_MATCHLIMIT)
    why = "it backtracked past the limit of " + std::to_string(kMatchLimit) + " steps";
  else if (code == PCRE2_ERROR_HEAPLIMIT || code == PCRE2_ERROR_DEPTHLIMIT)
    why = "it nested deeper than its " + std::to_string(kHeapLimitKiB) + " KiB of memory allow";
  else
    why = engineMessage(code);
  throw PatternError(std::string(pattern.caller) + ": the pattern " + quoted(pattern.text) +
                     " cannot be matched against the " + std::to_string(subject.size()) +
                     " characters given: " + why);
}

struct Match {
  size_t begin = 0, end = 0;  // the whole match
  Span group;                 // group 1
};

struct Compiled {
  std::u16string text;
  uint32_t options = 0;
  pcre2_code* code = nullptr;

  Compiled() = default;
  Compiled(const Compiled&) = delete;
  Compiled& operator=(const Compiled&) = delete;
  ~Compiled() { pcre2_code_free(code); }
};

class PatternCache {
 public:
  PatternCache()
      : compileContext_(pcre2_compile_context_create(nullptr)),
        matchContext_(pcre2_match_context_create(nullptr)),
        matchData_(pcre2_match_data_create(kOffsetPairs, nullptr)) {
    // '.' stops at a line feed only, and '$' before one.
    pcre2_set_newline(compileContext_, PCRE2_NEWLINE_LF);
    pcre2_set_match_limit(matchContext_, kMatchLimit);
    pcre2_set_heap_limit(matchContext_, kHeapLimitKiB);
  }
  ~PatternCache() {
    pcre2_match_data_free(matchData_);
    pcre2_match_context_free(matchContext_);
    pcre2_compile_context_free(compileContext_);
  }
  PatternCache(const PatternCache&) = delete;
  PatternCache& operator=(const PatternCache&) = delete;

  // The compiled pattern, most recently used first; PatternError when it is refused.
  const pcre2_code* code(const Pattern& pattern) {
    const uint32_t options = compileOptions(pattern.options);
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i]->options == options && entries_[i]->text == pattern.text) {
        std::rotate(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(i),
                    entries_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return entries_.front()->code;
      }
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(units(pattern.text), pattern.text.size(), options, &error,
                                     &offset, compileContext_);
    if (!code)
      throw PatternError(std::string(pattern.caller) + ": the pattern " + quoted(pattern.text) +
                         " is not valid at character " + std::to_string(offset) + ": " +
                         engineMessage(error));
    auto entry = std::make_unique<Compiled>();
    entry->text = pattern.text;
    entry->options = options;
    entry->code = code;
    if (entries_.size() == kCacheSize) entries_.pop_back();
    entries_.insert(entries_.begin(), std::move(entry));
    return code;
  }

  // The leftmost match at or after `from`, or false when there is none.
  bool match(const Pattern& pattern, std::u16string_view subject, size_t from, Match& found) {
    const int rc = pcre2_match(code(pattern), units(subject), subject.size(), from, 0, matchData_,
                               matchContext_);
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) failMatch(pattern, subject, rc);
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData_);
    found.begin = ovector[0];
    found.end = ovector[1];
    // rc counts the pairs set, up to the last group that took part; 0 says the pattern has
    // more groups than pairs kept, and then both kept pairs are filled in. Pairs past rc keep
    // whatever an earlier match left there.
    const bool groupFilled = rc == 0 || rc > 1;
    if (groupFilled && ovector[2] != PCRE2_UNSET && ovector[2] <= ovector[3])
      found.group = {ovector[2], ovector[3], true};
    else
      found.group = {};
    return true;
  }

  pcre2_match_context* matchContext() const { return matchContext_; }

 private:
  static uint32_t compileOptions(PatternOptions options) {
    // Each code unit is a character, whatever the pattern asks; Unicode properties classify
    // and fold case beyond ASCII.
    uint32_t o = PCRE2_UCP | PCRE2_NEVER_UTF;
    if (options.ignoreCase) o |= PCRE2_CASELESS;
    if (options.dotAll) o |= PCRE2_DOTALL;
    return o;
  }

  pcre2_compile_context* compileContext_;
  pcre2_match_context* matchContext_;
  pcre2_match_data* matchData_;
  std::vector<std::unique_ptr<Compiled>> entries_;  // most recently used first
};

PatternCache& cache() {
  thread_local PatternCache patterns;
  return patterns;
}

}  // namespace

bool patternMatches(const Pattern& pattern, std::u16string_view subject) {
  Match found;
  return cache().match(pattern, subject, 0, found);
}

bool patternFind(const Pattern& pattern, std::u16string_view subject, Span& group) {
  Match found;
  if (!cache().match(pattern, subject, 0, found)) return false;
  group = found.group;
  return true;
}

void patternFindAll(const Pattern& pattern, std::u16string_view subject,
                    std::vector<Span>& groups) {
  PatternCache& patterns = cache();
  Match found;
  for (size_t from = 0; from <= subject.size() && patterns.match(pattern, subject, from, found);) {
    groups.push_back(found.group);
    // The next search starts where a match ends, after an empty one a unit further, so it
    // always moves on.
    from = found.end > found.begin ? found.end : found.begin + 1;
  }
}

std::u16string patternReplaceAll(const Pattern& pattern, std::u16string_view subject,
                                 std::u16string_view replacement) {
  PatternCache& patterns = cache();
  const pcre2_code* code = patterns.code(pattern);
  constexpr uint32_t kOptions =
      PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_SUBSTITUTE_UNSET_EMPTY;
  std::u16string out(subject.size() + 2 * replacement.size() + 16, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    PCRE2_SIZE length = out.size();
    const int rc = pcre2_substitute(code, units(subject), subject.size(), 0, kOptions, nullptr,
                                    patterns.matchContext(), units(replacement), replacement.size(),
                                    reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
    if (rc >= 0) {
      out.resize(length);
      return out;
    }
    if (rc != PCRE2_ERROR_NOMEMORY) {
      if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
          rc == PCRE2_ERROR_DEPTHLIMIT)
        failMatch(pattern, subject, rc);
      throw PatternError(std::string(pattern.caller) + ": the replacement " + quoted(replacement) +
                         " cannot be used with the pattern " + quoted(pattern.text) + ": " +
                         engineMessage(rc));
    }
    // `length` is now what the whole result needs, its terminating zero included.
    if (length - 1 > kMaxResultLength)
      throw PatternError(std::string(pattern.caller) + ": replacing the matches of " +
                         quoted(pattern.text) + " would make " + std::to_string(length - 1) +
                         " characters, more than the " + std::to_string(kMaxResultLength) +
                         " allowed");
    out.assign(length, u'\0');
  }
  // The second attempt had all the room the first one asked for.
  throw PatternError(std::string(pattern.caller) + ": the replacement did not fit");
}

std::string toUtf8(std::u16string_view text) {
  std::string out;
  icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
  return out;
}

}  // namespace Quillmark::Utility
