/*
 * Loads JSON templates from text, builds scene objects from them and checks the result, from
 * single fields to nested templates, references and whole scenes. TemplateLibrary::LoadFromText
 * checks the text and returns a Template or an error; Instantiate then creates the objects and
 * binds references to that copy. A template names a nested one by path, so the tests load the
 * inner one first. Probe carries a field of each kind under test, and the fixture registers it
 * before text that names it is read. Faults are checked by searching the message for fragments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/templates/Template.h"
#include "engine/templates/TypeRegistry.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

enum class Mood { Happy = 0, Sad = 1 };
}  // namespace
// An explicit specialization must be declared in a namespace that encloses the primary template,
// so the unnamed namespace is closed before it and opened again after it.
template <>
struct EnumNames<Mood> {
  // Pairs the text accepted in JSON with the enum's value; a name outside the list, such as
  // Grumpy, makes the load fail.
  static const std::vector<std::pair<std::string, int>>& List() {
    static const std::vector<std::pair<std::string, int>> names = {{"Happy", 0}, {"Sad", 1}};
    return names;
  }
};
namespace {

// A plain struct with its own Describe can be a field of a component: it is read from a nested
// object, and faults inside it get the longer path, as in Probe.spring.stiffness.
struct Spring {
  float stiffness = 1.0f;
  Vec2 anchor{0.0f};
  static void Describe(Fields<Spring>& f) {
    f.Field("stiffness", &Spring::stiffness).Field("anchor", &Spring::anchor);
  }
};

class Probe : public Component {
 public:
  int count = 1;
  float speed = 2.0f;
  std::string label;
  Color tint;
  Mood mood = Mood::Happy;
  std::vector<int> steps;
  Spring spring;
  // Written in a template as a path string and bound at Instantiate; a Ref to a component needs an
  // object at that path which has such a component.
  Ref<SceneObject> target;
  Ref<Probe> peer;
  std::vector<Ref<Probe>> peers;
  static void Describe(Fields<Probe>& f) {
    f.Field("count", &Probe::count)
        .Field("speed", &Probe::speed)
        .Field("label", &Probe::label)
        .Field("tint", &Probe::tint)
        .Field("mood", &Probe::mood)
        .Field("steps", &Probe::steps)
        .Field("spring", &Probe::spring)
        .Field("target", &Probe::target)
        .Field("peer", &Probe::peer)
        .Field("peers", &Probe::peers);
  }
};

class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterComponent<Probe>("Probe"); }
  // A fatal assertion needs a function returning void, so a failed load is only recorded here and
  // null is returned; a caller that uses the pointer asserts on it first.
  const Template* Load(const std::string& path, const std::string& text) {
    std::string err;
    const Template* t = TemplateLibrary::LoadFromText(path, text, &err, true);
    EXPECT_NE(t, nullptr) << err;
    return t;
  }
  std::string LoadError(const std::string& path, const std::string& text) {
    std::string err;
    EXPECT_EQ(TemplateLibrary::LoadFromText(path, text, &err), nullptr);
    return err;
  }
  test::TestRuntime rt;
};

TEST_F(TemplateTest, FieldsOfEveryKindAreRead) {
  const Template* t = Load("T/Kinds", R"({"name": "P", "layer": 5, "tag": "Ball", "position": [1, 2],
    "rotation": 90, "scale": 2, "components": [{"type": "Probe", "count": 3, "speed": 1.5,
    "label": "x", "tint": "#FF000080", "mood": "Sad", "steps": [1, 2, 3],
    "spring": {"stiffness": 4, "anchor": [1, -1]}, "// note": "comments are skipped"}]})");
  ASSERT_TRUE(t);
  SceneObject* o = Instantiate(rt.scene(), *t);
  auto* p = o->GetComponent<Probe>();
  EXPECT_EQ(p->count, 3);
  EXPECT_FLOAT_EQ(p->speed, 1.5f);
  EXPECT_EQ(p->label, "x");
  // The last hex pair of the colour is alpha: 80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(p->mood, Mood::Sad);
  EXPECT_EQ(p->steps, (std::vector<int>{1, 2, 3}));
  EXPECT_FLOAT_EQ(p->spring.stiffness, 4.0f);
  EXPECT_FLOAT_EQ(p->spring.anchor.y, -1.0f);
  EXPECT_EQ(o->Layer(), 5);
  EXPECT_TRUE(o->CompareTag("Ball"));
  EXPECT_NEAR(math::ZAngle(o->GetTransform().Rotation()), 90.0f, 1e-4);
  EXPECT_FLOAT_EQ(o->GetTransform().LocalScale().x, 2.0f);
}

TEST_F(TemplateTest, ComponentFieldsReadWithoutBuildingTheTemplate) {
  const Template* t =
      Load("T/Settings", R"({"name": "P", "children": [{"name": "C", "components": [{"type": "Probe"}]}],
    "components": [{"type": "Probe", "speed": 4, "peers": ["C", "C"], "target": "C"}]})");
  ASSERT_TRUE(t);
  // Works on the loaded description; no scene object is made. The child C also has a Probe, and
  // the speed of 4 read below shows that the root's was found.
  const TemplateComponent* c = FindComponent(t->Roots().front(), TypeOf<Probe>());
  ASSERT_NE(c, nullptr);
  // Belongs to no object, so there is nothing for its references to point at: the two peers
  // entries become two empty refs.
  Probe probe;
  std::string error;
  ASSERT_TRUE(ReadComponentFields(*c, probe, &error)) << error;
  EXPECT_FLOAT_EQ(probe.speed, 4.0f);
  EXPECT_EQ(probe.count, 1) << "what the template leaves out keeps the component's default";
  EXPECT_EQ(probe.peers.size(), 2u) << "references keep their count...";
  EXPECT_EQ(probe.target.Get(), nullptr) << "...and point at nothing";
}

TEST_F(TemplateTest, ReferencesResolveToTheInstantiatedCopy) {
  const Template* t = Load("T/Refs", R"({"name": "Root",
    "components": [{"type": "Probe", "target": "Arm/Hand", "peer": "Arm", "peers": ["Arm", "."]}],
    "children": [{"name": "Arm", "components": [{"type": "Probe", "peer": "..", "target": "/Root/Arm/Hand"}],
                  "children": [{"name": "Hand"}]}]})");
  ASSERT_TRUE(t);
  SceneObject* a = Instantiate(rt.scene(), *t);
  // A second copy shows whether paths are resolved per copy: bound once for the template, both
  // targets would be the same Hand.
  SceneObject* b = Instantiate(rt.scene(), *t);
  auto* pa = a->GetComponent<Probe>();
  auto* pb = b->GetComponent<Probe>();
  EXPECT_EQ(pa->target.Get(), a->GetTransform().Find("Arm/Hand")->GetObject());
  EXPECT_EQ(pb->target.Get(), b->GetTransform().Find("Arm/Hand")->GetObject());
  EXPECT_NE(pa->target.Get(), pb->target.Get());
  auto* armA = a->GetTransform().Find("Arm")->GetObject()->GetComponent<Probe>();
  EXPECT_EQ(pa->peer.Get(), armA);
  // Paths start from the object that holds the component: ".." on Arm is Root, and "." in Root's
  // peers is Root itself.
  EXPECT_EQ(armA->peer.Get(), pa);
  EXPECT_EQ(armA->target.Get(), pa->target.Get()) << "a path from the top of the file";
  ASSERT_EQ(pa->peers.size(), 2u);
  EXPECT_EQ(pa->peers[1].Get(), pa);
}

TEST_F(TemplateTest, NestedTemplatesTakeOverridesAtEveryLevel) {
  Load("T/Wheel", R"({"name": "Wheel", "components": [{"type": "Probe", "count": 1, "label": "wheel"}],
    "children": [{"name": "Hub", "components": [{"type": "Probe", "count": 10, "peer": "/Wheel"}]}]})");
  // Override keys are paths from the nested template's root, with "." for the root itself; inside,
  // an entry is either an object setting such as active or a component type with the fields to
  // replace.
  Load("T/Cart", R"({"name": "Cart", "children": [
      {"template": "T/Wheel", "name": "Front", "position": [1, 0]},
      {"template": "T/Wheel", "name": "Back", "position": [-1, 0],
       "overrides": {".": {"Probe": {"count": 2}}, "Hub": {"active": false, "Probe": {"count": 20}}}}]})");
  const Template* t =
      Load("T/Train", R"({"name": "Train", "components": [{"type": "Probe", "count": 99}], "children": [
      {"template": "T/Cart", "overrides": {"Back/Hub": {"Probe": {"count": 30, "peer": "/Train"}}},
       "children": [{"name": "Extra"}]}]})");
  ASSERT_TRUE(t);
  SceneObject* train = Instantiate(rt.scene(), *t);
  auto probe = [&](const char* path) {
    return train->GetTransform().Find(path)->GetObject()->GetComponent<Probe>();
  };
  EXPECT_EQ(probe("Cart/Front")->count, 1);
  EXPECT_EQ(probe("Cart/Front/Hub")->count, 10);
  EXPECT_EQ(probe("Cart/Back")->count, 2);
  EXPECT_EQ(probe("Cart/Back")->label, "wheel") << "fields not overridden keep the template's value";
  // Back/Hub's count is 10 in T/Wheel, 20 after T/Cart and 30 after T/Train, since an outer file's
  // override beats an inner one's.
  EXPECT_EQ(probe("Cart/Back/Hub")->count, 30) << "the outermost override wins";
  // T/Train overrides Hub's Probe but says nothing of active, so T/Cart's false still holds.
  EXPECT_FALSE(train->GetTransform().Find("Cart/Back/Hub")->GetObject()->ActiveSelf());
  // The wheel's root is called Front in this copy, yet "/Wheel" still reaches it: the path goes by
  // the names in the wheel's own file.
  EXPECT_EQ(probe("Cart/Front/Hub")->peer.Get(), probe("Cart/Front"))
      << "the wheel's own path, not the cart's";
  EXPECT_EQ(probe("Cart/Back/Hub")->peer.Get(), train->GetComponent<Probe>())
      << "an override's path is the outer file's";
  EXPECT_NE(train->GetTransform().Find("Cart/Extra"), nullptr);
  EXPECT_FLOAT_EQ(train->GetTransform().Find("Cart/Back")->Position().x, -1.0f);
}

TEST_F(TemplateTest, AnOverriddenListOfReferencesBindsOnlyTheOverridesElements) {
  // The template's own list is read first and the override's second; its elements (here many
  // more, so that the list moves in memory) are the ones bound, and nothing is bound into the
  // first list's freed elements.
  Load("T/Gang", R"({"name": "Gang", "components": [{"type": "Probe", "peers": ["A", "B"]}],
    "children": [{"name": "A", "components": [{"type": "Probe"}]}, {"name": "B", "components": [{"type": "Probe"}]}]})");
  std::string list, children;
  // Builds M0 to M39, each with a Probe whose count is its own number, so that a wrong or
  // misplaced binding can be told from the right one below.
  for (int i = 0; i < 40; ++i) {
    list += (i ? ", \"M" : "\"M") + std::to_string(i) + "\"";
    children += (i ? ", " : "") + std::string(R"({"name": "M)") + std::to_string(i) +
                R"(", "components": [{"type": "Probe", "count": )" + std::to_string(i) + "}]}";
  }
  // The extra children are given with the nested template, so the override's "M0" is found from
  // Gang, the object that holds the list.
  const Template* t = Load("T/Crowd", R"({"name": "Crowd", "children": [{"template": "T/Gang",
      "overrides": {".": {"Probe": {"peers": [)" +
                                          list + "]}}}, \"children\": [" + children + "]}]}");
  ASSERT_TRUE(t);
  SceneObject* crowd = Instantiate(rt.scene(), *t);
  Probe* gang = crowd->GetTransform().Find("Gang")->GetObject()->GetComponent<Probe>();
  // 40, not 42: an overriding list replaces the template's A and B instead of adding to them.
  ASSERT_EQ(gang->peers.size(), 40u);
  for (int i = 0; i < 40; ++i) {
    ASSERT_NE(gang->peers[static_cast<std::size_t>(i)].Get(), nullptr) << i;
    EXPECT_EQ(gang->peers[static_cast<std::size_t>(i)]->count, i);
  }
}

TEST_F(TemplateTest, LoadErrorsNameTheFileTheObjectAndTheField) {
  struct Case {
    const char* what;
    const char* json;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"malformed JSON", R"({"name": "A", )", {"T/Bad", "malformed JSON"}},
      {"unknown component type",
       R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]})",
       {"T/Bad", "A/B", "unknown component type \"Nope\""}},
      {"unknown field",
       R"({"name": "A", "components": [{"type": "Probe", "cuont": 1}]})",
       {"T/Bad", "A", "Probe.cuont", "unknown field"}},
      {"wrong value type",
       R"({"name": "A", "components": [{"type": "Probe", "count": "three"}]})",
       {"T/Bad", "A", "Probe.count", "expected an integer"}},
      {"wrong type inside a list",
       R"({"name": "A", "components": [{"type": "Probe", "steps": [1, true]}]})",
       {"Probe.steps[1]", "expected an integer"}},
      {"wrong type inside a struct",
       R"({"name": "A", "components": [{"type": "Probe", "spring": {"stiffness": "hard"}}]})",
       {"Probe.spring.stiffness", "expected a number"}},
      {"unknown enum name",
       R"({"name": "A", "components": [{"type": "Probe", "mood": "Grumpy"}]})",
       {"Probe.mood", "Grumpy"}},
      {"unresolved reference",
       R"({"name": "A", "components": [{"type": "Probe", "target": "Missing/Child"}]})",
       {"T/Bad", "A", "Probe", "\"Missing/Child\" does not resolve"}},
      {"reference to the wrong type",
       R"({"name": "A", "components": [{"type": "Probe", "peer": "B"}], "children": [{"name": "B"}]})",
       {"\"B\" does not resolve", "no "}},
      {"missing nested template",
       R"({"name": "A", "children": [{"template": "T/DoesNotExist"}]})",
       {"T/Bad", "cannot load \"T/DoesNotExist\""}},
      {"unknown layer", R"({"name": "A", "layer": "NoSuchLayer"})", {"layer", "NoSuchLayer"}},
      {"override of a missing object",
       R"({"name": "A", "children": [{"template": "T/Leaf", "overrides": {"Nope": {}}}]})",
       {"overrides \"Nope\"", "no such object"}},
  };
  // Needed by the last case: without it the load would fail because T/Leaf cannot be found, not
  // because of the override's object.
  Load("T/Leaf", R"({"name": "Leaf"})");
  for (const Case& c : cases) {
    std::string err = LoadError("T/Bad", c.json);
    for (const std::string& e : c.expected)
      EXPECT_NE(err.find(e), std::string::npos) << c.what << ": " << err;
  }
}

// Values the engine cannot take, refused when the file is read with the file, the object and the
// field named: the game falls back (a fallback chunk) instead of aborting or hanging in physics.
TEST_F(TemplateTest, ValuesPastWhatTheEngineTakesAreRefused) {
  // The cases use the engine's own component types, which must be registered, or the load would
  // stop at the unknown type before its values are checked.
  RegisterEngineTypes();
  struct Case {
    const char* what;
    const char* components;
    const char* expected;
  };
  // 1e30 fits in a float, so a limit has to refuse it; 1e39 is past the largest float, about
  // 3.4e38, and is refused as not finite.
  const Case cases[] = {
      {"gravity scale 1e30", R"([{"type": "Body2D", "gravityScale": 1e30}])",
       "Body2D.gravityScale: expected a value from -1000 to 1000"},
      {"mass 0", R"([{"type": "Body2D", "mass": 0}])", "Body2D.mass: expected a value above 0"},
      {"negative damping", R"([{"type": "Body2D", "linearDamping": -1}])", "Body2D.linearDamping"},
      {"velocity 1e30", R"([{"type": "Body2D", "velocity": [1e30, 0]}])", "Body2D.velocity"},
      {"radius 0", R"([{"type": "CircleCollider2D", "radius": 0}])",
       "CircleCollider2D.radius: expected a value above 0"},
      {"radius 1e30", R"([{"type": "CircleCollider2D", "radius": 1e30}])", "CircleCollider2D.radius"},
      {"radius beyond a float", R"([{"type": "CircleCollider2D", "radius": 1e39}])",
       "CircleCollider2D.radius: expected a finite number"},
      {"box of no size", R"([{"type": "BoxCollider2D", "size": [0, 1]}])",
       "BoxCollider2D.size: expected each above 0"},
      {"negative box", R"([{"type": "BoxCollider2D", "size": [-1, 1]}])", "BoxCollider2D.size"},
      {"bounciness 5", R"([{"type": "CircleCollider2D", "radius": 1, "bounciness": 5}])",
       "bounciness: expected a value from 0 to 1"},
      {"polygon of two points", R"([{"type": "PolygonCollider2D", "points": [[0, 0], [1, 0]]}])",
       "PolygonCollider2D.points: expected 3 to 4096 points, got 2"},
      {"polygon on a line", R"([{"type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [2, 0]]}])",
       "PolygonCollider2D.points: the outline has no area"},
      {"polygon far out", R"([{"type": "PolygonCollider2D", "points": [[0, 0], [1e30, 0], [0, 1]]}])",
       "PolygonCollider2D.points[1]: expected each from -10000 to 10000"},
      {"edge of one point", R"([{"type": "EdgeCollider2D", "points": [[0, 0]]}])", "EdgeCollider2D.points"},
  };
  for (const Case& c : cases) {
    const std::string err =
        LoadError("T/Bad", std::string(R"({"name": "A", "children": [{"name": "B", "components": )") +
                               c.components + "}]}");
    EXPECT_NE(err.find("T/Bad"), std::string::npos) << c.what << ": " << err;
    EXPECT_NE(err.find("A/B"), std::string::npos) << c.what << ": " << err;
    EXPECT_NE(err.find(c.expected), std::string::npos) << c.what << ": " << err;
  }
  EXPECT_NE(
      LoadError("T/Bad", R"({"name": "A", "position": [1e30, 0]})").find("position: expected each from"),
      std::string::npos);
  EXPECT_NE(LoadError("T/Bad", R"({"name": "A", "scale": [1e39, 1, 1]})").find("scale"), std::string::npos);
}

// 30 templates that each hold the next twice would make 2^30 objects; a chain of templates or
// of children thousands deep would overflow the stack. Each is refused where its bound is passed.
TEST_F(TemplateTest, ExpansionIsBoundedInObjectsAndDepth) {
  // One object, and the bottom of the pile. T/Bomb with number n holds 2^(30 - n) - 1 objects: 3
  // for 28, 8191 for 17, 16383 for 16.
  Load("T/Bomb29", R"({"name": "Leaf"})");
  std::string failedAt;
  // Counts down because a file can only be loaded once the one it nests is there; the loop ends at
  // the first refusal and keeps its message.
  for (int i = 28; i >= 0 && failedAt.empty(); --i) {
    const std::string next = "T/Bomb" + std::to_string(i + 1);
    const std::string text =
        R"({"name": "N", "children": [{"template": ")" + next + R"("}, {"template": ")" + next + "\"}]}";
    std::string err;
    if (!TemplateLibrary::LoadFromText("T/Bomb" + std::to_string(i), text, &err, true)) failedAt = err;
  }
  // 2^14 - 1 objects is the first past 10000: the file that would hold them is named.
  EXPECT_NE(failedAt.find("T/Bomb16"), std::string::npos) << failedAt;
  EXPECT_NE(failedAt.find("expands to more than 10000 objects"), std::string::npos) << failedAt;

  Load("T/Chain69", R"({"name": "Leaf"})");
  failedAt.clear();
  // T/Chain with number n puts its leaf 70 - n objects deep: 64 for 6, which is still allowed, and
  // 65 for 5.
  for (int i = 68; i >= 0 && failedAt.empty(); --i) {
    const std::string text =
        R"({"name": "C", "children": [{"template": "T/Chain)" + std::to_string(i + 1) + "\"}]}";
    std::string err;
    if (!TemplateLibrary::LoadFromText("T/Chain" + std::to_string(i), text, &err, true)) failedAt = err;
  }
  // Chain5 would put its leaf 65 objects deep.
  EXPECT_NE(failedAt.find("T/Chain5"), std::string::npos) << failedAt;
  EXPECT_NE(failedAt.find("nests objects more than 64 deep"), std::string::npos) << failedAt;

  std::string deep;
  // Nests children in the text itself, with no other template involved. Each level opens an object
  // and an array, so 100000 levels make 200000 open brackets.
  for (int i = 0; i < 100000; ++i) deep += R"({"name": "N", "children": [)";
  deep += R"({"name": "Leaf"})";
  for (int i = 0; i < 100000; ++i) deep += "]}";
  EXPECT_NE(LoadError("T/Deep", deep).find("objects nested more than 64 deep"), std::string::npos);
}

TEST_F(TemplateTest, SceneReloadDestroysEveryOldObjectFirst) {
  struct Tracker : Component {
    // A local class cannot have a static data member, so the count shared by all Trackers lives in
    // a static function's variable.
    static int& Alive() {
      static int n = 0;
      return n;
    }
    void Awake() override { ++Alive(); }
    void OnDestroy() override { --Alive(); }
  };
  RegisterComponent<Tracker>("Tracker");
  Load("Scenes/ReloadTest", R"({"objects": [
      {"name": "One", "components": [{"type": "Tracker"}, {"type": "Probe", "target": "/Two"}]},
      {"name": "Two", "components": [{"type": "Tracker"}]}]})");
  ASSERT_TRUE(rt.runtime.LoadScene("ReloadTest"));
  Scene* first = rt.runtime.ActiveScene();
  EXPECT_EQ(first->Name(), "ReloadTest");
  EXPECT_EQ(Tracker::Alive(), 2);
  auto* probe = first->Find("One")->GetComponent<Probe>();
  EXPECT_EQ(probe->target.Get(), first->Find("Two")) << "references between root objects of a scene";
  // Kept as a Ref because the raw pointers into the first scene must not be used after the reload;
  // the later checks ask for the active scene again.
  Ref<SceneObject> old(first->Find("One"));
  // Requested during a frame: happens at its end.
  struct Reloader : Component {
    void Update() override { Runtime::Current()->ReloadActiveScene(); }
  };
  first->Find("Two")->AddComponent<Reloader>();
  rt.Frames(2);
  EXPECT_FALSE(old);
  EXPECT_EQ(Tracker::Alive(), 2) << "old objects destroyed, new ones created";
  EXPECT_NE(rt.runtime.ActiveScene()->Find("One"), nullptr);
}

}  // namespace
}  // namespace cf
