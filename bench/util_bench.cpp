// The string and pattern functions of Utilities, each on a short text (Arg 0, a sentence) and
// a long one (Arg 1, 10,000 characters), next to the same work done with the standard library:
// std::regex (ECMAScript, compiled once outside the loop, on the same text in UTF-8), std::ctype
// case mapping, and plain string searches. The pattern functions run with their compiled
// pattern cached, as a caller using one template gets them; the "Uncached" figures cycle
// through more patterns than the cache keeps, so every call compiles.

#include <benchmark/benchmark.h>

#include <locale>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/loop/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/terrain/Terrain.h"
#include "support/UtilitiesAccess.h"
#include "util/Patterns.h"
#include "util/Utilities.h"

namespace {

using Quillmark::Utility::Utilities;

constexpr size_t kLong = 10'000;

// Words with a [tag] every 200 characters or so (`tagged`), or with one bracket pair at the very
// end (`plain`, so a search for the first one reads all of it).
std::u16string longText(bool tagged) {
  static const std::u16string words[] = {u"the ",  u"quick ", u"brown ", u"fox ",  u"jumps ",
                                         u"over ", u"a ",     u"lazy ",  u"dog; ", u"and "};
  std::u16string text;
  for (size_t i = 0; text.size() < kLong - 12; ++i) {
    text += words[i % 10];
    if (tagged && i % 36 == 35) text += u"[name] ";
  }
  text += u"[Cat] end.";
  text.resize(kLong, u'.');
  return text;
}

const std::u16string& text(int64_t which, bool tagged = false) {
  static const std::u16string shortText = u"Hi [name], the cat sat on the [mat].";
  static const std::u16string plain = longText(false), withTags = longText(true);
  if (which == 0) return shortText;
  return tagged ? withTags : plain;
}

std::string utf8(const std::u16string& s) {
  return Quillmark::Utility::toUtf8(s);
}

void setBytes(benchmark::State& state, size_t units) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * units * 2));
}

// --- Cutting functions ---

