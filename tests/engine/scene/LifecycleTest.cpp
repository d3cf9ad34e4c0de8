/*
 * Drives a small scene frame by frame and checks when component hooks run, when destroyed objects
 * go, and how transforms behave under a new parent. Recorder components append one text entry per
 * hook call to the shared g_log, and the tests read order and counts back through IndexOf and
 * CountOf. The log is global, so SetUp clears it, while the fixture gives each test its own
 * runtime. Start and Update appear only after rt.Frames, whereas creating, activating or disabling
 * something can log at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/templates/Template.h"
#include "engine/templates/TypeRegistry.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

// Kept outside the components so that entries outlast them: OnDisable and OnDestroy are checked
// after their object is gone.
std::vector<std::string> g_log;

// Records every lifecycle call as "<object>.<Hook>".
class Recorder : public Component {
 public:
  std::string label;
  static void Describe(Fields<Recorder>& f) { f.Field("label", &Recorder::label); }
  std::string Who() const { return label.empty() ? GetObject()->Name() : label; }
  void OnLoaded() override { g_log.push_back(Who() + ".OnLoaded"); }
  void Awake() override { g_log.push_back(Who() + ".Awake"); }
  void OnEnable() override { g_log.push_back(Who() + ".OnEnable"); }
  void Start() override { g_log.push_back(Who() + ".Start"); }
  void FixedUpdate() override { g_log.push_back(Who() + ".FixedUpdate"); }
  void Update() override { g_log.push_back(Who() + ".Update"); }
  void OnDisable() override { g_log.push_back(Who() + ".OnDisable"); }
  void OnDestroy() override { g_log.push_back(Who() + ".OnDestroy"); }
};

class Quiet : public Component {};

// Gives the first match, so for a hook that repeats, such as Update, order checks use its earliest
// call; an entry never logged gives -1.
int IndexOf(const std::string& entry) {
  for (std::size_t i = 0; i < g_log.size(); ++i)
    if (g_log[i] == entry) return static_cast<int>(i);
  return -1;
}
int CountOf(const std::string& entry) {
  int n = 0;
  for (auto& e : g_log) n += e == entry ? 1 : 0;
  return n;
}

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name is what the template text gives as a component's type. SetUp runs for every test,
    // so registering the same type again must do no harm.
    RegisterComponent<Recorder>("LifecycleRecorder");
    g_log.clear();
  }
  test::TestRuntime rt;
};

TEST_F(LifecycleTest, TemplateWithChildrenAwakensEverythingBeforeAnyStart) {
  std::string err;
  const Template* t = TemplateLibrary::LoadFromText("Test/Tree", R"({
    "name": "Root", "components": [{"type": "LifecycleRecorder"}],
    "children": [
      {"name": "A", "components": [{"type": "LifecycleRecorder"}],
       "children": [{"name": "A1", "components": [{"type": "LifecycleRecorder"}]}]},
      {"name": "B", "components": [{"type": "LifecycleRecorder"}]}
    ]})",
                                                    &err);
  ASSERT_NE(t, nullptr) << err;
  // No frame has run yet when the checks below read the log, so OnLoaded, Awake and OnEnable must
  // all happen inside this call.
  Instantiate(rt.scene(), *t);
  // Fields first for everyone, then Awake for everyone, then OnEnable for everyone.
  for (const char* n : {"Root", "A", "A1", "B"}) {
    std::string s(n);
    // Root's entry marks the start of the next pass. Were objects handled one by one, Root.Awake
    // would be logged before A1.OnLoaded and this would fail.
    EXPECT_LT(IndexOf(s + ".OnLoaded"), IndexOf("Root.Awake")) << s;
    EXPECT_LT(IndexOf(s + ".Awake"), IndexOf("Root.OnEnable")) << s;
    EXPECT_EQ(IndexOf(s + ".Start"), -1) << "Start waits for the next frame";
  }
  // FixedStepsFollowTheClock counts 50 steps in 60 frames, so a step is 0.02 s: one frame gives
  // 0.0167 s, too little, and two give 0.0333 s.
  rt.Frames(2);  // the first fixed step falls in the second frame
  for (const char* n : {"Root", "A", "A1", "B"}) {
    std::string s(n);
    EXPECT_EQ(CountOf(s + ".Start"), 1);
    EXPECT_LT(IndexOf(s + ".Start"), IndexOf("Root.Update"));
    EXPECT_LT(IndexOf(s + ".Start"), IndexOf("Root.FixedUpdate"));
  }
  EXPECT_EQ(CountOf("Root.Update"), 2);
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameAndOnDestroyRunsOnce) {
  SceneObject* obj = rt.scene().CreateObject("Obj");
  SceneObject* child = rt.scene().CreateObject("Child", &obj->GetTransform());
  obj->AddComponent<Recorder>();
  child->AddComponent<Recorder>();
  Ref<SceneObject> ref(obj);
  Ref<SceneObject> childRef(child);
  rt.Frames(1);
  Destroy(obj);
  Destroy(obj);  // a second call changes nothing
  EXPECT_TRUE(ref) << "still there until the scene flushes";
  EXPECT_EQ(CountOf("Obj.OnDestroy"), 0);
  rt.Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(CountOf("Obj.OnDestroy"), 1);
  EXPECT_EQ(CountOf("Child.OnDestroy"), 1);
  EXPECT_LT(IndexOf("Obj.OnDisable"), IndexOf("Obj.OnDestroy"));
  // Nothing runs after destruction.
  std::size_t n = g_log.size();
  rt.Frames(3);
  EXPECT_EQ(g_log.size(), n);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForScaledTime) {
  SceneObject* obj = rt.scene().CreateObject("Obj");
  Ref<SceneObject> ref(obj);
  Destroy(obj, 0.5f);
  rt.Frames(29);  // 29/60 s
  EXPECT_TRUE(ref);
  // 29/60 is 0.483 s and 31/60 is 0.517 s; stepping over 30/60 keeps the result from hanging on
  // how the sum of frames rounds at exactly 0.5 s.
  rt.Frames(2);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyImmediateRunsNow) {
  SceneObject* obj = rt.scene().CreateObject("Obj");
  obj->AddComponent<Recorder>();
  Ref<SceneObject> ref(obj);
  DestroyImmediate(obj);
  EXPECT_FALSE(ref);
  EXPECT_EQ(CountOf("Obj.OnDestroy"), 1);
}

// An interface held across frames reads as null once the component behind it goes; one that a
// plain object implements has no id and stays as given.
struct Listener {
  virtual ~Listener() = default;
  virtual int Heard() = 0;
};
class ListeningComponent : public Component, public Listener {
 public:
  int Heard() override { return 1; }
};
struct PlainListener : Listener {
  int Heard() override { return 2; }
};

TEST_F(LifecycleTest, InterfaceRefReadsNullOnceItsComponentIsDestroyed) {
  SceneObject* obj = rt.scene().CreateObject("Listener");
  InterfaceRef<Listener> ref(obj->AddComponent<ListeningComponent>());
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->Heard(), 1);
  DestroyImmediate(obj);
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.Get(), nullptr);

  PlainListener plain;
  InterfaceRef<Listener> plainRef(&plain);
  EXPECT_EQ(plainRef.Get(), &plain);
  EXPECT_FALSE(InterfaceRef<Listener>());
}

TEST_F(LifecycleTest, InactiveObjectAwakensOnFirstActivationAndDisablingStopsUpdates) {
  SceneObject* obj = rt.scene().CreateObject("Obj");
  // Deactivated before the component is added, since on an active object AddComponent would run
  // Awake at once, as Late.Awake shows further down.
  obj->SetActive(false);
  auto* r = obj->AddComponent<Recorder>();
  EXPECT_EQ(IndexOf("Obj.Awake"), -1);
  rt.Frames(1);
  EXPECT_EQ(IndexOf("Obj.Start"), -1);
  obj->SetActive(true);
  EXPECT_EQ(CountOf("Obj.Awake"), 1);
  EXPECT_EQ(CountOf("Obj.OnEnable"), 1);
  rt.Frames(1);
  EXPECT_EQ(CountOf("Obj.Update"), 1);
  // Switches off the component while its object stays active: OnDisable runs at once, and the next
  // two frames leave the Update count at 1.
  r->SetEnabled(false);
  EXPECT_EQ(CountOf("Obj.OnDisable"), 1);
  rt.Frames(2);
  EXPECT_EQ(CountOf("Obj.Update"), 1);
  r->SetEnabled(true);
  rt.Frames(1);
  EXPECT_EQ(CountOf("Obj.Update"), 2);
  // Enabling again resumes updates but does not repeat Start.
  EXPECT_EQ(CountOf("Obj.Start"), 1);
}

TEST_F(LifecycleTest, ObjectsCreatedDuringAFrameStartOnTheNextOne) {
  struct Spawner : Component {
    // Without this guard the second frame would create another Late, logging under the same name.
    bool spawned = false;
    void Update() override {
      if (spawned) return;
      spawned = true;
      GetScene()->CreateObject("Late")->AddComponent<Recorder>();
    }
  };
  rt.scene().CreateObject("S")->AddComponent<Spawner>();
  rt.Frames(1);  // Spawner starts and spawns during Update
  EXPECT_EQ(CountOf("Late.Awake"), 1);
  EXPECT_EQ(CountOf("Late.Start"), 0);
  EXPECT_EQ(CountOf("Late.Update"), 0);
  rt.Frames(1);
  EXPECT_EQ(CountOf("Late.Start"), 1);
  EXPECT_EQ(CountOf("Late.Update"), 1);
}

TEST_F(LifecycleTest, FixedStepsFollowTheClock) {
  rt.scene().CreateObject("F")->AddComponent<Recorder>();
  rt.Frames(60);  // one second of 1/60 s frames
  EXPECT_EQ(CountOf("F.FixedUpdate"), 50);
  EXPECT_EQ(CountOf("F.Update"), 60);
}

TEST_F(LifecycleTest, ComponentWithoutUpdateIsNotInTheUpdateList) {
  // The mask reflects the hooks a type overrides: Quiet overrides none, Recorder has Update and
  // FixedUpdate but no LateUpdate.
  EXPECT_EQ(TypeOf<Quiet>().callbacks, 0u);
  EXPECT_NE(TypeOf<Recorder>().callbacks & kCallbackUpdate, 0u);
  EXPECT_NE(TypeOf<Recorder>().callbacks & kCallbackFixedUpdate, 0u);
  EXPECT_EQ(TypeOf<Recorder>().callbacks & kCallbackLateUpdate, 0u);
}

TEST_F(LifecycleTest, ReparentingKeepsOrResetsWorldPose) {
  Scene& s = rt.scene();
  SceneObject* a = s.CreateObject("A");
  a->GetTransform().SetPosition({10, 0, 0});
  a->GetTransform().SetLocalScale({2, 2, 2});
  SceneObject* b = s.CreateObject("B");
  b->GetTransform().SetPosition({12, 4, 0});
  // Passing true keeps the world pose and recomputes the local one: ((12 - 10) / 2, (4 - 0) / 2)
  // gives local (1, 2).
  b->GetTransform().SetParent(&a->GetTransform(), true);
  EXPECT_NEAR(b->GetTransform().Position().x, 12, 1e-5);
  EXPECT_NEAR(b->GetTransform().Position().y, 4, 1e-5);
  EXPECT_NEAR(b->GetTransform().LocalPosition().x, 1, 1e-5);
  SceneObject* c = s.CreateObject("C");
  c->GetTransform().SetLocalPosition({1, 1, 0});
  // Passing false keeps the local pose (1, 1), so the world position becomes (10 + 1 * 2, 0 + 1 *
  // 2) = (12, 2).
  c->GetTransform().SetParent(&a->GetTransform(), false);
  EXPECT_NEAR(c->GetTransform().Position().x, 12, 1e-5);
  EXPECT_NEAR(c->GetTransform().Position().y, 2, 1e-5);
  // Moving the parent moves the children and flags them as changed.
  c->GetTransform().ClearChanged();
  a->GetTransform().Translate({0, 1, 0});
  EXPECT_TRUE(c->GetTransform().HasChanged());
  EXPECT_NEAR(c->GetTransform().Position().y, 3, 1e-5);
  EXPECT_EQ(s.Find("A/C"), c);
}

}  // namespace
}  // namespace cf
