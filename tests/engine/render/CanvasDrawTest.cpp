// The user-interface canvas in the picture: images (plain and sprites), drawing order, labels,
// the joystick's handle and held buttons.

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "RenderFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFixture.h"
#include "support/TempDir.h"

namespace {

using engine::Rgba;
using engine::Vec2;
using test::near;

constexpr Rgba kBlack{0, 0, 0, 1};

// A 320 x 180 picture with no camera (black) under a canvas laid out for 1280 x 720: canvas
// units are a quarter of a pixel. Sprites come from a scratch asset folder.
class CanvasDraw : public test::UiFixture {
 protected:
  static constexpr int kWidth = 320, kHeight = 180;
  std::filesystem::path assets = test::tempDir("canvas-draw");
  std::unique_ptr<engine::Renderer> renderer;

  void SetUp() override {
    makeRenderer({});
    emptyScene();
  }
  void TearDown() override {
    UiFixture::TearDown();
    renderer.reset();
  }
  void makeRenderer(engine::RenderSettings settings) {
    renderer.reset();
    settings.width = kWidth;
    settings.height = kHeight;
    settings.assetRoot = assets;
    try {
      renderer = std::make_unique<engine::Renderer>(engine, settings);
    } catch (const engine::NoHeadlessGlError& e) {
      GTEST_SKIP() << e.what();
    }
  }
  void emptyScene() {
    load([](engine::Scene&) {});
  }
  engine::Scene& scene() { return *engine.scene(); }

  engine::PixelImage draw() {
    frames(1);
    return renderer->readPixels();
  }
  // The pixel at `p`, in pixels from the bottom-left as the canvas counts.
  static Rgba at(const engine::PixelImage& image, Vec2 p) {
    return image.at(static_cast<int>(p.x), image.height - 1 - static_cast<int>(p.y));
  }
  engine::Image& image(const std::string& name, Vec2 center, Vec2 size, Rgba color,
                       engine::GameObject* parent = nullptr) {
    auto& i =
        widget(scene(), name, center, size, parent).gameObject().addComponent<engine::Image>();
    i.color = color;
    return i;
  }
};

TEST_F(CanvasDraw, TheRendererSetsTheScreenTheCanvasLaysOutOn) {
  EXPECT_EQ(input().screenWidth(), kWidth);
  EXPECT_EQ(input().screenHeight(), kHeight);
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 0.25f);
}

