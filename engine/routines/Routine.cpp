#include "engine/routines/Routine.h"

#include <exception>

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

RoutineScheduler::~RoutineScheduler() {
  StopEverything();
}

RoutineHandle RoutineScheduler::Start(ObjectId owner, Routine routine) {
  if (!routine.Valid() || routine.Done()) return {};
  auto task = std::make_unique<RoutineTask>();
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
