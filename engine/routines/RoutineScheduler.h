#pragma once
// Runs the routines of one scene. Each routine belongs to a component (its owner); the routine
// is dropped, without running further, once the owner is destroyed or stopped.
#include <memory>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/ObjectId.h"

namespace cf {

struct RoutineTask {
  std::uint64_t id = 0;
  ObjectId owner;
  Routine root;
  Routine::Handle leaf;  // innermost running sub-routine
  bool dead = false;
  bool running = false;
};

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  ~RoutineScheduler();

  RoutineHandle Start(ObjectId owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(ObjectId owner);
  void StopEverything();

  // Resumes the routines whose frame waits are over (after Update).
  void TickFrame();
  // Resumes the routines waiting for the fixed step that just ran.
  void TickFixedStep();

  std::size_t Count() const;

 private:
  void Tick(bool fixedStep);
  void Resume(RoutineTask& t);
  void Sweep();
  std::vector<std::unique_ptr<RoutineTask>> _tasks;
  std::vector<std::unique_ptr<RoutineTask>> _graveyard;
  std::vector<std::unique_ptr<RoutineTask>> _spare;  // finished tasks kept for the next starts
  std::uint64_t _nextId = 0;
  int _ticking = 0;
};

}  // namespace cf
