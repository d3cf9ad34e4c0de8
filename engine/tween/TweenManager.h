#pragma once
// The tweens of one scene: a pool of tween nodes, advanced once per frame from the runtime's
// AfterUpdate hook. Nodes are reused after a tween ends, so a running game creates no garbage per
// frame; a tween allocates only when it is made (its callbacks, a shake's offsets, a sequence's
// timeline). Game code uses the Tween handles and the Tweens factories, not this class.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/events/Event.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"

namespace cf {

class Runtime;

class TweenManager final : public SceneSystem {
 public:
  explicit TweenManager(Scene& scene);
  ~TweenManager() override;

  static TweenManager& Of(Scene& scene) { return scene.System<TweenManager>(); }

  // Advances every running tween. Called by the runtime hook; tests of a lone scene may call it.
  void Tick(double deltaTime, double unscaledDeltaTime, std::int64_t frame);

  int ActiveCount() const;
  std::size_t PoolSize() const { return _nodes.size(); }

  struct Node;

  // Used by the factories.
  Node& Create(int kind, ObjectId target);
  Tween HandleOf(const Node& n) const;
  Tween MakeFunction(std::function<Vec4()> get, std::function<void(const Vec4&)> set, const Vec4& end,
                     float duration);

 private:
  friend class Tween;
  friend class Sequence;
  friend class Tweens;

  static TweenManager* FromSerial(std::uint32_t serial);
  Node* Find(std::uint32_t index, std::uint32_t generation) const;
  Node* Find(const Tween& t) const;
  void Advance(Node& n, double step);
  bool GotoTime(Node& n, double to, bool endOfLoop = false);
  void ApplyLocal(Node& n, int loop, double local, double single);
  bool CaptureStart(Node& n, Object*& target);
  void SequenceGoto(Node& n, double p);
  void Finish(Node& n);
  void CompleteNode(Node& n);
  void KillNode(Node& n, bool complete);
  void KillQuiet(Node& n);
  int KillTarget(ObjectId id, bool complete);
  int KillEverything(bool complete);
  bool AddToSequence(Node& seq, Tween child, double at, bool advanceEnd);
  void Free(Node& n);
  void Sweep();

  Scene& _scene;
  Runtime* _runtime = nullptr;
  Subscription _hook;
  std::uint32_t _serial = 0;
  std::vector<std::unique_ptr<Node>> _nodes;
  std::vector<std::uint32_t> _free;
  std::vector<std::uint32_t> _active;  // top-level nodes (nested and dead ones drop out at sweep)
  std::int64_t _lastTickFrame = -1;
  bool _ticking = false;
};

}  // namespace cf
