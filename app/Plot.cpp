/*
 * Draws a trace as a chart in three stages: readTrace gathers values and marks into PlotData,
 * layOutPlot turns that into shapes at pixel positions, and svgText or rasterise renders those
 * shapes. Shapes are drawn in list order, later ones over earlier ones, so layOutPlot decides what
 * lies on top. Layout has no font at hand and only estimates text widths. plotCommand runs the
 * stages and creates the output file only once reading and layout have succeeded.
 */
#include "app/Plot.h"

#include <fmt/format.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <istream>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/render/GlyphAtlas.h"

namespace app {
namespace {

using engine::Rgba;
using engine::Vec2;
using Json = nlohmann::ordered_json;  // the trace's order of watches

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kLeft = 70.0f;  // px for the value labels
constexpr float kRight = 20.0f;
constexpr float kTop = 30.0f;  // px for the sound marks and the time axis
constexpr float kBottom = 30.0f;
constexpr float kPanelGap = 14.0f;

const Rgba kBackground{1, 1, 1, 1};
const Rgba kFrame{0.55f, 0.55f, 0.55f, 1};
const Rgba kInk{0.1f, 0.1f, 0.1f, 1};
const Rgba kLogColor{0.6f, 0.6f, 0.6f, 1};
const Rgba kErrorColor{0.85f, 0.1f, 0.1f, 1};
const Rgba kSoundColor{0.1f, 0.35f, 0.9f, 1};
const Rgba kSeriesColors[] = {{0.12f, 0.47f, 0.71f, 1},
                              {1.0f, 0.5f, 0.05f, 1},
                              {0.17f, 0.63f, 0.17f, 1},
                              {0.58f, 0.4f, 0.74f, 1}};
const char* const kComponents[] = {"x", "y", "z", "w"};

// One watch's values, frame by frame, into its panel.
class PanelReader {
 public:
  explicit PanelReader(std::string path) { panel_.title = std::move(path); }

  // The JSON type picks how a value is plotted. Null and objects match no branch, so that frame
  // adds no point and the line later joins the points on either side.
  void add(double time, const Json& value) {
    const float t = static_cast<float>(time);
    if (value.is_array()) {
      // At most four components, the number of names in kComponents. One that is not a number is
      // skipped without shifting the others, since `i` still picks the series.
      for (size_t i = 0; i < value.size() && i < 4; ++i)
        if (value[i].is_number()) series(i, value.size()).push_back({t, value[i].get<float>()});
    } else if (value.is_number()) {
      series(0, 1).push_back({t, value.get<float>()});
    } else if (value.is_boolean()) {
      series(0, 1).push_back({t, value.get<bool>() ? 1.0f : 0.0f});
    } else if (value.is_string()) {
      // The size is taken before the insertion, so names are numbered 0, 1, 2 as they appear:
      // "Idle", "Run", "Idle" gives 0, 1, 0.
      const auto [it, added] = names_.try_emplace(value.get<std::string>(), names_.size());
      if (added) order_.push_back(it->first);
      series(0, 1).push_back({t, static_cast<float>(it->second)});
    }
  }

  PlotPanel finish() {
    // Only strings fill `order_`. The key goes into the panel title alone, as in "state (Idle 0,
    // Run 1)", while the series keeps the bare path; layOutPlot notices the difference and draws
    // the title.
    if (!order_.empty()) {
      std::string key;
      for (size_t i = 0; i < order_.size(); ++i)
        key += (i ? ", " : "") + order_[i] + " " + std::to_string(i);
      panel_.title += " (" + key + ")";
    }
    // Moves the panel out, so this must be the last call on the reader.
    return std::move(panel_);
  }

 private:
  // Creates the series up to `index` on demand, naming them by the count seen at that moment:
  // "pos.x" for one of several, plain "pos" for a single value. The reference holds only until the
  // next series is added.
  std::vector<Vec2>& series(size_t index, size_t count) {
    while (panel_.series.size() <= index) {
      const size_t i = panel_.series.size();
      panel_.series.push_back({count > 1 ? panel_.title + "." + kComponents[i] : panel_.title, {}});
    }
    return panel_.series[index].points;
  }

