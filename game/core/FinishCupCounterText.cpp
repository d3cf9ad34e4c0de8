/*
 * Shows cup numbers in two ways: a floating copy that animates and then destroys itself, and a
 * fixed label that polls the cup. Spawn looks for a live copy by name under the parent; if it
 * finds one it stops the running tweens and plays the short animation, otherwise it builds a fresh
 * copy and plays the full one. The rest pose and colour recorded on the copy serve later updates,
 * which can arrive in the middle of a tween. The label shares no state with the floating copy.
 */
#include "game/core/FinishCupCounterText.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/render/TextMesh.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/tween/RenderTweens.h"
#include "engine/tween/Tween.h"
#include "game/core/FinishCup.h"

namespace cf {

namespace {

// Rides on a shown copy: where it rests and its natural size and colour, for an update.
class ShownCounter final : public Component {
 public:
  Vec3 rest{0.0f}, scale{1.0f};
  Color color = Color::White();
};

// The copy's animation. A fresh copy runs the whole rise from nothing; an updated one punches,
// holds at its place up high and then leaves the same way.
void Animate(SceneObject& copy, TextMesh* text, Vec3 p, Vec3 k, Color c, bool fresh) {
  Transform& tr = copy.GetTransform();
  auto fade = [text](Color to, float duration) {
    return RenderTweens::TextColor(*text, to, duration).SetEase(Ease::Linear);
  };
  auto scale = [&tr](Vec3 to, float d) { return Tweens::Scale(tr, to, d).SetEase(Ease::Linear); };
  auto move = [&tr](Vec3 to, float d) { return Tweens::LocalMove(tr, to, d).SetEase(Ease::Linear); };

  // The end callback goes through this Ref, so a copy that is already gone by then is left alone.
  Ref<SceneObject> self(&copy);
  Sequence s = Tweens::NewSequence();
  if (fresh) {
    // With the template at local height 0, p is at 1, so the number passes 2 and 3.5 and leaves at
    // 6, in steps of 0.1, 0.5 and 0.3 s.
    s.Append(scale(k * 0.5f, 0.1f)).Join(move(p + Vec3(0.0f, 1.0f, 0.0f), 0.1f));
    if (text) s.Join(fade(c.WithAlpha(c.a - 0.5f), 0.1f));
    s.Append(scale(k, 0.5f)).Join(move(p + Vec3(0.0f, 2.5f, -1.0f), 0.5f));
    if (text) s.Join(fade(c, 0.2f));
  } else {
    // An update lasts 0.06 + 0.08 + 0.35 + 0.3 = 0.79 s, hold and exit included.
    s.Append(scale(k * 1.15f, 0.06f)).Join(move(p + Vec3(0.0f, 2.5f, -1.0f), 0.06f));
    if (text) s.Join(fade(c, 0.06f));
    s.Append(scale(k, 0.08f));
    s.AppendInterval(FinishCupCounterText::HoldSeconds);
  }
  s.Append(scale(Vec3(0.0f), 0.3f)).Join(move(p + Vec3(0.0f, 5.0f, 0.0f), 0.3f));
  if (text) s.Join(fade(c.WithAlpha(0.0f), 0.3f));
  s.AppendCallback([self] {
    if (SceneObject* o = self.Get()) Destroy(o);
  });
  // The pieces above are linear so that this one curve shapes the sequence as a whole.
  s.SetEase(Ease::OutCubic).SetLink(&copy);
  if (fresh) s.SetDelay(FinishCupCounterText::StartDelay);
}

// The copy still up under `parent`, if any.
SceneObject* LiveCopy(Transform* parent) {
  if (!parent) return nullptr;
  for (Transform* child : parent->Children()) {
    SceneObject* o = child->GetObject();
    // A copy already being destroyed can still be listed as a child and must not be reused.
    if (!o->IsDestroying() && o->Name() == FinishCupCounterText::LiveName) return o;
  }
  return nullptr;
}

}  // namespace

SceneObject* FinishCupCounterText::Spawn(const TemplateRef& textTemplate, Transform* parent, int value) {
  const Template* t = textTemplate.Get();
  if (!t) return nullptr;
  if (SceneObject* live = LiveCopy(parent))
    if (const ShownCounter* shown = live->GetComponent<ShownCounter>()) {
      // Its own tweens go, the text's colour tween with them (that one is linked to the text).
      TextMesh* text = live->GetComponentInChildren<TextMesh>(true);
      // Without this the old sequence would run on to its end callback and destroy the copy during
      // the new animation.
      Tweens::Kill(*live);
      if (text) {
        Tweens::Kill(*text);
        text->SetText(std::to_string(value));
      }
      // The stored values are used because the current scale and colour may be half way through a
      // tween; taking those would make the number smaller or fainter after an update.
      Animate(*live, text, shown->rest, shown->scale, shown->color, false);
      return live;
    }

  SceneObject* copy = parent ? Instantiate(*parent->GetObject()->GetScene(), *t, parent) : Instantiate(*t);
  if (!copy) return nullptr;
  copy->SetName(LiveName);
  Transform& tr = copy->GetTransform();
  // Pose and scale are read before the scale is set to zero below, since the animation needs the
  // natural size to grow back to.
  const Vec3 p = tr.LocalPosition() + Vec3(0.0f, 1.0f, 0.0f);
  const Vec3 k = tr.LocalScale();
  copy->SetActive(true);

  TextMesh* text = copy->GetComponentInChildren<TextMesh>(true);
  Color c = Color::White();
  if (text) {
    text->SetText(std::to_string(value));
    c = text->color;
    text->color = c.WithAlpha(0.0f);
  } else {
    Log::Error("FinishCupCounterText: template \"" + textTemplate.Path() + "\" has no TextMesh");
  }
  tr.SetLocalPosition(p);
  tr.SetLocalScale(Vec3(0.0f));
  ShownCounter* shown = copy->AddComponent<ShownCounter>();
  shown->rest = p;
  shown->scale = k;
  shown->color = c;
  Animate(*copy, text, p, k, c, true);
  return copy;
}

void FinishCupGoalText::Describe(Fields<FinishCupGoalText>& f) {
  f.Field("cup", &FinishCupGoalText::cup)
      .Field("text", &FinishCupGoalText::text)
      .Field("reachedText", &FinishCupGoalText::reachedText);
}

std::string FinishCupGoalText::TextFor(int ballsLeft, int goal, bool finished,
                                       const std::string& reachedText) {
  // Being finished wins over the goal check. A negative count is shown as 0, so (-2, 10, false)
  // gives "0".
  if (finished) return reachedText;
  if (goal <= 0) return "";
  return std::to_string(ballsLeft > 0 ? ballsLeft : 0);
}

void FinishCupGoalText::Start() {
  if (!cup) cup = GetComponentInParent<FinishCup>();
  if (!text) text = GetComponent<TextMesh>();
  if (!text) Log::Error("FinishCupGoalText on \"" + GetObject()->Name() + "\": no TextMesh to write on");
}

void FinishCupGoalText::LateUpdate() {
  FinishCup* c = cup.Get();
  TextMesh* t = text.Get();
  if (!c || !t) return;
  const int left = c->GetBallsLeftToWin(), goal = c->GetFinishBallsCount();
  const bool finished = c->GetState() == FinishCup::State::Finished;
  // The remembered numbers start at -1, so a cup still at 0 and 0 gets its first write, an empty
  // text.
  if (left == _shownLeft && goal == _shownGoal && finished == _shownFinished) return;
  _shownLeft = left;
  _shownGoal = goal;
  _shownFinished = finished;
  t->SetText(TextFor(left, goal, finished, reachedText));
}

}  // namespace cf