// A 400 x 200 unit widget in the middle is the 100 x 50 pixel rectangle (110..210, 65..115).
TEST_F(CanvasDraw, AnImageFillsItsRectangleWithItsColourOrItsTintedSprite) {
  // A 2 x 2 picture: red and white above, blue and white below.
  const unsigned char pixels[] = {255, 0, 0,   255, 255, 255, 255, 255,
                                  0,   0, 255, 255, 255, 255, 255, 255};
  ASSERT_TRUE(stbi_write_png((assets / "quarters.png").string().c_str(), 2, 2, 4, pixels, 8));
  std::filesystem::create_directories(assets / "ui");
  std::ofstream(assets / "ui" / "broken.png") << "not a picture";

  struct Case {
    const char* name;
    const char* sprite;
    Rgba color;
    Rgba topLeft, bottomLeft, right;  // quarters of the rectangle
    const char* error;                // an error line expected, or null
  };
  const Rgba green{0, 1, 0, 1};
  const Case cases[] = {
      {"a plain rectangle", "", green, green, green, green, nullptr},
      {"a sprite, upright",
       "quarters.png",
       {1, 1, 1, 1},
       {1, 0, 0, 1},
       {0, 0, 1, 1},
       {1, 1, 1, 1},
       nullptr},
      {"a sprite tinted",
       "quarters.png",
       {0.5f, 1, 1, 1},
       {0.5f, 0, 0, 1},
       {0, 0, 1, 1},
       {0.5f, 1, 1, 1},
       nullptr},
      {"half see-through over black",
       "",
       {1, 1, 1, 0.5f},
       {0.5f, 0.5f, 0.5f, 1},
       {0.5f, 0.5f, 0.5f, 1},
       {0.5f, 0.5f, 0.5f, 1},
       nullptr},
      {"a missing sprite: the plain colour", "ui/nothing.png", green, green, green, green,
       "Image on 'Panel' is drawn without its sprite: Asset 'ui/nothing.png' does not exist"},
      {"a file that is no picture", "ui/broken.png", green, green, green, green,
       "Asset 'ui/broken.png' is not a picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emptyScene();
    logged->clear();
    engine::Image& panel = image("Panel", {640, 360}, {400, 200}, c.color);
    panel.sprite = c.sprite;
    frames(2);
    const engine::PixelImage picture = renderer->readPixels();
    const float tolerance = 0.03f;
    EXPECT_TRUE(near(at(picture, {135, 102}), c.topLeft, tolerance));
    EXPECT_TRUE(near(at(picture, {135, 77}), c.bottomLeft, tolerance));
    EXPECT_TRUE(near(at(picture, {185, 77}), c.right, tolerance));
    EXPECT_TRUE(near(at(picture, {111, 66}), c.bottomLeft, tolerance)) << "to the corner";
    for (Vec2 outside : {Vec2{107, 90}, Vec2{213, 90}, Vec2{160, 62}, Vec2{160, 118}})
      EXPECT_TRUE(near(at(picture, outside), kBlack)) << outside.x << ", " << outside.y;
    if (c.error) {
      ASSERT_EQ(logged->errors().size(), 1u) << "once, not every frame";
      EXPECT_NE(logged->errors()[0].find(c.error), std::string::npos) << logged->errors()[0];
    } else {
      EXPECT_TRUE(logged->errors().empty());
    }
  }
}

// A (red) with its child C (green), then A's sibling B (blue): depth-first, later on top, the
// same answer the canvas gives for presses.
TEST_F(CanvasDraw, WidgetsAreDrawnInTheCanvasHierarchyOrder) {
  engine::Image& a = image("A", {500, 360}, {400, 400}, {1, 0, 0, 1});
  engine::Image& c = image("C", {560, 360}, {200, 200}, {0, 1, 0, 1}, &a.gameObject());
  engine::Image& b = image("B", {800, 360}, {400, 400}, {0, 0, 1, 1});
  const engine::PixelImage picture = draw();
  struct Case {
    const char* name;
    float canvasX;
    const engine::Image& top;
  };
  for (const Case& k :
       {Case{"A alone", 330, a}, Case{"C over its parent", 530, c},
        Case{"B over C, which comes before it", 630, b}, Case{"B over A", 680, b}}) {
    SCOPED_TRACE(k.name);
    const Vec2 pixel{k.canvasX * 0.25f, 90};
    EXPECT_TRUE(near(at(picture, pixel), k.top.color));
    EXPECT_EQ(canvas.widgetAt(pixel), k.top.getComponent<engine::Widget>());
  }
}

// "Hello" in yellow, 80 canvas units tall in a 800 x 200 unit widget at the centre.
TEST_F(CanvasDraw, ALabelDrawsCentredInItsWidgetScaledWithTheCanvas) {
  auto& label =
      widget(scene(), "Title", {640, 360}, {800, 200}).gameObject().addComponent<engine::Label>();
  label.text = "Hello";
  label.fontSize = 80;
  label.color = {1, 1, 0, 1};

  engine::PixelImage picture = draw();
  const test::Ink ink = test::inkOf(picture, kBlack);
  ASSERT_GT(ink.count, 30);
  const engine::Rect rect = canvas.pixelRect(*label.getComponent<engine::Widget>());
  EXPECT_GE(ink.left, rect.min.x);
  EXPECT_LE(ink.right, rect.max.x);
  EXPECT_GE(ink.top, kHeight - rect.max.y);
  EXPECT_LE(ink.bottom, kHeight - rect.min.y);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, kWidth / 2.0, 3.0) << "centred across";
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, kHeight / 2.0, 4.0) << "and up and down";
  const int lineHeight = 20;  // 80 units at 0.25
  const int inkHeight = ink.bottom - ink.top + 1;
  EXPECT_GT(inkHeight, lineHeight / 2);
  EXPECT_LE(inkHeight, lineHeight);
  Rgba brightest{0, 0, 0, 1};
  for (int x = ink.left; x <= ink.right; ++x)
    for (int y = ink.top; y <= ink.bottom; ++y)
      if (picture.at(x, y).r > brightest.r) brightest = picture.at(x, y);
  // In its colour (yellow); strokes thinner than a pixel never cover one fully.
  EXPECT_GT(brightest.r, 0.8f);
  EXPECT_NEAR(brightest.g, brightest.r, 0.02f);
  EXPECT_LT(brightest.b, 0.05f);

  renderer->resize(2 * kWidth, 2 * kHeight);  // the canvas scale doubles with the screen
  picture = draw();
  const test::Ink large = test::inkOf(picture, kBlack);
  EXPECT_NEAR(large.bottom - large.top + 1, 2 * inkHeight, 3);
  EXPECT_NEAR((large.left + large.right) / 2.0, kWidth, 3.0);

  label.text = "";
  EXPECT_EQ(test::inkOf(draw(), kBlack).count, 0);
}

