#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/Joint.h"
#include "engine/scene/SceneLoader.h"
#include "support/PhysicsFixture.h"
#include "support/RuntimeFixture.h"

namespace {

using engine::Vec3;

// Links of a chain: boxes 0.5 m long along their x axis, each joined at its near end (-x) to
// the far end of the one before, the first to the world.
constexpr float kLink = 0.5f;

class Joints : public test::PhysicsFixture {
 protected:
  struct Link {
    engine::RigidBody* body;
    engine::Joint* joint;
  };

  engine::RigidBody& part(engine::GameObject& o, bool kinematic) {
    auto& box = o.addComponent<engine::BoxCollider>();
    box.size = {kLink, 0.1f, 0.1f};
    auto& body = o.addComponent<engine::RigidBody>();
    body.isKinematic = kinematic;
    body.angularDrag = 0.3f;
    return body;
  }
  engine::Joint& join(engine::RigidBody& body, engine::RigidBody* to, float swing = 170,
                      float twist = 170) {
    auto& j = body.gameObject().addComponent<engine::Joint>();
    j.connectedBody = to;
    j.anchor = {-kLink / 2, 0, 0};
    j.swingLimit = swing;
    j.twistLimit = twist;
    return j;
  }
  // A straight chain of `n` links along +x from `start`, the first joined to the world.
  std::vector<Link> chain(int n, Vec3 start, bool kinematic = false) {
    std::vector<Link> links;
    for (int i = 0; i < n; ++i) {
      auto& o = scene().createObject("Link" + std::to_string(i));
      o.transform().setPosition(start + Vec3{kLink * (i + 0.5f), 0, 0});
      auto& body = part(o, kinematic);
      links.push_back({&body, &join(body, i ? links.back().body : nullptr)});
    }
    return links;
  }
  static Vec3 nearEnd(const engine::RigidBody& b) {
    return b.transform().transformPoint({-kLink / 2, 0, 0});
  }
  static Vec3 farEnd(const engine::RigidBody& b) {
    return b.transform().transformPoint({kLink / 2, 0, 0});
  }
  // The widest gap between linked ends along the chain.
  static float widestGap(const std::vector<Link>& links) {
    float gap = 0;
    for (size_t i = 1; i < links.size(); ++i)
      gap = std::max(gap, glm::length(nearEnd(*links[i].body) - farEnd(*links[i - 1].body)));
    return gap;
  }
};

TEST_F(Joints, AChainHangsFromItsAnchorAsOneBody) {
  const Vec3 anchor{0, 3, 0};
  auto links = chain(3, anchor);
  float gap = 0;
  for (int i = 0; i < 4 * 64; ++i) {
    frames(1);
    gap = std::max(gap, widestGap(links));
  }
  // The joints are solved a little soft: they give a few centimetres while the chain whips
  // about, and close up as it settles.
  EXPECT_LT(gap, 0.05f) << "the links stay joined while they swing";
  EXPECT_LT(widestGap(links), 0.01f) << "and once it hangs";
  EXPECT_LT(glm::length(nearEnd(*links[0].body) - anchor), 0.02f) << "held at the anchor";
  const Vec3 tip = farEnd(*links[2].body);
  EXPECT_LT(tip.y, anchor.y - 0.5f) << "the chain swung down";
  EXPECT_LT(glm::length(tip - anchor), 3 * kLink + 0.03f) << "and did not come apart";
  for (const Link& l : links)
    EXPECT_TRUE(l.joint->linked());
  EXPECT_TRUE(logged->errors().empty());
}

TEST_F(Joints, SwingAndTwistStayWithinTheirLimits) {
  // One link joined to the world at its near end, level: gravity swings it down as far as the
  // swing limit lets it; a spin about its own axis turns it as far as the twist limit does.
  for (float limit : {10.0f, 30.0f, 60.0f}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    engine.unloadScene();
    emptyScene();
    auto& o = scene().createObject("Arm");
    o.transform().setPosition({kLink / 2, 2, 0});
    auto& body = part(o, false);
    join(body, nullptr, limit, 170);
    const auto swingNow = [&] {
      const Vec3 along = engine::rotate(o.transform().rotation(), {1, 0, 0});
      return engine::kRadToDeg * std::acos(std::clamp(along.x, -1.0f, 1.0f));
    };
    float swing = 0;
    for (int i = 0; i < 3 * 64; ++i) {
      frames(1);
      swing = std::max(swing, swingNow());
    }
    // A limit acts once passed: a part that runs into it goes up to a step's travel (a few
    // degrees at these speeds) beyond, and comes back.
    EXPECT_LT(swing, limit + 8) << "held by the limit, not swung down to 90";
    EXPECT_NEAR(swingNow(), limit, 1.5f) << "and resting on it";

    engine.unloadScene();
    emptyScene();
    auto& spun = scene().createObject("Spun");
    spun.transform().setPosition({kLink / 2, 2, 0});
    auto& spunBody = part(spun, false);
    spunBody.useGravity = false;
    join(spunBody, nullptr, 170, limit);
    frames(1);
    spunBody.setAngularVelocity({360, 0, 0});
    float twist = 0;
    for (int i = 0; i < 64; ++i) {
      frames(1);
      const float w = std::clamp(std::abs(spun.transform().rotation().w), 0.0f, 1.0f);
      twist = std::max(twist, 2 * engine::kRadToDeg * std::acos(w));
    }
    EXPECT_LT(twist, limit + 8);
    EXPECT_GT(twist, limit - 5) << "it turns as far as the limit";
  }
}

TEST_F(Joints, KinematicPartsWaitThenFallLinkedAndComeToRestOnTheFloor) {
  // A ragdoll's layout: each part a child of the one before. The parts get their components
  // lowest first, so the world meets the children before their parents.
  floor();
  std::vector<engine::GameObject*> objects;
  for (int i = 0; i < 3; ++i) {
    auto& o = scene().createObject("Part" + std::to_string(i));
    o.transform().setPosition({kLink * (i + 0.5f), 1.5f, 0});
    if (i) o.transform().setParent(&objects.back()->transform());
    objects.push_back(&o);
  }
  std::vector<Link> links(3);
  for (int i = 2; i >= 0; --i)
    links[i].body = &part(*objects[i], true);
  // The first part hangs from nothing: a ragdoll is free once it is switched on.
  for (int i = 1; i < 3; ++i)
    links[i].joint = &join(*links[i].body, links[i - 1].body);

  frames(64);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(objects[i]->transform().position().y, 1.5f, 1e-5f) << "kinematic parts wait";

  for (const Link& l : links)
    l.body->isKinematic = false;
  float gap = 0, lowest = 10;
  for (int i = 0; i < 5 * 64; ++i) {
    frames(1);
    gap = std::max(gap, widestGap(links));
    if (i >= 4 * 64)
      for (const Link& l : links)
        lowest = std::min(lowest, l.body->transform().position().y);
  }
  EXPECT_LT(gap, 0.05f) << "the parts fall as one body";
  EXPECT_LT(widestGap(links), 0.01f);
  EXPECT_GT(lowest, 0.05f - 0.005f) << "the boxes' half height above the floor: none sinks in";
  for (const Link& l : links) {
    EXPECT_LT(l.body->transform().position().y, 0.1f) << "came down";
    EXPECT_LT(glm::length(l.body->velocity()), 0.05f) << "and rests";
    EXPECT_LT(std::abs(l.body->transform().position().x), 2.0f) << "nothing flew off";
  }
}

TEST_F(Joints, ADestroyedBodyTakesItsJointsWithIt) {
  auto links = chain(3, {0, 3, 0});
  frames(32);
  scene().destroy(links[1].body->gameObject());
  frames(64);
  EXPECT_FALSE(links[2].joint->linked()) << "its connected body is gone";
  EXPECT_LT(links[2].body->transform().position().y, 3 - 1.0f)
      << "the last link falls free instead of hanging from the world";
  EXPECT_TRUE(links[0].joint->linked());
  EXPECT_LT(glm::length(nearEnd(*links[0].body) - Vec3{0, 3, 0}), 0.02f);

  scene().destroy(*links[0].joint);
  frames(64);
  EXPECT_LT(links[0].body->transform().position().y, 3 - 1.0f) << "its joint gone, it falls";
  scene().destroy(links[2].body->gameObject());
  frames(2);
  EXPECT_TRUE(logged->errors().empty());
}

TEST_F(Joints, AJointWithoutItsOwnBodyIsReportedOnce) {
  auto& o = scene().createObject("Loose");
  o.addComponent<engine::Joint>();
  auto& self = scene().createObject("Self");
  auto& body = part(self, false);
  join(body, &body);
  frames(8);
  const auto errors = logged->errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("Joint on 'Loose' has no rigid body on its object to link"),
            std::string::npos)
      << errors[0];
  EXPECT_NE(errors[1].find("Joint on 'Self' links its body to itself"), std::string::npos)
      << errors[1];
}

