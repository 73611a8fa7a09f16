/*
 * Draws small scenes without a window and checks the result by sampling the colours of chosen
 * pixels. Most tests start from the fixture's camera, red box, grey floor and blue sky, change one
 * thing, then call draw(), which runs a frame and reads the picture back. Points are given from
 * the top left, so a flipped or mirrored picture fails. A second fixture makes the GL context
 * itself, hands it to the renderer as current, and compares what is presented on that context's
 * surface with the picture. In both, the renderer is released before any context it was given.
 */
#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>

#include "RenderFixture.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/render/GlContext.h"
#include "engine/scene/SceneLoader.h"
#include "support/TempDir.h"

namespace {

using engine::PrimitiveType;
using engine::Rgba;
using engine::Vec3;
using test::greenish;
using test::near;
using test::reddish;

constexpr Rgba kBackground = test::kSky;

class Render : public test::RenderFixture {};

TEST_F(Render, TheBoxIsLitRedAtTheCentreTheFloorBelowAndTheSkyIsBackground) {
  const engine::PixelImage image = draw();
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);
  // The camera and the box's centre are both 1 m up, so the box covers the middle of the picture,
  // pixel (80, 45).
  const Rgba centre = image.at(kWidth / 2, kHeight / 2);
  EXPECT_TRUE(reddish(centre)) << centre.r << " " << centre.g << " " << centre.b;
  // Together with reddish, which wants more than 0.4, this puts the red between 0.4 and 0.99:
  // shaded, but not dark.
  EXPECT_LT(centre.r, 0.99f) << "lit, not the flat colour";
  EXPECT_TRUE(near(image.at(0, 0), kBackground)) << "top-left is sky";
  EXPECT_TRUE(near(image.at(kWidth - 1, 0), kBackground));
  const Rgba floor = image.at(kWidth / 2, kHeight - 2);
  EXPECT_FALSE(near(floor, kBackground)) << "the floor fills the bottom";
  // Equal red and blue tell the grey floor from the sky, whose blue is 0.6 against a red of 0.1.
  EXPECT_NEAR(floor.r, floor.b, 0.02f) << "grey";
}

// Engine space is left-handed: +x on the right of the picture, +y at the top.
TEST_F(Render, ObjectsLandOnTheSideOfThePictureTheyAreOn) {
  struct Case {
    Vec3 position;
    int x, y;  // where the box must show, px from the top left
  };
  // The points come to (130, 45), (30, 45) and (80, 18).
  for (const Case& c : {Case{{2.5f, 1, 0}, kWidth * 3 / 4 + 10, kHeight / 2},
                        Case{{-2.5f, 1, 0}, kWidth / 4 - 10, kHeight / 2},
                        Case{{0, 2.5f, 0}, kWidth / 2, kHeight / 4 - 4}}) {
    box->transform().setPosition(c.position);
    const engine::PixelImage image = draw();
    EXPECT_TRUE(reddish(image.at(c.x, c.y))) << "box at " << c.position.x << ", " << c.position.y;
    // Looks at the point opposite through the centre: for (130, 45) that is (29, 44). Red there
    // would mean the picture is flipped, or that the box is drawn larger than it should be.
    EXPECT_FALSE(reddish(image.at(kWidth - 1 - c.x, kHeight - 1 - c.y))) << "not mirrored";
  }
}

TEST_F(Render, LayersOutsideTheCullingMaskAreNotDrawn) {
  box->gameObject().setLayer(3);
  // Replaces the fixture's whole mask, so every layer but 3 is drawn. The floor is on another
  // layer and shows that the camera still draws.
  camera->cullingMask = ~engine::layerBit(3);
  engine::PixelImage image = draw();
  EXPECT_TRUE(near(image.at(kWidth / 2, kHeight / 2), kBackground)) << "the box is culled";
  EXPECT_FALSE(near(image.at(kWidth / 2, kHeight - 2), kBackground)) << "the floor is not";

  // Only the camera's mask changes between the two pictures, so it must be read anew for each
  // frame.
  camera->cullingMask |= engine::layerBit(3);
  image = draw();
  EXPECT_TRUE(reddish(image.at(kWidth / 2, kHeight / 2)));
}