TEST_F(CanvasDraw, WithoutItsFontTextIsLeftOutWithOneErrorAndTheRestIsDrawn) {
  makeRenderer({.fontPath = "/no/such/font.ttf"});
  if (IsSkipped()) return;
  auto& title = widget(scene(), "Title", {640, 360}, {800, 200}).gameObject();
  title.addComponent<engine::Label>().text = "Hello";
  image("Panel", {100, 100}, {100, 100}, {0, 1, 0, 1});
  frames(3);
  const engine::PixelImage picture = renderer->readPixels();
  ASSERT_EQ(logged->errors().size(), 1u);
  EXPECT_NE(logged->errors()[0].find("/no/such/font.ttf"), std::string::npos);
  EXPECT_TRUE(near(at(picture, {160, 90}), kBlack));
  EXPECT_TRUE(near(at(picture, {25, 25}), {0, 1, 0, 1}));
}

// A dark round base of 100 x 100 pixels centred at (100, 90); the lighter handle, half its size,
// follows the finger that holds it.
TEST_F(CanvasDraw, TheJoystickHandleFollowsTheHeldStick) {
  engine::Image& base = image("Stick", {400, 360}, {400, 400}, {0.2f, 0.2f, 0.2f, 1});
  base.gameObject().addComponent<engine::Joystick>();
  const Rgba dark = base.color;
  const auto handle = [](Rgba c) { return c.r > 0.45f && c.r < 0.85f; };
  const Vec2 centre{100, 90};

  engine::PixelImage picture = draw();
  EXPECT_TRUE(handle(at(picture, centre))) << "at rest in the middle";
  EXPECT_TRUE(near(at(picture, centre + Vec2(35, 0)), dark, 0.02f));
  EXPECT_TRUE(near(at(picture, {53, 43}), kBlack)) << "the base is round";

  touchDown(0, centre);
  touchMove(0, centre + Vec2(50, 0));  // the rim: full deflection right
  picture = renderer->readPixels();
  EXPECT_TRUE(handle(at(picture, centre + Vec2(40, 0)))) << "the handle went right";
  // Held, the base lights up a little: lighter than at rest, still far from the handle.
  for (Vec2 p : {centre, centre - Vec2(40, 0)}) {
    const Rgba base = at(picture, p);
    EXPECT_GT(base.r, dark.r + 0.03f) << "the base shows the stick is held";
    EXPECT_FALSE(handle(base));
  }

  touchUp(0);
  picture = renderer->readPixels();
  EXPECT_TRUE(handle(at(picture, centre))) << "back on release";
  EXPECT_TRUE(near(at(picture, centre + Vec2(40, 0)), dark, 0.02f));
}

TEST_F(CanvasDraw, AHeldButtonIsDarker) {
  engine::Image& face = image("Jump", {640, 360}, {200, 200}, {0.8f, 0.8f, 0.8f, 1});
  face.gameObject().addComponent<engine::Button>();
  const Vec2 centre{160, 90};
  const float idle = draw().at(160, 89).r;
  touchDown(0, centre);
  const float held = renderer->readPixels().at(160, 89).r;
  touchUp(0);
  const float released = renderer->readPixels().at(160, 89).r;
  EXPECT_NEAR(idle, 0.8f, 0.01f);
  EXPECT_LT(held, idle - 0.1f);
  EXPECT_GT(held, 0.3f) << "darker, still visible";
  EXPECT_NEAR(released, idle, 0.01f);
}

}  // namespace