void BM_GetBetween(benchmark::State& state) {
  const std::u16string& s = text(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(Utilities::GetBetween(s, u'[', u']'));
  setBytes(state, s.size());
}
BENCHMARK(BM_GetBetween)->Arg(0)->Arg(1);

// The peer: the text split into all its pieces at both characters, then the second taken.
void BM_StdSplitSecondPiece(benchmark::State& state) {
  const std::u16string& s = text(state.range(0));
  for (auto _ : state) {
    std::vector<std::u16string> pieces;
    size_t from = 0;
    for (size_t at; (at = s.find_first_of(u"[]", from)) != std::u16string::npos; from = at + 1)
      pieces.emplace_back(s, from, at - from);
    pieces.emplace_back(s, from);
    benchmark::DoNotOptimize(pieces.at(1));
  }
  setBytes(state, s.size());
}
BENCHMARK(BM_StdSplitSecondPiece)->Arg(0)->Arg(1);

void BM_ContainsChar(benchmark::State& state) {
  const std::u16string& s = text(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(Utilities::ContainsChar(s, u'C'));
  setBytes(state, s.size());
}
BENCHMARK(BM_ContainsChar)->Arg(0)->Arg(1);

// The peer: std::iswalpha for the letter test (the C.UTF-8 locale's classes), then a search.
void BM_StdIswalphaFind(benchmark::State& state) {
  const std::u16string& s = text(state.range(0));
  const std::locale locale("C.UTF-8");
  for (auto _ : state)
    benchmark::DoNotOptimize(std::isalpha(L'C', locale) && s.find(u'C') != std::u16string::npos);
  setBytes(state, s.size());
}
BENCHMARK(BM_StdIswalphaFind)->Arg(0)->Arg(1);

void BM_ReplacePart(benchmark::State& state) {
  const std::u16string& s = text(state.range(0), true);
  for (auto _ : state)
    benchmark::DoNotOptimize(Utilities::ReplacePart(s, u'[', u']', u"Ann"));
  setBytes(state, s.size());
}
BENCHMARK(BM_ReplacePart)->Arg(0)->Arg(1);

void BM_ContainsAnyCase(benchmark::State& state) {
  const std::u16string& s = text(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(Utilities::ContainsAnyCase(s, u'!'));
  setBytes(state, s.size());
}
BENCHMARK(BM_ContainsAnyCase)->Arg(0)->Arg(1);

void BM_TitleCase(benchmark::State& state) {
  const std::u16string& s = text(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(Utilities::TitleCase(s));
  setBytes(state, s.size());
}
BENCHMARK(BM_TitleCase)->Arg(0)->Arg(1);

// The peer: std::ctype<wchar_t> of the C.UTF-8 locale, upper case after a space, lower case
// elsewhere, on the same text as a wide string (no word rules, no capitals kept).
void BM_StdCtypeTitleCase(benchmark::State& state) {
  const std::u16string& s = text(state.range(0));
  const std::wstring wide(s.begin(), s.end());
  const std::locale locale("C.UTF-8");
  const auto& ctype = std::use_facet<std::ctype<wchar_t>>(locale);
  for (auto _ : state) {
    std::wstring out = wide;
    bool start = true;
    for (wchar_t& c : out) {
      c = start ? ctype.toupper(c) : ctype.tolower(c);
      start = ctype.is(std::ctype_base::space, c);
    }
    benchmark::DoNotOptimize(out);
  }
  setBytes(state, s.size());
}
BENCHMARK(BM_StdCtypeTitleCase)->Arg(0)->Arg(1);

// --- Pattern functions, each with its std::regex peer ---

void BM_RegexBetween(benchmark::State& state) {
  const std::u16string& s = text(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(Utilities::RegexBetween(s, u'[', u']'));
  setBytes(state, s.size());
}
BENCHMARK(BM_RegexBetween)->Arg(0)->Arg(1);

void BM_StdRegexBetween(benchmark::State& state) {
  const std::string s = utf8(text(state.range(0)));
  const std::regex pattern(R"(\[(.*?)\])");
  for (auto _ : state) {
    std::smatch m;
    benchmark::DoNotOptimize(std::regex_search(s, m, pattern) ? m[1].str() : s);
  }
  setBytes(state, s.size());
}
BENCHMARK(BM_StdRegexBetween)->Arg(0)->Arg(1);

// Every call compiles: 20 delimiter pairs, more than the cache keeps.
void BM_RegexBetweenUncached(benchmark::State& state) {
  const std::u16string& s = text(state.range(0));
  const std::u16string starts = u"[{<(|#%&*+,-/:;=@^_`~";
  size_t i = 0;
  for (auto _ : state) {
    const char16_t c = starts[i++ % 20];
    benchmark::DoNotOptimize(Utilities::RegexBetween(s, c, c));
  }
  setBytes(state, s.size());
}
BENCHMARK(BM_RegexBetweenUncached)->Arg(0)->Arg(1);

void BM_StdRegexCompileAndSearch(benchmark::State& state) {
  const std::string s = utf8(text(state.range(0)));
  const std::string starts = "[{<(|#%&*+,-/:;=@^_`~";
  size_t i = 0;
  for (auto _ : state) {
    const char c = starts[i++ % 20];
    const std::regex pattern(std::string("\\") + c + "(.*?)\\" + c);
    std::smatch m;
    benchmark::DoNotOptimize(std::regex_search(s, m, pattern));
  }
  setBytes(state, s.size());
}
BENCHMARK(BM_StdRegexCompileAndSearch)->Arg(0)->Arg(1);

void BM_RegexBetweens(benchmark::State& state) {
  const std::u16string& s = text(state.range(0), true);
  for (auto _ : state)
    benchmark::DoNotOptimize(Utilities::RegexBetweens(s, u'[', u']'));
  setBytes(state, s.size());
}
BENCHMARK(BM_RegexBetweens)->Arg(0)->Arg(1);

void BM_StdRegexBetweens(benchmark::State& state) {
  const std::string s = utf8(text(state.range(0), true));
  const std::regex pattern(R"(\[(.*?)\])");
  for (auto _ : state) {
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(s.begin(), s.end(), pattern); it != std::sregex_iterator();
         ++it)
      out.push_back((*it)[1].str());
    benchmark::DoNotOptimize(out);
  }
  setBytes(state, s.size());
}
BENCHMARK(BM_StdRegexBetweens)->Arg(0)->Arg(1);

void BM_RegexMatch(benchmark::State& state) {
  const std::u16string& s = text(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(Utilities::RegexMatch(s, u'[', u']', u"C.t"));
  setBytes(state, s.size());
}
BENCHMARK(BM_RegexMatch)->Arg(0)->Arg(1);

void BM_StdRegexMatch(benchmark::State& state) {
  const std::string s = utf8(text(state.range(0)));
  const std::regex pattern(R"(\[(C.t)\])");
  for (auto _ : state)
    benchmark::DoNotOptimize(std::regex_search(s, pattern));
  setBytes(state, s.size());
}
BENCHMARK(BM_StdRegexMatch)->Arg(0)->Arg(1);

void BM_RegexReplace(benchmark::State& state) {
  const std::u16string& s = text(state.range(0), true);
  for (auto _ : state)
    benchmark::DoNotOptimize(Utilities::RegexReplace(s, u'[', u']', u"Ann"));
  setBytes(state, s.size());
}
BENCHMARK(BM_RegexReplace)->Arg(0)->Arg(1);

void BM_StdRegexReplace(benchmark::State& state) {
  const std::string s = utf8(text(state.range(0), true));
  const std::regex pattern(R"(\[([^\]]+)\])");
  for (auto _ : state)
    benchmark::DoNotOptimize(std::regex_replace(s, pattern, "Ann"));
  setBytes(state, s.size());
}
BENCHMARK(BM_StdRegexReplace)->Arg(0)->Arg(1);

void BM_RegexReplaceTag(benchmark::State& state) {
  const std::u16string& s = text(state.range(0), true);
  for (auto _ : state)
    benchmark::DoNotOptimize(Utilities::RegexReplaceTag(s, u'[', u']', u"na.e", u"<$1>"));
  setBytes(state, s.size());
}
BENCHMARK(BM_RegexReplaceTag)->Arg(0)->Arg(1);

void BM_StdRegexReplaceTag(benchmark::State& state) {
  const std::string s = utf8(text(state.range(0), true));
  const std::regex pattern(R"(\[(na.e)\])");
  for (auto _ : state)
    benchmark::DoNotOptimize(std::regex_replace(s, pattern, "<$1>"));
  setBytes(state, s.size());
}
BENCHMARK(BM_StdRegexReplaceTag)->Arg(0)->Arg(1);

void BM_RegexMatchWord(benchmark::State& state) {
  const std::u16string& s = text(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(Utilities::RegexMatchWord(s, u"cat"));
  setBytes(state, s.size());
}
BENCHMARK(BM_RegexMatchWord)->Arg(0)->Arg(1);

// ECMAScript's \b and case folding are ASCII only: less work than the Unicode rules above.
void BM_StdRegexMatchWord(benchmark::State& state) {
  const std::string s = utf8(text(state.range(0)));
  const std::regex pattern(R"(\bcat\b)", std::regex::icase);
  for (auto _ : state)
    benchmark::DoNotOptimize(std::regex_search(s, pattern));
  setBytes(state, s.size());
}
BENCHMARK(BM_StdRegexMatchWord)->Arg(0)->Arg(1);

// --- Terrain textures ---

// A 64 x 64 m terrain with a 256 x 256 alpha map of three layers, queried at points spread
// over it.
struct TerrainScene {
  engine::Engine engine{{.fixedStep = 1.0 / 60}};
  engine::Terrain* terrain = nullptr;
  std::vector<engine::Vec3> points;

  TerrainScene() {
    engine.loadScene("bench", [this](engine::Scene& s) {
      engine::GameObject& o = s.createObject("Ground");
      o.transform().setPosition({-32, 0, -32});
      auto& field = o.addComponent<engine::HeightfieldCollider>();
      field.size = {64, 1, 64};
      field.heights.assign(4, 0.0f);
      terrain = &o.addComponent<engine::Terrain>();
    });
    terrain->alphamapWidth = terrain->alphamapHeight = 256;
    for (int layer = 0; layer < 3; ++layer) {
      auto texture = std::make_shared<engine::Texture>();
      texture->name = "layer" + std::to_string(layer);
      std::vector<float> weights(256 * 256);
      for (size_t c = 0; c < weights.size(); ++c)
        weights[c] = static_cast<float>((c * static_cast<size_t>(layer + 3)) % 7) / 7.0f;
      terrain->layers.push_back({texture, {2, 2}, std::move(weights)});
    }
    for (int i = 0; i < 1024; ++i)
      points.push_back({static_cast<float>((i * 37) % 640) * 0.1f - 32, 0,
                        static_cast<float>((i * 91) % 640) * 0.1f - 32});
  }
};

void BM_TerrainTextureMix(benchmark::State& state) {
  TerrainScene scene;
  size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(Quillmark::Utility::UtilitiesAccess::TerrainTextureMix(
        *scene.terrain, scene.points[i++ & 1023]));
}
BENCHMARK(BM_TerrainTextureMix);

void BM_TerrainPosToTex(benchmark::State& state) {
  TerrainScene scene;
  size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(Utilities::TerrainPosToTex(*scene.terrain, scene.points[i++ & 1023]));
}
BENCHMARK(BM_TerrainPosToTex);

// The peer: the same cell read straight from the layers' arrays, the position already known to
// be on the terrain.
void BM_PlainAlphamapRead(benchmark::State& state) {
  TerrainScene scene;
  const engine::Terrain& t = *scene.terrain;
  size_t i = 0;
  float out[3];
  for (auto _ : state) {
    const engine::Vec3 p = scene.points[i++ & 1023];
    const auto x = static_cast<size_t>((p.x + 32) / 64 * 256);
    const auto z = static_cast<size_t>((p.z + 32) / 64 * 256);
    for (size_t l = 0; l < 3; ++l)
      out[l] = t.layers[l].weights[z * 256 + x];
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_PlainAlphamapRead);

// Fixed iteration counts for instruction counting (tools/count-instructions.sh): the pattern
// functions and their peers as Fixed/NAME/ARG/iterations:100 and :200.
[[maybe_unused]] const bool kFixed = [] {
  const std::pair<const char*, void (*)(benchmark::State&)> counted[] = {
      {"RegexBetween", BM_RegexBetween},
      {"StdRegexBetween", BM_StdRegexBetween},
      {"RegexBetweens", BM_RegexBetweens},
      {"StdRegexBetweens", BM_StdRegexBetweens},
      {"RegexMatch", BM_RegexMatch},
      {"StdRegexMatch", BM_StdRegexMatch},
      {"RegexReplace", BM_RegexReplace},
      {"StdRegexReplace", BM_StdRegexReplace},
      {"RegexReplaceTag", BM_RegexReplaceTag},
      {"StdRegexReplaceTag", BM_StdRegexReplaceTag},
      {"RegexMatchWord", BM_RegexMatchWord},
      {"StdRegexMatchWord", BM_StdRegexMatchWord},
      {"TitleCase", BM_TitleCase},
      {"StdCtypeTitleCase", BM_StdCtypeTitleCase},
  };
  for (const auto& [name, run] : counted)
    for (int arg : {0, 1})
      for (int iterations : {100, 200})
        benchmark::RegisterBenchmark((std::string("Fixed/") + name).c_str(), run)
            ->Arg(arg)
            ->Iterations(iterations);
  return true;
}();

}  // namespace
BENCHMARK_MAIN();
