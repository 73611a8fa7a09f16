// Utilities: the string and pattern functions, on UTF-16 text.

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <string>

#include "engine/core/Errors.h"
#include "util/Utilities.h"

namespace {

using Quillmark::Utility::PatternError;
using Quillmark::Utility::Utilities;

// A character outside the basic plane: two code units.
const std::u16string kFace = u"\U0001F600";

// The text is cut at each occurrence of either character and the piece at index 1 is returned:
// "[b]" gives "", "b" and "", hence "b". The order of the two does not matter and the second may
// be absent, but text with neither has one piece only and throws.
TEST(UtilitiesText, GetBetweenReturnsTheSecondPiece) {
  const struct {
    std::u16string str;
    char16_t start, end;
    std::u16string expected;
  } cases[] = {
      {u"a[b]c", u'[', u']', u"b"},
      {u"[b]", u'[', u']', u"b"},
      {u"key=value;", u'=', u';', u"value"},
      {u"a]b[c", u'[', u']', u"b"} /* either character cuts */,
      {u"a[b", u'[', u']', u"b"},
      {u"[]x", u'[', u']', u""},
      {u"a[" + kFace + u"]", u'[', u']', kFace},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utilities::GetBetween(c.str, c.start, c.end), c.expected);
  EXPECT_THROW(Utilities::GetBetween(u"plain", u'[', u']'), engine::OutOfRangeError);
}

TEST(UtilitiesText, ContainsCharMatchesLettersOnly) {
  EXPECT_TRUE(Utilities::ContainsChar(u"abc", u'b'));
  EXPECT_FALSE(Utilities::ContainsChar(u"a-b", u'-')) << "a non-letter never matches";
  EXPECT_FALSE(Utilities::ContainsChar(u"a1", u'1'));
  EXPECT_TRUE(Utilities::ContainsChar(u"straße", u'ß'));
  EXPECT_TRUE(Utilities::ContainsChar(u"日本", u'本')) << "letters of every category count";
  EXPECT_FALSE(Utilities::ContainsChar(kFace, kFace[0])) << "half a surrogate pair is no letter";
}

// The part runs from the first start to the first end, both included, and then every equal copy is
// replaced. In "a(b)c(d)" the part is "(b)", so "(d)" stays. When both delimiters are the same
// character, the part is that character alone.
TEST(UtilitiesText, ReplacePartReplacesEveryCopyOfTheFirstPart) {
  EXPECT_EQ(Utilities::ReplacePart(u"a(b)c(b)", u'(', u')', u"-"), u"a-c-");
  EXPECT_EQ(Utilities::ReplacePart(u"a(b)c(d)", u'(', u')', u"-"), u"a-c(d)");
  EXPECT_EQ(Utilities::ReplacePart(u"x|y|", u'|', u'|', u"!"), u"x!y!") << "one character";
  EXPECT_THROW(Utilities::ReplacePart(u"a(b", u'(', u')', u"-"), engine::OutOfRangeError);
  EXPECT_THROW(Utilities::ReplacePart(u"a)b(", u'(', u')', u"-"), engine::OutOfRangeError)
      << "the first end before the first start";
}

// The search starts at index 1 and is exact about case, whatever the name suggests. A text of one
// character therefore has nothing to search and gives false, while an empty one has no index 1 to
// start from and throws.
TEST(UtilitiesText, ContainsAnyCaseSearchesFromTheSecondCharacterExactly) {
  EXPECT_FALSE(Utilities::ContainsAnyCase(u"abc", u'a'));
  EXPECT_TRUE(Utilities::ContainsAnyCase(u"abca", u'a'));
  EXPECT_FALSE(Utilities::ContainsAnyCase(u"abc", u'B'));
  EXPECT_FALSE(Utilities::ContainsAnyCase(u"a", u'a'));
  // The face is two units: its second half sits at position 1.
  EXPECT_TRUE(Utilities::ContainsAnyCase(kFace, kFace[1]));
  EXPECT_FALSE(Utilities::ContainsAnyCase(kFace, kFace[0]));
  EXPECT_THROW(Utilities::ContainsAnyCase(u"", u'a'), engine::OutOfRangeError);
}

// Sets ICU's default locale for the scope.
class ScopedLocale {
 public:
  // The old default is copied before the new one is set; in the other order there would be nothing
  // to go back to.
  explicit ScopedLocale(const char* name) : old_(icu::Locale::getDefault()) { set(name); }
  ~ScopedLocale() { set(old_.getName()); }

