// The device-type selector: what it publishes, when, for how long, and the player it frees.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "controls/First_Person_Controller_Manager.h"
#include "player/PlayerController.h"
#include "support/EngineFixture.h"

namespace {

using DeviceType = First_Person_Controller_Manager::DeviceType;
using ::testing::IsEmpty;

// Reads the published type on its first frame, as the controls do.
class FirstFrameReader : public engine::Component {
 public:
  // Empty until the first-frame hook has run, so a hook that was never called can't be taken for
  // Mobile, whose value is 0.
  std::optional<DeviceType> seen;
  void onStart() override { seen = First_Person_Controller_Manager::Get_CurrentDeviceType(); }
};

class DeviceTypeTest : public test::EngineFixture {
 protected:
  // The type is process-wide: leave the default for the tests that follow.
  void TearDown() override {
    // Publishing loads a scene, so it has to come before the base class takes the engine down.
    publish(DeviceType::Mobile);
    EngineFixture::TearDown();
  }
  // Loading is enough and no frame is run. The field is set after addComponent has returned, so
  // the selector can publish the right value only once the scene callback is done.
  void publish(DeviceType type) {
    load([&](engine::Scene& s) {
      s.createObject("Manager").addComponent<First_Person_Controller_Manager>().currentDeviceType =
          type;
    });
  }
};

TEST_F(DeviceTypeTest, PublishesItsTypeBeforeAnyFirstFrame) {
  // Each value differs from the one published before it, so a selector that published nothing
  // would leave the old type and fail the pass.
  for (const DeviceType type : {DeviceType::PC, DeviceType::Mobile, DeviceType::PC}) {
    SCOPED_TRACE(static_cast<int>(type));
    FirstFrameReader* reader = nullptr;
    load([&](engine::Scene& s) {
      // Made before the selector: first-frame hooks all follow every creation hook.
      reader = &s.createObject("Reader").addComponent<FirstFrameReader>();
      s.createObject("Manager").addComponent<First_Person_Controller_Manager>().currentDeviceType =
          type;
    });
    // Checked before any frame has run: the type is already there when loading returns.
    EXPECT_EQ(First_Person_Controller_Manager::Get_CurrentDeviceType(), type);
    frames(1);
    EXPECT_EQ(reader->seen, type);
  }
  EXPECT_EQ(sizeof(DeviceType), 4u);
  EXPECT_EQ(static_cast<int>(DeviceType::Mobile), 0);
  EXPECT_EQ(static_cast<int>(DeviceType::PC), 1);
}

TEST_F(DeviceTypeTest, TheTypeOutlivesTheSceneThatPublishedIt) {
  publish(DeviceType::PC);
  // This scene has no selector to publish again, and PC is not the default, so the value read
  // below can only come from the scene before.
  engine.loadScene("Next", [](engine::Scene& s) { s.createObject("Nobody"); });
  frames(1);
  EXPECT_EQ(First_Person_Controller_Manager::Get_CurrentDeviceType(), DeviceType::PC);
}

TEST_F(DeviceTypeTest, MakesThePlayerControllableAndCopesWithoutOne) {
  PlayerController* player = nullptr;
  engine.loadScene("Player", [&](engine::Scene& s) {
    auto& o = s.createObject("Player");
    player = &o.addComponent<PlayerController>();
    // Starts as false so that the true below must be the selector's doing; it is there without a
    // frame having run.
    player->isControllable = false;
    auto& m = s.createObject("Manager").addComponent<First_Person_Controller_Manager>();
    // The field takes the player's object, not its controller. The selector has to look the
    // controller up, which is why an object without one is a case of its own below.
    m.m_PlayerObj = &o;
    m.currentDeviceType = DeviceType::PC;
  });
  EXPECT_TRUE(player->isControllable);

  struct Case {
    const char* name;
    bool setObject;
  };
  for (const Case c : {Case{"unset", false}, Case{"no controller on it", true}}) {
    SCOPED_TRACE(c.name);
    // Sets the type back to Mobile, or the PC left by the scene before would satisfy the check
    // even if this case published nothing. The log is cleared after it, so errors count from the
    // case's own load.
    publish(DeviceType::Mobile);
    logged->clear();
    engine.loadScene("NoPlayer", [&](engine::Scene& s) {
      auto& o = s.createObject("Prop");
      auto& m = s.createObject("Manager").addComponent<First_Person_Controller_Manager>();
      if (c.setObject) m.m_PlayerObj = &o;
      m.currentDeviceType = DeviceType::PC;
    });
    EXPECT_EQ(First_Person_Controller_Manager::Get_CurrentDeviceType(), DeviceType::PC)
        << "still published";
    EXPECT_THAT(logged->errors(), IsEmpty());
  }
}

}  // namespace
