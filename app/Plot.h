#pragma once
// `umbral plot TRACE [--watch PATH]... -o FILE.svg|FILE.png`: the watched values of a trace
// drawn over time, one panel per watch (a vector's components together, true as 1 and false as
// 0, names of an enumeration as the numbers of their first appearance), with the moments of
// log lines (grey; errors red) and of sounds (blue, at the top) marked across every panel.
// Without --watch, every watch of the trace is drawn.
//
// The picture is a list of primitives in pixels (y down), written as SVG text, or rasterised
// and written as a PNG file with the DejaVu font for its text.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace app {

struct PlotSeries {
  std::string name;                  // "Player.position.y"
  std::vector<engine::Vec2> points;  // (time s, value)
};

struct PlotPanel {
  std::string title;  // the watch path, with what the numbers of an enumeration stand for
  std::vector<PlotSeries> series;
};

struct PlotMark {
  enum class Kind { Log, Error, Sound };
  Kind kind;
  double time;
  std::string text;
};

struct PlotData {
  std::vector<PlotPanel> panels;
  std::vector<PlotMark> marks;
  double start = 0.0;  // s, the first frame's time
  double end = 0.0;    // s, the last frame's
};

// Reads a trace (one JSON object a line). Empty `watches`: every watch of the first line.
// Throws engine::ArgumentError naming the line for a line that is not a trace frame, and for a
// watch the trace does not hold (with the ones it holds).
PlotData readTrace(std::istream& trace, const std::vector<std::string>& watches);

// One thing drawn, in pixels from the top left.
struct PlotShape {
  enum class Kind { Line, Polyline, Rect, Text };
  Kind kind;
  std::vector<engine::Vec2> points;  // Line: 2, Polyline: any, Rect: min and max, Text: anchor
  engine::Rgba color;
  float width = 1.0f;       // stroke, px
  std::string text;         // Text
  float size = 12.0f;       // Text height, px
  bool alignRight = false;  // Text: the anchor is its right end, else its left
  std::string title;        // a tooltip in SVG (the log line, the sound)
};

struct PlotPicture {
  int width = 0;
  int height = 0;
  std::vector<PlotShape> shapes;
};

// The picture of `data`, `width` pixels wide, each panel `panelHeight` tall.
PlotPicture layOutPlot(const PlotData& data, int width = 1200, int panelHeight = 220);

std::string svgText(const PlotPicture& picture);
// RGBA, top row first. Text needs `fontFile`; without a readable one it is left out.
std::vector<uint8_t> rasterise(const PlotPicture& picture, const std::filesystem::path& fontFile);

// The command line after "plot"; returns the exit status.
int plotCommand(int argc, char** argv);

}  // namespace app