  PlotPanel panel_;
  std::map<std::string, size_t> names_;
  std::vector<std::string> order_;
};

// A step of 1, 2 or 5 times a power of ten giving about `count` ticks over `span`.
double niceStep(double span, int count) {
  if (!(span > 0)) return 1.0;
  // For 12 s and 10 ticks, raw is 1.2 and power is 1; 2 is the first multiple that covers it,
  // giving a tick every 2 s.
  const double raw = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0, 10.0})
    if (raw <= m * power) return m * power;
  return 10.0 * power;
}

std::string hex(const Rgba& c) {
  auto byte = [](float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  return fmt::format("#{:02x}{:02x}{:02x}", byte(c.r), byte(c.g), byte(c.b));
}

// Goes character by character, so the & of an entity just added is not escaped again.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// --- Rasterising ---

class Raster {
 public:
  Raster(int width, int height, Rgba background)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width * height) * 4) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        blend(x, y, background, 1.0f);
  }

  // Pixels outside the picture are dropped here, so callers may pass positions beyond its edge.
  // Half coverage of a 0.1 channel over white gives 255 * 0.5 + 25.5 * 0.5 = 140.25, stored as
  // 140.
  void blend(int x, int y, const Rgba& c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    const float a = std::clamp(coverage * c.a, 0.0f, 1.0f);
    const float channels[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i)
      p[i] = static_cast<uint8_t>(std::lround(p[i] * (1 - a) + channels[i] * 255.0f * a));
    p[3] = 255;
  }

  // A segment `width` px wide: every pixel whose centre lies within half the width of it.
  void line(Vec2 a, Vec2 b, float width, const Rgba& c) {
    const float half = std::max(width * 0.5f, 0.5f);
    const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x) - half));
    const int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x) + half));
    const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y) - half));
    const int y1 = static_cast<int>(std::ceil(std::max(a.y, b.y) + half));
    const Vec2 d = b - a;
    const float length2 = glm::dot(d, d);
    for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y)
      for (int x = std::max(x0, 0); x <= std::min(x1, width_ - 1); ++x) {
        const Vec2 p{x + 0.5f, y + 0.5f};
        // `t` is the nearest place on the segment, 0 at `a` and 1 at `b`. A segment of no length
        // would divide by zero; it uses `a` and comes out as a dot.
        const float t = length2 > 0 ? std::clamp(glm::dot(p - a, d) / length2, 0.0f, 1.0f) : 0.0f;
        const float distance = glm::length(p - (a + d * t));
        // Edges fade over one pixel: for a 2 px line, a centre 0.5 px away gets 1, 1 px away 0.5
        // and 1.5 px away 0.
        blend(x, y, c, std::clamp(half + 0.5f - distance, 0.0f, 1.0f));
      }
  }

  void rect(Vec2 min, Vec2 max, const Rgba& c) {
    for (int y = static_cast<int>(min.y); y < static_cast<int>(max.y); ++y)
      for (int x = static_cast<int>(min.x); x < static_cast<int>(max.x); ++x)
        blend(x, y, c, 1.0f);
  }

  // The atlas's glyph quads, scaled to `size` px lines, sampled nearest.
  void text(const engine::GlyphAtlas& atlas, const PlotShape& s,
            std::vector<engine::QuadVertex>& quads) {
    quads.clear();
    atlas.layout(s.text, s.size, quads);
    // The width is needed to undo the centring: a 60 px text right-aligned at x 64 gets its middle
    // at 34 and covers 4 to 64.
    const Vec2 extent = atlas.measure(s.text, s.size);
    // layout centres the block on (0, 0) with y up; place it by its left or right end.
    const Vec2 origin = s.points[0] + Vec2{s.alignRight ? -extent.x / 2 : extent.x / 2, 0.0f};
    // Six vertices make one glyph, two triangles. Writing the test as q + 5 < size also keeps an
    // empty list from wrapping below zero.
    for (size_t q = 0; q + 5 < quads.size(); q += 6) {
      Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f}, uvLo{1e9f, 1e9f}, uvHi{-1e9f, -1e9f};
      for (size_t k = q; k < q + 6; ++k) {
        // y is flipped from up to down. The smallest corner is then the top left, and it is paired
        // with the smallest uv, so the atlas must hold glyphs with their tops at the smaller v.
        const Vec2 p{quads[k].position.x, -quads[k].position.y};
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
        uvLo = glm::min(uvLo, quads[k].uv);
        uvHi = glm::max(uvHi, quads[k].uv);
      }
      for (int y = static_cast<int>(std::floor(origin.y + lo.y));
           y < static_cast<int>(std::ceil(origin.y + hi.y)); ++y)
        for (int x = static_cast<int>(std::floor(origin.x + lo.x));
             x < static_cast<int>(std::ceil(origin.x + hi.x)); ++x) {
          // `f` is the pixel centre's place within the quad; the 1e-3 floor prevents division by
          // zero on a quad with no area. Border pixels can fall slightly outside 0 to 1, which is
          // why the atlas indexes are clamped.
          const Vec2 f = (Vec2{x + 0.5f, y + 0.5f} - origin - lo) / glm::max(hi - lo, Vec2{1e-3f});
          const Vec2 uv = uvLo + f * (uvHi - uvLo);
          const int u = std::clamp(static_cast<int>(uv.x * atlas.width()), 0, atlas.width() - 1);
          const int v = std::clamp(static_cast<int>(uv.y * atlas.height()), 0, atlas.height() - 1);
          blend(x, y, s.color,
                atlas.coverage()[static_cast<size_t>(v) * atlas.width() + u] / 255.0f);
        }
    }
  }

  std::vector<uint8_t> take() { return std::move(pixels_); }

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
};

}  // namespace

