#pragma once
// Which lessons the player has learnt. A hint may carry a lesson key (`tutorialKey`); once a level
// in which that hint was shown is won, the lesson is stored as learnt ("Tutor" + key + "Done" in
// the settings store) and hints with that key stay away in every later level, also where a chunk
// that teaches it comes back. A lost or restarted level shows its hints again. A hint without a
// key shows in every level it is placed in.
#include <string>

#include "engine/events/Event.h"

namespace cf {

class TutorialProgress {
 public:
  static std::string KeyFor(const std::string& tutorialKey) { return "Tutor" + tutorialKey + "Done"; }
  static bool IsLearnt(const std::string& tutorialKey);
  static void SetLearnt(const std::string& tutorialKey);
};

// Stores a shown hint's lesson as learnt when its level is won. One per hint; holds nothing for an
// empty key.
class LessonOnWin {
 public:
  void Shown(const std::string& tutorialKey);

 private:
  Subscription _ended;
};

}  // namespace cf