class JointScenes : public test::RuntimeFixture {};

TEST_F(JointScenes, SceneDataLinksBodiesAndRefusesBadLimits) {
  const auto link = [](const char* name, float x, const char* connected, const char* extra) {
    return std::string(R"({"name": ")") + name + R"(", "position": [)" + std::to_string(x) +
           R"(, 3, 0], "components": [{"type": "BoxCollider", "fields": {"size": [0.5, 0.1, 0.1]}},
             {"type": "RigidBody"}, {"type": "Joint", "fields": {"anchor": [-0.25, 0, 0])" +
           (connected ? std::string(R"(, "connectedBody": ")") + connected + "\"" : "") + extra +
           "}}]}";
  };
  loadText(std::string(R"({"objects": [)") + link("A", 0.25f, nullptr, "") + "," +
           link("B", 0.75f, "A", R"(, "swingLimit": 30, "twistLimit": 10)") + "]}");
  frames(64);
  auto* a = object("A").getComponent<engine::RigidBody>();
  auto* b = object("B").getComponent<engine::RigidBody>();
  EXPECT_EQ(object("B").getComponent<engine::Joint>()->connectedBody.get(), a);
  EXPECT_LT(glm::length(b->transform().transformPoint({-0.25f, 0, 0}) -
                        a->transform().transformPoint({0.25f, 0, 0})),
            0.02f);
  EXPECT_LT(b->transform().position().y, 3 - 0.2f);

  struct Case {
    const char* name;
    std::string text;
    const char* place;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no axis", link("A", 0, nullptr, R"(, "axis": [0, 0, 0])"),
       "/objects/0/components/2/fields/axis", "a joint's twist axis needs a direction"},
      {"swing beyond its range", link("A", 0, nullptr, R"(, "swingLimit": 200)"),
       "/objects/0/components/2/fields/swingLimit", "200"},
      {"negative twist", link("A", 0, nullptr, R"(, "twistLimit": -5)"),
       "/objects/0/components/2/fields/twistLimit", "-5"},
      {"connected to no body", link("A", 0, "Nowhere", ""),
       "/objects/0/components/2/fields/connectedBody", "Nowhere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.unloadScene();
    try {
      loadText(R"({"objects": [)" + c.text + "]}");
      ADD_FAILURE() << "loaded";
    } catch (const engine::LoadError& e) {
      EXPECT_EQ(e.place(), c.place) << e.what();
      EXPECT_NE(e.problem().find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