// The first frame fixes which watches are drawn; `paths[i]` and `readers[i]` belong together from
// then on. A watch must be present in that frame, but a later frame may lack it and then adds no
// point.
PlotData readTrace(std::istream& in, const std::vector<std::string>& watches) {
  PlotData data;
  std::vector<PanelReader> readers;
  std::vector<std::string> paths = watches;
  bool first = true;
  size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    // Blank lines count too, so the number in a message matches the file.
    ++number;
    if (line.empty()) continue;
    // Bad JSON gives a discarded value, not an exception; it is not an object, so the check below
    // refuses it too.
    const Json frame = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    // The contains tests must stay ahead of the lookups: on a const object, operator[] requires
    // the key to exist.
    if (!frame.is_object() || !frame.contains("time") || !frame["time"].is_number() ||
        !frame.contains("values") || !frame["values"].is_object())
      throw engine::ArgumentError(fmt::format("line {} is not a frame of a trace", number));
    const double time = frame["time"].get<double>();
    const Json& values = frame["values"];
    if (first) {
      data.start = time;
      if (paths.empty())
        for (auto it = values.begin(); it != values.end(); ++it)
          paths.push_back(it.key());
      for (const std::string& path : paths) {
        if (!values.contains(path)) {
          std::string held;
          for (auto it = values.begin(); it != values.end(); ++it)
            held += (held.empty() ? "" : ", ") + it.key();
          throw engine::ArgumentError("the trace has no watch '" + path +
                                      "' (its watches: " + (held.empty() ? "none" : held) + ")");
        }
        readers.emplace_back(path);
      }
      first = false;
    }
    data.end = time;
    for (size_t i = 0; i < paths.size(); ++i)
      if (values.contains(paths[i])) readers[i].add(time, values[paths[i]]);
    if (const auto log = frame.find("log"); log != frame.end() && log->is_array())
      for (const Json& entry : *log)
        if (entry.is_object() && entry.value("text", Json()).is_string())
          data.marks.push_back(
              {entry.value("level", "") == "error" ? PlotMark::Kind::Error : PlotMark::Kind::Log,
               time, entry["text"].get<std::string>()});
    if (const auto sounds = frame.find("sounds"); sounds != frame.end() && sounds->is_array())
      for (const Json& sound : *sounds)
        if (sound.is_object() && sound.value("clip", Json()).is_string())
          data.marks.push_back(
              {PlotMark::Kind::Sound, time,
               sound.value("source", "") + ": " + sound["clip"].get<std::string>()});
  }
  if (first) throw engine::ArgumentError("the trace has no frames");
  for (PanelReader& r : readers)
    data.panels.push_back(r.finish());
  return data;
}

