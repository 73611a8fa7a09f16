// The component reference read from registrations, and the one-line warning a scene gets when
// a component's needed partner is missing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/reflection/Reference.h"
#include "engine/reflection/Registration.h"
#include "support/RuntimeFixture.h"

namespace {

// Registers three small component types while the program's statics are initialised, then checks
// what the engine makes of those registrations. The registrations go into the shared type
// registry, so the tests add nothing and only read from it or load scenes that name the types. One
// test reads RefWalker back as field rows, as plain text and as markdown; the fixture's test loads
// scenes and collects the warnings logged for partners that are absent. The strings expected there
// repeat the defaults, docs and reasons given at registration, so the two must change together.
enum class Gait : int32_t { Amble, Trot };

struct Stride {
  float length = 0.75f;
};
struct Footfall {
  std::string surface = "stone";
};

class RefHub : public engine::Component {};

class RefWalker : public engine::Component {
 public:
  // The initial values of these members are what the reference reports as defaults: 2.5 here
  // becomes the row value "2.5".
  float speed = 2.5f;
  Gait gait = Gait::Trot;
  Stride stride;
  std::vector<Footfall> footfalls;
  engine::LayerMask ground = 0;
  bool striding = false;
};

class RefNeedy : public engine::Component {};

// Nothing reads this constant; its initialiser does the work. Statics in one file initialise in
// order of definition, so Gait's names are registered before the RefWalker field that uses them.
[[maybe_unused]] const bool kGait =
    engine::registerEnum<Gait>("Gait", {{"Amble", Gait::Amble}, {"Trot", Gait::Trot}});

[[maybe_unused]] const auto kHub =
    engine::registerComponent<RefHub>("RefHub", [](auto& t) { t.doc("Holds things."); });

[[maybe_unused]] const auto kWalker =
    engine::registerComponent<RefWalker>("RefWalker", [](auto& t) {
      // The reason is pasted in parentheses into both the description and the scene warning, so it
      // has to read well after "needs a RefHub".
      t.doc("Walks about.").needs(typeid(RefHub), "it reports to it");
      t.field("speed", &RefWalker::speed).range(0, 10).unit("m/s").doc("How fast | how far.");
      t.field("gait", &RefWalker::gait);
      // A group adds no row of its own: its field appears under a dotted path, "stride.length".
      t.group("stride", &RefWalker::stride,
              [](auto& g) { g.field("length", &Stride::length).unit("m"); });
      // A list gives two rows: "footfalls" itself with the default "[]", and "footfalls[].surface"
      // for an element's field, whose value stays empty although Footfall starts with "stone".
      t.list("footfalls", &RefWalker::footfalls,
             [](auto& e) { e.field("surface", &Footfall::surface); });
      t.field("ground", &RefWalker::ground).layerMask();
      t.field("striding", &RefWalker::striding).runtimeOnly();
    });

[[maybe_unused]] const auto kNeedy = engine::registerComponent<RefNeedy>("RefNeedy", [](auto& t) {
  t.needs(typeid(RefHub), "it reports to it").needs(typeid(RefWalker), "it follows one");
});

TEST(ComponentReference, ReadsEachFieldsKindDefaultLimitsAndDocFromTheRegistration) {
  const engine::ComponentType* walker = engine::typeRegistry().find("RefWalker");
  ASSERT_NE(walker, nullptr);
  const std::vector<engine::FieldRow> rows = engine::fieldRows(*walker);
  struct Expected {
    std::string path, takes, value, limits, doc;
    bool state;
  };
  const std::vector<Expected> expected{
      {"speed", "a number", "2.5", "0..10 m/s", "How fast | how far.", false},
      {"gait", "a Gait name", "\"Trot\"", "Amble, Trot", "", false},
      {"stride.length", "a number", "0.75", "m", "", false},
      {"footfalls", "a list of a Footfall object", "[]", "", "", false},
      {"footfalls[].surface", "a string", "", "", "", false},
      {"ground", "a whole number", "0", "layer names or numbers", "", false},
      {"striding", "true or false", "false", "", "", true},
  };
  // Fatal on a mismatch, because the loop below indexes both vectors with the same i. Rows are
  // compared by position, so the order of registration is checked too.
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].path);
    EXPECT_EQ(rows[i].path, expected[i].path);
    EXPECT_EQ(rows[i].takes, expected[i].takes);
    EXPECT_EQ(rows[i].value, expected[i].value);
    EXPECT_EQ(rows[i].limits, expected[i].limits);
    EXPECT_EQ(rows[i].doc, expected[i].doc);
    EXPECT_EQ(rows[i].runtimeOnly, expected[i].state);
  }

  const std::string text = engine::describeType(*walker);
  EXPECT_NE(text.find("RefWalker: Walks about.\n"), std::string::npos) << text;
  EXPECT_NE(text.find("needs a RefHub (it reports to it) in the scene"), std::string::npos);
  EXPECT_NE(text.find("  speed: a number = 2.5 [0..10 m/s]  -- How fast | how far.\n"),
            std::string::npos)
      << text;
  EXPECT_LT(text.find("fields:"), text.find("run-time state"));

  // A table cell keeps its column: the bar in the doc line is escaped.
  const std::string markdown = engine::componentReference(engine::typeRegistry());
  EXPECT_NE(markdown.find("| `speed` | a number | `2.5` | 0..10 m/s | How fast \\| how far. |"),
            std::string::npos);
  EXPECT_NE(markdown.find("### RefWalker\n\nWalks about.\n\nNeeds a RefHub (it reports to it)"),
            std::string::npos);
}

class MissingNeeds : public test::RuntimeFixture {
 protected:
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the start, so this keeps lines that
    // begin with "Warning: " and drops those that merely contain it.
    for (const engine::MemorySink::Line& line : logged->lines())
      if (line.text.rfind("Warning: ", 0) == 0) out.push_back(line.text);
    return out;
  }
};

TEST_F(MissingNeeds, OneLinePerMissingTypeNamingWhoNeedsItAndWhy) {
  // Three components here need a RefHub, yet one line is expected, naming the first of them,
  // A:RefWalker. RefNeedy's other need is met by the RefWalker beside it.
  loadText(R"({"objects": [
    {"name": "A", "components": [{"type": "RefWalker"}, {"type": "RefNeedy"}]},
    {"name": "B", "components": [{"type": "RefWalker"}]}]})");
  EXPECT_EQ(warnings(), std::vector<std::string>{
                            "Warning: the scene has no RefHub, and A:RefWalker needs one (it "
                            "reports to it); docs/COMPONENTS.md says what each type needs"});

  // Anywhere in the scene counts, on an inactive object too.
  logged->clear();
  // The hub sits on a child of an inactive object and still satisfies RefNeedy, which leaves
  // RefWalker as the one missing type.
  loadText(R"({"objects": [
    {"name": "A", "components": [{"type": "RefNeedy"}]},
    {"name": "Off", "active": false, "children": [
      {"name": "Hub", "components": [{"type": "RefHub"}]}]}]})");
  EXPECT_EQ(warnings(), std::vector<std::string>{
                            "Warning: the scene has no RefWalker, and A:RefNeedy needs one (it "
                            "follows one); docs/COMPONENTS.md says what each type needs"});
}

}  // namespace