// An arms camera draws a green sphere beyond the red one: with the higher depth it clears depth
// and draws over; with the lower depth the main camera draws over it.
TEST_F(Render, TheHigherDepthCameraDrawsOverTheLowerOne) {
  auto& arms = engine.scene()->createObject("ArmsCamera");
  arms.transform().setPosition({0, 1, -5});
  auto& armsCamera = arms.addComponent<engine::Camera>();
  armsCamera.cullingMask = engine::layerBit(kArmsLayer);
  armsCamera.backgroundColor = {1, 1, 1, 1};
  // Seen from the camera, the sphere spans 0.8 m at a distance of 8 m, a slope of 0.1, while the
  // box's front face spans 1 m at 4 m, a slope of 0.25. The sphere therefore covers the middle of
  // the box and leaves a red border around it.
  auto& held = mesh(*engine.scene(), "Held", PrimitiveType::Sphere, {0, 1, 3}, {0, 1, 0, 1});
  held.radius = 0.8f;  // wholly behind the red box, which grows to 2 m
  box->size = {2, 2, 2};
  held.gameObject().setLayer(kArmsLayer);

  struct Case {
    float armsDepth;
    bool greenOnTop;
    Rgba corner;  // the lowest camera's background
  };
  // With arms depth 1 the arms camera draws last, and the sphere shows only because depth was
  // cleared: by distance the box would hide it. With -1 the arms camera draws first, so its white
  // background fills the corner and the box covers the sphere.
  for (const Case& c : {Case{1, true, kBackground}, Case{-1, false, {1, 1, 1, 1}}}) {
    armsCamera.depth = c.armsDepth;
    const engine::PixelImage image = draw();
    const Rgba centre = image.at(kWidth / 2, kHeight / 2);
    EXPECT_EQ(greenish(centre), c.greenOnTop) << "arms depth " << c.armsDepth;
    EXPECT_EQ(reddish(centre), !c.greenOnTop) << "arms depth " << c.armsDepth;
    // 14 px right of the centre lies outside the sphere but still on the box, so it must be red in
    // either order.
    EXPECT_TRUE(reddish(image.at(kWidth / 2 + 14, kHeight / 2))) << "the red box around it";
    EXPECT_TRUE(near(image.at(0, 0), c.corner)) << "only the lowest camera clears colour";
  }
}

// Scene data names the primitive and its sizes: a 3 m capsule reaches above where a sphere of
// its radius would end, and is no wider than that sphere.
TEST_F(Render, AMeshRendererFromSceneDataDrawsItsShape) {
  const std::string text = R"({"objects": [
    {"name": "Eye", "position": [0, 1, -5],
     "components": [{"type": "Camera", "fields": {"backgroundColor": "#000000ff"}}]},
    {"name": "Pillar", "position": [0, 1, 0], "components": [{"type": "MeshRenderer", "fields": {
      "primitive": "Capsule", "radius": 0.5, "height": 3, "color": "#00ff00ff"}}]}]})";
  // The green pillar and black background checked below come from this text, not from the
  // fixture's red box and blue sky.
  engine::loadSceneJson(engine, engine::parseSceneText(text, "pillar.json"), "pillar.json",
                        std::make_shared<engine::AssetDatabase>(test::tempDir("render")));
  const engine::PixelImage image = draw();
  EXPECT_TRUE(greenish(image.at(kWidth / 2, kHeight / 2)));
  // The height includes the round ends: 3 m reaches 1.5 m from the centre, so 1.4 m is still
  // inside, where a sphere of radius 0.5 would have ended long before.
  EXPECT_TRUE(greenish(image.at(kWidth / 2, kHeight / 2 - 24))) << "1.4 m above its centre";
  EXPECT_TRUE(near(image.at(kWidth / 2 - 12, kHeight / 2), {0, 0, 0, 1})) << "0.7 m to the side";
}

TEST_F(Render, TheScreenshotIsAPngOfThePictureTopRowFirst) {
  draw();
  const auto path = test::tempDir("render") / "shot.png";
  // Saved before the pixels are read for comparison, because saving may draw the picture again.
  renderer->saveScreenshot(path);
  // What the screenshot drew (again, with more samples, where frames have fewer).
  const engine::PixelImage image = renderer->readPixels();

  // Binary mode matters, since the PNG signature holds line-end bytes that a text-mode read could
  // change on some platforms.
  std::ifstream in(path, std::ios::binary);
  char signature[8] = {};
  in.read(signature, 8);
  EXPECT_EQ(std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8), 0);

  int w = 0, h = 0, channels = 0;
  // The last argument asks for four channels whatever the file holds, so the decoded bytes have
  // the same layout as the picture's RGBA pixels: 160 x 90 x 4 = 57600 bytes.
  stbi_uc* decoded = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  // The result is kept in a variable so the decoded buffer can be freed before the check.
  const bool same = std::memcmp(decoded, image.pixels.data(), image.pixels.size()) == 0;
  stbi_image_free(decoded);
  EXPECT_TRUE(same) << "the file holds the framebuffer, top row first";
  EXPECT_TRUE(near(image.at(0, 0), kBackground)) << "the sky is the first row";

  // shot.png is a file by now, so no directory can exist or be made beneath it and the write has
  // to fail.
  EXPECT_THROW(renderer->saveScreenshot(path / "no" / "such.png"), engine::ArgumentError);
  std::filesystem::remove(path);
}

}  // namespace

namespace {

TEST_F(Render, ResizeChangesThePictureAndTheInputScreen) {
  EXPECT_EQ(engine.input().screenWidth(), kWidth) << "made at its size";
  EXPECT_EQ(engine.input().screenHeight(), kHeight);
  // The input's screen size must follow at once, before any frame is drawn.
  renderer->resize(320, 100);
  EXPECT_EQ(engine.input().screenWidth(), 320);
  EXPECT_EQ(engine.input().screenHeight(), 100);
  const engine::PixelImage image = draw();
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 100);
  EXPECT_TRUE(reddish(image.at(160, 50))) << "the box in the middle of the new picture";
  EXPECT_TRUE(near(image.at(319, 0), kBackground));