PlotPicture layOutPlot(const PlotData& data, int width, int panelHeight) {
  PlotPicture pic;
  // At least one, so that a trace without panels still gets a picture and panels - 1 does not wrap
  // around. Two panels of 220 px give 30 + 30 + 440 + 14 = 514.
  const size_t panels = std::max<size_t>(data.panels.size(), 1);
  pic.width = width;
  pic.height = static_cast<int>(kTop + kBottom + panels * panelHeight + (panels - 1) * kPanelGap);
  const float plotLeft = kLeft, plotRight = static_cast<float>(width) - kRight;
  // A trace of one frame has no span; the floor avoids 0 / 0 and puts its points at the left edge.
  const double span = std::max(data.end - data.start, 1e-9);
  auto xOf = [&](double t) {
    return plotLeft + static_cast<float>((t - data.start) / span) * (plotRight - plotLeft);
  };
  auto add = [&](PlotShape s) { pic.shapes.push_back(std::move(s)); };
  const float bottom = static_cast<float>(pic.height) - kBottom;

  // Marks first, under the values: log lines and errors across the panels, sounds at the top.
  for (const PlotMark& m : data.marks) {
    const float x = xOf(m.time);
    if (m.kind == PlotMark::Kind::Sound)
      add({PlotShape::Kind::Line, {{x, 4}, {x, kTop - 6}}, kSoundColor, 2, "", 0, false, m.text});
    else
      add({PlotShape::Kind::Line,
           {{x, kTop}, {x, bottom}},
           m.kind == PlotMark::Kind::Error ? kErrorColor : kLogColor,
           m.kind == PlotMark::Kind::Error ? 2.0f : 1.0f,
           "",
           0,
           false,
           m.text});
  }

  for (size_t p = 0; p < data.panels.size(); ++p) {
    const PlotPanel& panel = data.panels[p];
    const float top = kTop + static_cast<float>(p) * (panelHeight + kPanelGap);
    const float low = top + static_cast<float>(panelHeight);
    float lo = 1e30f, hi = -1e30f;
    for (const PlotSeries& s : panel.series)
      for (const Vec2& point : s.points) {
        if (!std::isfinite(point.y)) continue;
        lo = std::min(lo, point.y);
        hi = std::max(hi, point.y);
      }
    if (lo > hi) lo = 0, hi = 1;
    // A constant gets a range of 1 around it: 3 is shown between 2.5 and 3.5, in the middle of the
    // panel.
    if (hi - lo < 1e-6f) lo -= 0.5f, hi += 0.5f;
    const float margin = (hi - lo) * 0.05f;
    lo -= margin, hi += margin;
    // y grows downwards, so larger values are subtracted from the bottom edge. For data from 0 to
    // 10 in a panel from 30 to 250, the margin widens the range to -0.5..10.5: 10 lands at 40 and
    // 0 at 240.
    auto yOf = [&](float v) {
      return low - (v - lo) / (hi - lo) * static_cast<float>(panelHeight);
    };

    add({PlotShape::Kind::Line, {{plotLeft, low}, {plotRight, low}}, kFrame, 1});
    add({PlotShape::Kind::Line, {{plotLeft, top}, {plotLeft, low}}, kFrame, 1});
    // The margin is taken off again, so the labels show the data's own highest and lowest values,
    // or the widened range for a constant.
    add({PlotShape::Kind::Text,
         {{plotLeft - 6, top + 10}},
         kInk,
         1,
         fmt::format("{:.3g}", hi - margin),
         12,
         true});
    add({PlotShape::Kind::Text,
         {{plotLeft - 6, low - 2}},
         kInk,
         1,
         fmt::format("{:.3g}", lo + margin),
         12,
         true});
    float legend = plotLeft + 8;
    for (size_t i = 0; i < panel.series.size(); ++i) {
      const PlotSeries& s = panel.series[i];
      const Rgba color = kSeriesColors[i % std::size(kSeriesColors)];
      PlotShape line{PlotShape::Kind::Polyline, {}, color, 2, "", 0, false, s.name};
      for (const Vec2& point : s.points)
        if (std::isfinite(point.y)) line.points.push_back({xOf(point.x), yOf(point.y)});
      add(std::move(line));
      add({PlotShape::Kind::Text, {{legend, top + 14}}, color, 1, s.name, 14});
      // Text width is estimated as 0.6 of the font size per byte: "Player.position.y", 17 bytes,
      // moves the next name 14 * 0.6 * 17 + 24 = 166.8 px along.
      legend += 14.0f * 0.6f * static_cast<float>(s.name.size()) + 24.0f;
    }
    // A single series with the panel's own name is already labelled by its legend. The title is
    // needed for several series, for one with an enumeration's key, and for a panel without
    // values.
    if (panel.series.size() > 1 ||
        panel.title != (panel.series.empty() ? "" : panel.series[0].name))
      add({PlotShape::Kind::Text, {{plotRight, top + 14}}, kInk, 1, panel.title, 14, true});
  }

  // The time axis.
  const double step = niceStep(span, 10);
  // Starts at the first multiple of the step not before the start: 4 for a start of 3.2 and a step
  // of 2. The small allowance keeps a final tick that summing has pushed just past the end.
  for (double t = std::ceil(data.start / step) * step; t <= data.end + step * 1e-6; t += step) {
    const float x = xOf(t);
    add({PlotShape::Kind::Line, {{x, bottom}, {x, bottom + 5}}, kFrame, 1});
    add({PlotShape::Kind::Text, {{x - 10, bottom + 20}}, kInk, 1, fmt::format("{:g} s", t), 12});
  }
  return pic;
}

