#pragma once
// The shipped game scene played through its flows: the kit's callbacks come from its per-frame
// update as in the game, and a test waits for levels and seconds of play.
#include "game/core/CoreFixture.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/ui/UIManager.h"
#include "kit/Pluvio.h"

namespace cf::test {

class GameFlowFixture : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    _kit = Pluvio::AttachToRuntime(rt.runtime);
  }
  void TearDown() override {
    _kit.Reset();
    CoreFixture::TearDown();
  }
  // Until a new game scene (not `previous`) has started its level.
  void WaitForLevel(ObjectId previous) {
    ASSERT_TRUE(rt.runtime.RunUntil(
        [&] {
          GameManager* gm = GameManager::Instance();
          return gm && gm->Id() != previous && gm->GetSessionData();
        },
        4.0));
    rt.Frames(2);
  }
  void Seconds(double s) {
    rt.runtime.RunUntil([] { return false; }, s);
  }
  static GameManager& Gm() { return *GameManager::Instance(); }
  static UIManager& Ui() { return *Gm().GetUiManager(); }
  static bool Active(const Component* c) { return c && c->GetObject()->ActiveInHierarchy(); }
  static bool Active(const SceneObject* o) { return o && o->ActiveInHierarchy(); }
  template <class T>
  static bool Active(const Ref<T>& r) {
    return Active(r.Get());
  }

 private:
  Subscription _kit;
};

}  // namespace cf::test