  // Covers a zero width, a zero height and a negative width.
  for (const auto& [w, h] : {std::pair{0, 10}, {10, 0}, {-4, 4}})
    EXPECT_THROW(renderer->resize(w, h), engine::ArgumentError) << w << "x" << h;
  EXPECT_EQ(renderer->readPixels().width, 320) << "a refused size changes nothing";
  EXPECT_EQ(engine.input().screenWidth(), 320);
}

// The renderer drawing with a context the caller made and made current, as a window's. The
// context's own surface stands in for the window: present() copies the picture onto it.
class CurrentContext : public test::EngineFixture {
 protected:
  // Made at 64 x 36, smaller than the renderer's 160 x 90 but of the same shape, so presenting has
  // to scale without distorting.
  std::unique_ptr<engine::GlContext> window;
  std::unique_ptr<engine::Renderer> renderer;

  void SetUp() override {
    try {
      window = std::make_unique<engine::GlContext>(64, 36);
    } catch (const engine::NoHeadlessGlError& e) {
      GTEST_SKIP() << e.what();
    }
    // Outside the try, so only a failure to make the context skips the test. The context has to
    // come first, because the renderer takes whichever one is current.
    renderer = std::make_unique<engine::Renderer>(
        engine, engine::RenderSettings{.width = 160, .height = 90, .useCurrentContext = true});
    // A red box high in the picture over a blue sky.
    load([](engine::Scene& s) {
      auto& eye = s.createObject("Camera");
      eye.transform().setPosition({0, 1, -5});
      eye.addComponent<engine::Camera>().backgroundColor = kBackground;
      auto& box = s.createObject("Box");
      // Placed 1.5 m above the camera's height, so top and bottom differ and a picture presented
      // upside down is noticed.
      box.transform().setPosition({0, 2.5f, 0});
      box.addComponent<engine::MeshRenderer>().color = {1, 0, 0, 1};
    });
  }
  void TearDown() override {
    EngineFixture::TearDown();
    // The renderer's GL objects belong to the window's context, so the renderer has to go first.
    renderer.reset();
    window.reset();
  }
};

TEST_F(CurrentContext, TheRendererDrawsWithTheCallersContextAndPresentsToItsWindow) {
  frames(1);
  const engine::PixelImage image = renderer->readPixels();
  EXPECT_TRUE(reddish(image.at(80, 18)));
  EXPECT_TRUE(near(image.at(80, 70), kBackground));

  // The window is 0.4 times the picture's size, so the red point (80, 18) lands near (32, 7) and
  // the sky point (80, 70) at (32, 28).
  renderer->present(64, 36);
  // The window's pixels, bottom row first as GL reads them.
  unsigned char shown[64 * 36 * 4] = {};
  // Framebuffer 0 is the context's own surface, where present() puts its copy.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 64, 36, GL_RGBA, GL_UNSIGNED_BYTE, shown);
  // Turns a row counted from the top into GL's order. Row 7 is GL row 35 - 7 = 28, so pixel (32,
  // 7) starts at byte (28 * 64 + 32) * 4 = 7296.
  const auto pixel = [&](int x, int rowFromTop) {
    const unsigned char* p = &shown[((35 - rowFromTop) * 64 + x) * 4];
    return Rgba{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
  };
  EXPECT_TRUE(reddish(pixel(32, 7))) << "scaled to the window, the same way up";
  // Allows about 5 steps of 255, twice near's default, as these pixels have been through the
  // scaling copy.
  EXPECT_TRUE(near(pixel(32, 28), kBackground, 0.02f));
  EXPECT_TRUE(near(pixel(0, 0), kBackground, 0.02f));

  // Framebuffer 0 is still bound from the reads above, so readPixels has to choose the picture
  // itself rather than read whatever is bound.
  EXPECT_EQ(renderer->readPixels().pixels, image.pixels) << "screenshots read the picture";
  renderer->present(0, 0);  // a minimised window: nothing to do
}

// Uses no fixture, because a fixture would make a context.
TEST(RenderWithoutContext, UsingTheCurrentContextWhenThereIsNoneIsRefused) {
  engine::Engine engine;
  // The current context belongs to the thread, and an earlier test may have left one. When no
  // display is current there is nothing to release.
  if (EGLDisplay display = eglGetCurrentDisplay(); display != EGL_NO_DISPLAY)
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  try {
    // The renderer must refuse here and not fall back on making a headless context of its own.
    engine::Renderer renderer(engine, {.useCurrentContext = true});
    ADD_FAILURE() << "made a renderer without a context";
  } catch (const engine::ArgumentError& e) {
    EXPECT_NE(std::string(e.what()).find("none is current"), std::string::npos) << e.what();
  }
}

}  // namespace