std::string svgText(const PlotPicture& pic) {
  std::string out = fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} "
      "{1}\" font-family=\"DejaVu Sans, sans-serif\">\n<rect width=\"{0}\" height=\"{1}\" "
      "fill=\"{2}\"/>\n",
      pic.width, pic.height, hex(kBackground));
  for (const PlotShape& s : pic.shapes) {
    // A title element inside a shape is its tooltip; log text can hold < or &, so it is escaped.
    const std::string title = s.title.empty() ? "" : "<title>" + escaped(s.title) + "</title>";
    switch (s.kind) {
      case PlotShape::Kind::Line:
        out += fmt::format(
            "<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\" stroke=\"{}\" "
            "stroke-width=\"{}\">{}</line>\n",
            s.points[0].x, s.points[0].y, s.points[1].x, s.points[1].y, hex(s.color), s.width,
            title);
        break;
      case PlotShape::Kind::Polyline: {
        std::string points;
        for (const Vec2& p : s.points)
          points += fmt::format("{:.1f},{:.1f} ", p.x, p.y);
        out += fmt::format(
            "<polyline points=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"{}\">{}"
            "</polyline>\n",
            points, hex(s.color), s.width, title);
        break;
      }
      case PlotShape::Kind::Rect:
        out += fmt::format(
            "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" "
            "fill=\"{}\"/>\n",
            s.points[0].x, s.points[0].y, s.points[1].x - s.points[0].x,
            s.points[1].y - s.points[0].y, hex(s.color));
        break;
      case PlotShape::Kind::Text:
        out += fmt::format(
            "<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"{}\" fill=\"{}\"{}>{}</text>\n",
            s.points[0].x, s.points[0].y, s.size, hex(s.color),
            s.alignRight ? " text-anchor=\"end\"" : "", escaped(s.text));
        break;
    }
  }
  return out + "</svg>\n";
}