 private:
  static void set(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(name), status);
  }
  icu::Locale old_;
};

// A word wholly in capitals is kept as it is, while one with mixed case is lowered after its first
// letter: "wORLD" becomes "World", but "NASA" stays.
TEST(UtilitiesText, TitleCaseFollowsTheLocaleAndKeepsCapitals) {
  ScopedLocale english("en_GB");
  const struct {
    std::u16string in, out;
  } cases[] = {
      {u"hello wORLD", u"Hello World"},
      {u"NASA and the ESA", u"NASA And The ESA"},  // words in capitals stay
      {u"don't o'neil", u"Don't O'neil"},          // an apostrophe does not start a word
      {u"well-known 3rd", u"Well-Known 3rd"},
      {u"\u01C6emal", u"\u01C5emal"},  // a digraph's title case is not its upper case
      {u"", u""},
      {u"  ", u"  "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utilities::TitleCase(c.in), c.out);

  // Turkish capitalises i to a dotted capital, and Dutch treats a leading "ij" as one letter. The
  // three scopes nest: each keeps the locale it replaced, and they unwind in reverse order back to
  // the first default.
  ScopedLocale turkish("tr_TR");
  EXPECT_EQ(Utilities::TitleCase(u"istanbul IZMIR"), u"\u0130stanbul IZMIR");
  ScopedLocale dutch("nl_NL");
  EXPECT_EQ(Utilities::TitleCase(u"ijssel"), u"IJssel");
}

// The shortest run in "x[a][b]" is "a"; a greedy match would give "a][b". Without a match
// RegexBetween returns the whole input, so its caller cannot tell that from a hit, while
// RegexBetweens returns an empty list.
TEST(UtilitiesText, RegexBetweenTakesTheShortestRunOnOneLine) {
  EXPECT_EQ(Utilities::RegexBetween(u"x[a][b]", u'[', u']'), u"a");
  EXPECT_EQ(Utilities::RegexBetween(u"plain", u'[', u']'), u"plain");
  EXPECT_EQ(Utilities::RegexBetween(u"[a\nb]", u'[', u']'), u"[a\nb]") << "'.' stops at \\n";
  EXPECT_EQ(Utilities::RegexBetween(u"<>", u'<', u'>'), u"");
  EXPECT_EQ(Utilities::RegexBetween(u"\\x\\", u'\\', u'\\'), u"x") << "a backslash delimiter";
  // A digit escape is an escape: \d is any digit.
  EXPECT_EQ(Utilities::RegexBetween(u"a1xy2b", u'd', u'd'), u"xy");
  EXPECT_EQ(Utilities::RegexBetweens(u"x[a][b]", u'[', u']'),
            (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(Utilities::RegexBetweens(u"plain", u'[', u']'), std::vector<std::u16string>{});
  EXPECT_EQ(Utilities::RegexBetweens(u"[" + kFace + u"][\xD800]", u'[', u']'),
            (std::vector<std::u16string>{kFace, u"\xD800"}))
      << "any code units, unpaired surrogates too";
}

// The tag pattern has to cover everything between the delimiters: the face is two code units, so
// ".." fits and "." does not.
TEST(UtilitiesText, RegexMatchCountsCodeUnitsAndTakesTagsAsPatterns) {
  EXPECT_TRUE(Utilities::RegexMatch(u"say <hello>", u'<', u'>', u"hel+o"));
  EXPECT_FALSE(Utilities::RegexMatch(u"say <hello>", u'<', u'>', u"Hello"));
  EXPECT_TRUE(Utilities::RegexMatch(u"<" + kFace + u">", u'<', u'>', u".."));
  EXPECT_FALSE(Utilities::RegexMatch(u"<" + kFace + u">", u'<', u'>', u"."))
      << "a character outside the basic plane is two for the pattern";
}

// The delimiters are replaced along with the text between them, and $1 stands for that text: "[a]"
// with "<$1>" gives "<a>". "$$" is a plain dollar sign, so "$$$1" turns "[5]" into "$5". Unlike
// RegexBetween, this needs at least one character between the delimiters.
TEST(UtilitiesText, RegexReplaceFunctionsSubstituteEveryMatch) {
  EXPECT_EQ(Utilities::RegexReplace(u"Hi [name]!", u'[', u']', u"Ann"), u"Hi Ann!");
  EXPECT_EQ(Utilities::RegexReplace(u"[]", u'[', u']', u"x"), u"[]") << "an empty run";
  EXPECT_EQ(Utilities::RegexReplace(u"[a] [b]", u'[', u']', u"<$1>"), u"<a> <b>");
  EXPECT_EQ(Utilities::RegexReplace(u"[5]", u'[', u']', u"$$$1"), u"$5");
  // "/?b" fits both "b" and "/b", so one call removes the opening and the closing tag.
  EXPECT_EQ(Utilities::RegexReplaceTag(u"<b>bold</b>", u'<', u'>', u"/?b", u""), u"bold");
  EXPECT_EQ(Utilities::RegexReplaceTag(u"{x}{y}", u'{', u'}', u"x|z", u"${1}!"), u"x!{y}");
  // A long result grows past the first guess of its size.
  const std::u16string many(500, u'*');
  // Three code units of input grow to 500 in the result.
  EXPECT_EQ(Utilities::RegexReplaceTag(u"<*>", u'<', u'>', u"\\*", many), many);
}

// The word is itself a pattern, placed between two word boundaries, so special characters in it
// keep their meaning.
TEST(UtilitiesText, RegexMatchWordIgnoresCaseByUnicodeRules) {
  EXPECT_TRUE(Utilities::RegexMatchWord(u"The Cat sat", u"cat"));
  EXPECT_FALSE(Utilities::RegexMatchWord(u"concatenate", u"cat"));
  EXPECT_TRUE(Utilities::RegexMatchWord(u"GROSSER ÄRGER", u"ärger"));
  EXPECT_FALSE(Utilities::RegexMatchWord(u"naïve", u"na")) << "ï is a letter, not a boundary";
  EXPECT_TRUE(Utilities::RegexMatchWord(u"one\ntwo", u"one.two")) << "'.' takes line feeds here";
}

TEST(UtilitiesText, WhatThePatternEngineRefusesIsAPatternError) {
  // Gives back the error's message so that each case can check its wording. Only PatternError is
  // caught; an exception of another kind leaves the lambda and fails the test.
  const auto refused = [](auto call) {
    try {
      call();
    } catch (const PatternError& e) {
      return std::string(e.what());
    }
    return std::string("nothing raised");
  };
  // An undefined escape from a letter delimiter, an unbalanced tag, a group that does not exist.
  EXPECT_NE(refused([] { Utilities::RegexBetween(u"qaq", u'q', u'q'); }).find("not valid"),
            std::string::npos);
  EXPECT_NE(refused([] { Utilities::RegexMatch(u"<a>", u'<', u'>', u"(a"); }).find("RegexMatch"),
            std::string::npos);
  // The message quotes the pattern as it was built, with the added word boundaries, not just the
  // word passed in.
  EXPECT_NE(refused([] { Utilities::RegexMatchWord(u"a", u"a)"); }).find("'\\ba)\\b'"),
            std::string::npos);
  // The pattern has a single group, so $1 exists and $2 does not. A dollar sign before a letter,
  // as in the case below, raises nothing.
  EXPECT_NE(refused([] { Utilities::RegexReplace(u"[a]", u'[', u']', u"$2"); }).find("replacement"),
            std::string::npos);
  EXPECT_NE(refused([] { Utilities::RegexReplace(u"[a]", u'[', u']', u"$x"); }), "nothing raised");
  // A pattern that backtracks without end fails within the match limit instead of hanging.
  const std::u16string subject = u"<" + std::u16string(40, u'a') + u"!>b";
  EXPECT_NE(refused([&] { Utilities::RegexMatch(subject, u'<', u'>', u"(a|a?)+b"); }).find("limit"),
            std::string::npos);
  // Its kind is the engine's ArgumentError.
  EXPECT_THROW(Utilities::RegexMatch(u"", u'<', u'>', u"["), engine::ArgumentError);
}

}  // namespace
