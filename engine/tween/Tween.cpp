// The handles: a Tween or Sequence names its node by manager serial, index and generation, so a
// handle to a finished or killed tween does nothing. Settings, callbacks, pause, kill, complete,
// and the timeline of sequences.
#include "engine/tween/Tween.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenNode.h"

namespace cf {

using namespace tweening;

// ---- handles ----

bool Tween::IsActive() const {
  TweenManager* m = TweenManager::FromSerial(_manager);
  if (!m) return false;
  TweenManager::Node* n = m->Find(*this);
  // Find can return a node that is already killed or skipped, so finding one is not enough to call
  // it active.
  return n && !n->killed && !n->skipped;
}

bool Tween::IsPlaying() const {
  TweenManager* m = TweenManager::FromSerial(_manager);
  TweenManager::Node* n = m ? m->Find(*this) : nullptr;
  return n && !n->killed && !n->skipped && !n->paused && n->started;
}

float Tween::Duration(bool includeLoops) const {
  TweenManager* m = TweenManager::FromSerial(_manager);
  TweenManager::Node* n = m ? m->Find(*this) : nullptr;
  if (!n) return 0.0f;
  if (!includeLoops) return static_cast<float>(n->Single());
  // -1 stands for endless; a handle without a node gives 0. Three loops of 0.5 s give 1.5.
  if (n->loops < 0) return -1.0f;
  return static_cast<float>(n->Single() * n->loops);
}

float Tween::Elapsed() const {
  TweenManager* m = TweenManager::FromSerial(_manager);
  TweenManager::Node* n = m ? m->Find(*this) : nullptr;
  return n ? static_cast<float>(n->position) : 0.0f;
}

int Tween::CompletedLoops() const {
  TweenManager* m = TweenManager::FromSerial(_manager);
  TweenManager::Node* n = m ? m->Find(*this) : nullptr;
  return n ? n->completedLoops : 0;
}

// Declares `m_` and `n` for the rest of the method, or returns the given value when the node is
// gone or killed. Void methods pass no argument, which leaves a bare return. The macro brings its
// own semicolon.
#define CF_TWEEN_NODE_OR_RETURN(...)                      \
  TweenManager* m_ = TweenManager::FromSerial(_manager);  \
  TweenManager::Node* n = m_ ? m_->Find(*this) : nullptr; \
  if (!n || n->killed) return __VA_ARGS__;

Tween& Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  n->ease = ease;
  n->easeParam = overshootOrAmplitude;
  n->easePeriod = period;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  if (n->parent >= 0) {
    Log::Error("Set a tween's delay before adding it to a sequence");
    return *this;
  }
  n->delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  if (n->parent >= 0 || n->started) {
    Log::Error("Set a tween's loops before it plays and before adding it to a sequence");
    return *this;
  }
  // Any negative count means forever and 0 is raised to 1, so SetLoops(-5) never ends and
  // SetLoops(0) plays once.
  n->loops = loops < 0 ? -1 : std::max(1, loops);
  n->loopType = type;
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  n->relative = relative;
  return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  n->unscaled = unscaled;
  return *this;
}

// Keeps the owner's id, not the pointer. Null clears an earlier link.
Tween& Tween::SetLink(const Object* owner) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  n->link = owner ? owner->Id() : ObjectId{};
  return *this;
}

// Each callback setter replaces the function set before it; callbacks do not add up.
Tween& Tween::OnStart(std::function<void()> fn) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  n->onStart = std::move(fn);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  n->onUpdate = std::move(fn);
  return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> fn) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  n->onStepComplete = std::move(fn);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  n->onComplete = std::move(fn);
  return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  n->onKill = std::move(fn);
  return *this;
}

void Tween::Pause() {
  CF_TWEEN_NODE_OR_RETURN()
  n->paused = true;
}
void Tween::Play() {
  CF_TWEEN_NODE_OR_RETURN()
  n->paused = false;
}
void Tween::Kill(bool complete) {
  CF_TWEEN_NODE_OR_RETURN()
  m_->KillNode(*n, complete);
  // Sweep is held back while the manager is ticking, as when a callback kills a tween during the
  // advance. Complete follows the same rule.
  if (!m_->_ticking) m_->Sweep();
}
void Tween::Complete() {
  CF_TWEEN_NODE_OR_RETURN()
  m_->CompleteNode(*n);
  if (!m_->_ticking) m_->Sweep();
}

// ---- sequences ----

Sequence& Sequence::Append(Tween t) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  m_->AddToSequence(*n, t, n->seqDuration, true);
  return *this;
}
Sequence& Sequence::Join(Tween t) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  m_->AddToSequence(*n, t, n->lastStart, false);
  return *this;
}
Sequence& Sequence::Insert(float atSeconds, Tween t) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  m_->AddToSequence(*n, t, std::max(0.0f, atSeconds), false);
  return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  if (n->started) {
    Log::Error("A sequence cannot change once it has started playing");
    return *this;
  }
  // Only the end moves and no item is added. lastStart stays, so a Join after an interval still
  // starts with the tween before the gap.
  n->seqDuration += std::max(0.0f, seconds);
  return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  if (n->started) {
    Log::Error("A sequence cannot change once it has started playing");
    return *this;
  }
  const double s = std::max(0.0f, seconds);
  // Items, duration and lastStart must shift together. Items at 0 and 1 with a duration of 1.5
  // become 0.5, 1.5 and 2 after prepending 0.5; with lastStart left behind, a later Join would
  // start too early. An equal shift keeps the items in order, so `sorted` need not be cleared.
  for (auto& it : n->items) it.at += s;
  n->seqDuration += s;
  n->lastStart += s;
  return *this;
}
// The check for a sequence that has already started is left to InsertCallback.
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  return InsertCallback(static_cast<float>(n->seqDuration), std::move(fn));
}
Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  if (n->started) {
    Log::Error("A sequence cannot change once it has started playing");
    return *this;
  }
  TweenManager::Node::Item it;
  it.at = std::max(0.0f, atSeconds);
  it.callback = std::move(fn);
  // The running number records the order of insertion, which tells apart items placed at the same
  // time.
  it.order = n->nextOrder++;
  // A callback beyond the end lengthens the sequence: one at 3 s in a 2 s sequence makes it 3 s
  // long. lastStart is not touched, so Join still follows the last tween.
  n->seqDuration = std::max(n->seqDuration, it.at);
  n->items.push_back(std::move(it));
  // The item went to the back whatever its time, so the list can no longer be taken as ordered.
  n->sorted = false;
  return *this;
}

#undef CF_TWEEN_NODE_OR_RETURN

}  // namespace cf
