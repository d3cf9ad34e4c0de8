#include "engine/routines/Routine.h"

#include <exception>
#include <new>
#include <utility>

#include "engine/core/Log.h"
#include "engine/routines/RoutineScheduler.h"
#include "engine/time/Time.h"

namespace cf {

co::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.parent && !(p.task && p.task->dead)) {
    if (p.task) p.task->leaf = p.parent;
    return p.parent;
  }
  return co::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine stopped by an exception: ") + e.what());
  } catch (...) {
    Log::Error("Routine stopped by an unknown exception");
  }
  if (task) task->dead = true;
}

co::coroutine_handle<> Routine::await_suspend(Handle caller) noexcept {
  promise_type& child = _h.promise();
  child.parent = caller;
  child.task = caller.promise().task;
  if (child.task) child.task->leaf = _h;
  return _h;
}

namespace detail {
void SetWait(Routine::Handle h, WaitState::Kind kind, double seconds, std::function<bool()> pred) {
  WaitState& w = h.promise().wait;
  Clock* c = Time::Current();
  w.kind = kind;
  w.predicate = std::move(pred);
  switch (kind) {
    case WaitState::Kind::Seconds:
      w.until = c->time + seconds;
      break;
    case WaitState::Kind::SecondsRealtime:
      w.until = c->unscaledTime + seconds;
      break;
    case WaitState::Kind::NextFrame:
      w.count = c->frameCount;
      break;
    case WaitState::Kind::NextFixedStep:
      w.count = c->fixedStepCount;
      break;
    default:
      break;
  }
}
}  // namespace detail

namespace {
constexpr std::size_t kSpareTasks = 256;

// Routine frames come from free lists by size class, so starting a routine after the first few
// of its size allocates nothing. A list belongs to its thread; a frame freed on another thread
// joins that thread's list. The lists have no destructor on purpose: a frame may still be freed
// while statics are torn down at exit, after thread-locals are gone.
constexpr std::size_t kFrameClass = 64, kFrameClasses = 32;  // up to 2 KB; larger frames use new
struct FrameBlock {
  FrameBlock* next;
};
struct FramePool {
  FrameBlock* free[kFrameClasses] = {};
};
FramePool& Frames() {
  thread_local FramePool pool;
  return pool;
}
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;  // AddressSanitizer sees every frame's use after free
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolFrames = false;
#else
constexpr bool kPoolFrames = true;
#endif
#else
constexpr bool kPoolFrames = true;
#endif

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t c = kPoolFrames ? (size + kFrameClass - 1) / kFrameClass : 0;
  if (c == 0 || c > kFrameClasses) return ::operator new(size);
  FrameBlock*& head = Frames().free[c - 1];
  if (!head) return ::operator new(c* kFrameClass);
  return std::exchange(head, head->next);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
  const std::size_t c = kPoolFrames ? (size + kFrameClass - 1) / kFrameClass : 0;
  if (!p) return;
  if (c == 0 || c > kFrameClasses) {
    ::operator delete(p);
    return;
  }
  FrameBlock*& head = Frames().free[c - 1];
  head = new (p) FrameBlock{head};
}

RoutineScheduler::~RoutineScheduler() {
  StopEverything();
}

RoutineHandle RoutineScheduler::Start(ObjectId owner, Routine routine) {
  if (!routine.Valid() || routine.Done()) return {};
  std::unique_ptr<RoutineTask> task;
  if (_spare.empty()) {
    task = std::make_unique<RoutineTask>();
  } else {
    task = std::move(_spare.back());
    _spare.pop_back();
  }
  task->id = ++_nextId;
  task->owner = owner;
  task->root = std::move(routine);
  task->leaf = task->root.GetHandle();
  task->root.GetHandle().promise().task = task.get();
  RoutineTask* t = task.get();
  _tasks.push_back(std::move(task));
  RoutineHandle handle{t->id};
  Resume(*t);
  Sweep();
  return handle;
}

void RoutineScheduler::Resume(RoutineTask& t) {
  if (t.dead || t.running) return;
  t.leaf.promise().wait = WaitState{};
  t.running = true;
  ++_ticking;
  t.leaf.resume();
  --_ticking;
  t.running = false;
  if (t.root.Done()) t.dead = true;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  for (auto& t : _tasks)
    if (t->id == handle.id) t->dead = true;
  Sweep();
}

void RoutineScheduler::StopAll(ObjectId owner) {
  for (auto& t : _tasks)
    if (t->owner == owner) t->dead = true;
  Sweep();
}

void RoutineScheduler::StopEverything() {
  for (auto& t : _tasks) t->dead = true;
  Sweep();
}

namespace {
// Whether a routine's wait is over in the frame phase or in the fixed-step phase.
bool IsDue(const WaitState& w, bool fixedStep, const Clock& c) {
  if (fixedStep) return w.kind == WaitState::Kind::NextFixedStep && c.fixedStepCount > w.count;
  switch (w.kind) {
    case WaitState::Kind::None:
      return true;
    case WaitState::Kind::NextFrame:
      return c.frameCount > w.count;
    case WaitState::Kind::Seconds:
      return c.time + 1e-9 >= w.until;
    case WaitState::Kind::SecondsRealtime:
      return c.unscaledTime + 1e-9 >= w.until;
    case WaitState::Kind::Until:
      return !w.predicate || w.predicate();
    case WaitState::Kind::NextFixedStep:
      return false;
  }
  return false;
}
}  // namespace

void RoutineScheduler::TickFrame() {
  Tick(false);
}
void RoutineScheduler::TickFixedStep() {
  Tick(true);
}

void RoutineScheduler::Tick(bool fixedStep) {
  const Clock& c = *Time::Current();
  // Only routines that exist now; ones started during the tick wait for the next one.
  const std::size_t n = _tasks.size();
  ++_ticking;
  for (std::size_t i = 0; i < n; ++i) {
    RoutineTask& t = *_tasks[i];
    if (t.dead) continue;
    if (!IsAlive(t.owner)) {
      t.dead = true;
      continue;
    }
    if (IsDue(t.leaf.promise().wait, fixedStep, c)) Resume(t);
  }
  --_ticking;
  Sweep();
}

void RoutineScheduler::Sweep() {
  if (_ticking > 0) return;
  // Destroying a routine frame can run destructors that stop other routines; loop until stable.
  for (;;) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < _tasks.size(); ++r) {
      if (_tasks[r]->dead && !_tasks[r]->running)
        _graveyard.push_back(std::move(_tasks[r]));
      else
        _tasks[w++] = std::move(_tasks[r]);
    }
    _tasks.resize(w);
    if (_graveyard.empty()) break;
    ++_ticking;
    for (std::unique_ptr<RoutineTask>& t : _graveyard) {
      t->root = Routine{};  // frees the frame (its destructors may stop other routines)
      if (_spare.size() < kSpareTasks) {
        *t = RoutineTask{};
        _spare.push_back(std::move(t));
      }
    }
    _graveyard.clear();
    --_ticking;
  }
}

std::size_t RoutineScheduler::Count() const {
  std::size_t n = 0;
  for (auto& t : _tasks) n += t->dead ? 0 : 1;
  return n;
}

}  // namespace cf
