// Transforms as the systems that own poses use them: written many at a time without rebuilding
// matrices, with exactly the results of the plain path; and components found by their type.
#include <gtest/gtest.h>

#include "engine/scene/SceneObject.h"
#include "support/TestRuntime.h"

namespace cf::test {
namespace {

void ExpectSameBits(const Vec3& a, const Vec3& b) {
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.z, b.z);
}
void ExpectSameBits(const Quat& a, const Quat& b) {
  EXPECT_EQ(a.w, b.w);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.z, b.z);
}

// Physics writes every ball under one parent: the parent's inverse is taken once, and each child
// ends exactly where SetPoseFromSystem alone puts it, still unflagged as changed by the game.
TEST(TransformTest, PosesWrittenWithTheParentsInverseMatchThePlainWriteBitForBit) {
  TestRuntime rt;
  Scene& s = rt.scene();
  SceneObject* parent = s.CreateObject("Parent");
  parent->GetTransform().SetPosition(Vec3(3.25f, -7.5f, 0.4f));
  parent->GetTransform().SetEulerAngles(Vec3(0.0f, 0.0f, 33.0f));
  parent->GetTransform().SetLocalScale(Vec3(1.3f, 0.7f, 1.0f));
  SceneObject* plain = s.CreateObject("Plain", &parent->GetTransform());
  SceneObject* cached = s.CreateObject("Cached", &parent->GetTransform());
  SceneObject* root = s.CreateObject("Root");
  Transform::ParentInverse inverse;
  const Quat turn = glm::angleAxis(0.7f, Vec3(0.0f, 0.0f, 1.0f));
  for (int i = 0; i < 3; ++i) {
    const Vec3 p(1.0f + 0.37f * static_cast<float>(i), 2.0f - 0.11f * static_cast<float>(i), 0.25f);
    for (SceneObject* o : {plain, cached, root}) o->GetTransform().ClearChanged();
    plain->GetTransform().SetPoseFromSystem(p, turn);
    cached->GetTransform().SetPoseFromSystem(p, turn, inverse);
    root->GetTransform().SetPoseFromSystem(p, turn, inverse);
    ExpectSameBits(plain->GetTransform().LocalPosition(), cached->GetTransform().LocalPosition());
    ExpectSameBits(plain->GetTransform().LocalRotation(), cached->GetTransform().LocalRotation());
    ExpectSameBits(root->GetTransform().LocalPosition(), p);
    EXPECT_FALSE(cached->GetTransform().HasChanged());
    EXPECT_FALSE(root->GetTransform().HasChanged());
    // Out of date, the world rotation read without the matrix is the one the matrix gives.
    const Quat quick = cached->GetTransform().RotationOnly();
    ExpectSameBits(quick, cached->GetTransform().Rotation());
  }
  EXPECT_EQ(inverse.parent, &parent->GetTransform());
}

class Plain : public Component {};
class Derived final : public Plain {};
class Sealed final : public Component {};

// A final type is found by its registered type; a base type still finds what derives from it;
// a component being destroyed is found by neither.
TEST(ComponentLookupTest, FinalTypesAreFoundByTheirTypeAndBaseTypesFindWhatDerives) {
  TestRuntime rt;
  SceneObject* o = rt.scene().CreateObject("Object");
  auto* derived = o->AddComponent<Derived>();
  auto* sealed = o->AddComponent<Sealed>();
  EXPECT_EQ(o->GetComponent<Sealed>(), sealed);
  EXPECT_EQ(o->GetComponent<Derived>(), derived);
  EXPECT_EQ(o->GetComponent<Plain>(), derived);
  Destroy(sealed);
  EXPECT_EQ(o->GetComponent<Sealed>(), nullptr);
  std::vector<Derived*> all;
  o->GetComponents(all);
  EXPECT_EQ(all, std::vector<Derived*>{derived});
}

}  // namespace
}  // namespace cf::test