std::vector<uint8_t> rasterise(const PlotPicture& pic, const std::filesystem::path& fontFile) {
  Raster raster(pic.width, pic.height, kBackground);
  std::unique_ptr<engine::GlyphAtlas> atlas;
  try {
    atlas = std::make_unique<engine::GlyphAtlas>(engine::readRegularFile(fontFile, 64 << 20));
  } catch (const engine::Error&) {
    // No font: the picture without its text.
  }
  std::vector<engine::QuadVertex> quads;
  for (const PlotShape& s : pic.shapes) {
    switch (s.kind) {
      case PlotShape::Kind::Line:
      case PlotShape::Kind::Polyline:
        // Comparing i + 1 keeps a polyline with no points from wrapping around; with fewer than
        // two points nothing is drawn.
        for (size_t i = 0; i + 1 < s.points.size(); ++i)
          raster.line(s.points[i], s.points[i + 1], s.width, s.color);
        break;
      case PlotShape::Kind::Rect:
        raster.rect(s.points[0], s.points[1], s.color);
        break;
      case PlotShape::Kind::Text:
        if (atlas) raster.text(*atlas, s, quads);
        break;
    }
  }
  return raster.take();
}

int plotCommand(int argc, char** argv) {
  std::filesystem::path trace, output;
  std::vector<std::string> watches;
  // Starts after the program name and "plot". An option at the very end, without its value,
  // matches no branch that takes it and is refused. Wrong usage returns 2, later failures 1.
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::puts("usage: umbral plot TRACE [--watch PATH]... -o FILE.svg|FILE.png");
      return 0;
    }
    if (arg == "--watch" && hasValue) {
      watches.emplace_back(argv[++i]);
    } else if ((arg == "-o" || arg == "--output") && hasValue) {
      output = argv[++i];
    } else if (trace.empty() && !arg.empty() && arg[0] != '-') {
      trace = argv[i];
    } else {
      std::fprintf(stderr, "umbral plot: %s\n",
                   refusal(arg, hasValue ? argv[i + 1] : nullptr).c_str());
      return 2;
    }
  }
  const std::string ext = output.extension().string();
  if (trace.empty() || output.empty() || (ext != ".svg" && ext != ".png")) {
    std::fputs("umbral plot: give a trace and -o FILE.svg or FILE.png\n", stderr);
    return 2;
  }
  // Checked before anything is written, because committing the picture would replace the trace.
  if (engine::sameFile(trace, output)) {
    std::fputs("umbral plot: the picture would be written over the trace\n", stderr);
    return 1;
  }
  try {
    std::ifstream in(trace);
    if (!in) throw engine::ArgumentError("cannot be opened");
    const PlotPicture picture = layOutPlot(readTrace(in, watches));
    engine::ReplacementFile file(output);
    if (ext == ".svg") {
      file.stream() << svgText(picture);
    } else {
      const std::vector<uint8_t> pixels = rasterise(picture, kFont);
      // The PNG writer opens the path itself, so it is given the temporary file; the commit below
      // then puts it in place, as for SVG. Rows are width * 4 bytes apart, with no padding.
      if (!stbi_write_png(file.temporaryPath().string().c_str(), picture.width, picture.height, 4,
                          pixels.data(), picture.width * 4))
        throw engine::ArgumentError("the PNG file cannot be written");
    }
    file.commit();
  } catch (const engine::Error& e) {
    std::fprintf(stderr, "umbral plot: %s: %s\n", trace.string().c_str(), e.what());
    return 1;
  }
  return 0;
}

}  // namespace app
