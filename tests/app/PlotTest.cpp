// Plots of a trace: the values, the log lines and the sounds where they belong, in SVG and PNG.

#include "app/Plot.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/core/Errors.h"

namespace {

// Four frames a second for 2 s: a height that climbs, a vector, a flag, a stance; a log line at
// 0.5 s, an error at 1 s, a sound at 1.5 s.
std::string syntheticTrace() {
  std::string out;
  const char* stances[] = {"Stand", "Crouch", "Stand"};
  for (int frame = 0; frame <= 8; ++frame) {
    const double t = frame * 0.25;
    std::string log = "[]", sounds = "[]";
    if (frame == 2) log = R"([{"level":"info","text":"landed <softly>"}])";
    if (frame == 4) log = R"([{"level":"error","text":"NullReferenceError: x"}])";
    if (frame == 6) sounds = R"([{"source":"Player","clip":"sounds/jump_01.wav","volume":1.0}])";
    out += "{\"frame\":" + std::to_string(frame) + ",\"time\":" + std::to_string(t) +
           ",\"values\":{\"height\":" + std::to_string(t * 10) + ",\"at\":[" + std::to_string(t) +
           ",0,1],\"grounded\":" + (frame % 2 ? "true" : "false") + ",\"stance\":\"" +
           stances[frame / 3] + "\"},\"log\":" + log + ",\"sounds\":" + sounds + "}\n";
  }
  return out;
}

TEST(Plot, TheTracesValuesAndMomentsAreDrawnWhereTheyBelong) {
  std::istringstream trace(syntheticTrace());
  const app::PlotData data = app::readTrace(trace, {});
  ASSERT_EQ(data.panels.size(), 4u) << "every watch, in the trace's order";
  EXPECT_EQ(data.panels[0].title, "height");
  EXPECT_EQ(data.panels[1].series.size(), 3u) << "a vector's components together";
  EXPECT_EQ(data.panels[1].series[2].name, "at.z");
  EXPECT_EQ(data.panels[2].series[0].points[1].y, 1.0f) << "true as 1";
  EXPECT_EQ(data.panels[3].title, "stance (Stand 0, Crouch 1)");
  ASSERT_EQ(data.marks.size(), 3u);

  const app::PlotPicture picture = app::layOutPlot(data, 1000, 200);
  const std::string svg = app::svgText(picture);
  // The plot spans x 70..980 for 0..2 s: 0.5 s at 297.5, 1 s at 525, 1.5 s at 752.5.
  EXPECT_NE(svg.find(R"(<line x1="297.5" y1="30.0" x2="297.5")"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<title>landed &lt;softly&gt;</title>"), std::string::npos);
  EXPECT_NE(svg.find(R"(x1="525.0" y1="30.0" x2="525.0")"), std::string::npos);
  EXPECT_NE(svg.find(R"(stroke="#d91a1a" stroke-width="2"><title>NullReferenceError)"),
            std::string::npos)
      << "the error in red";
  EXPECT_NE(svg.find("<title>Player: sounds/jump_01.wav</title>"), std::string::npos);
  EXPECT_NE(svg.find(">1 s</text>"), std::string::npos) << "the time axis";

  // The same picture in pixels: the height's line rises from the bottom left of the first
  // panel to its top right, and the error's red line crosses the panels.
  const std::vector<uint8_t> pixels = app::rasterise(picture, "/nonexistent/font.ttf");
  ASSERT_EQ(pixels.size(), static_cast<size_t>(picture.width * picture.height * 4));
  auto at = [&](int x, int y) { return &pixels[(static_cast<size_t>(y) * picture.width + x) * 4]; };
  const uint8_t* error = at(525, 600);
  EXPECT_GT(error[0], 180);
  EXPECT_LT(error[1], 80);
  // Near 1 s the height is near 10, the middle of the panel's range (y 30..230): its blue line
  // crosses the column beside the red mark there.
  int blue = -1;
  for (int y = 110; y < 150 && blue < 0; ++y)
    if (at(515, y)[2] > 150 && at(515, y)[0] < 100) blue = y;
  EXPECT_NEAR(blue, 131, 3);
  EXPECT_EQ(at(900, 220)[0], 255) << "white away from the line";
}

TEST(Plot, ARefusedTraceOrWatchSaysWhy) {
  std::istringstream trace(syntheticTrace());
  try {
    app::readTrace(trace, {"speed"});
    FAIL();
  } catch (const engine::ArgumentError& e) {
    EXPECT_NE(std::string(e.what()).find("no watch 'speed' (its watches: height, at, grounded"),
              std::string::npos)
        << e.what();
  }
  std::istringstream broken("{\"frame\":0,\"time\":0,\"values\":{}}\nnot json\n");
  EXPECT_THROW(app::readTrace(broken, {}), engine::ArgumentError);
}

}  // namespace
