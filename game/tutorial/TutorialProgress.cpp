/*
 * Keeps a stored learnt flag per lesson key and sets it when a level that showed the lesson is
 * won; an empty key is never learnt or stored.
 */
#include "game/tutorial/TutorialProgress.h"

#include "game/core/Prefs.h"
#include "game/ui/LevelEnd.h"

namespace cf {

bool TutorialProgress::IsLearnt(const std::string& tutorialKey) {
  if (tutorialKey.empty()) return false;
  return PrefsBoolValue(KeyFor(tutorialKey), false).GetValue();
}

void TutorialProgress::SetLearnt(const std::string& tutorialKey) {
  if (tutorialKey.empty()) return;
  PrefsBoolValue(KeyFor(tutorialKey), false).SetValue(true);
}

void LessonOnWin::Shown(const std::string& tutorialKey) {
  // While subscribed, further calls change nothing, so the first key shown is the one recorded.
  if (tutorialKey.empty() || _ended.Connected()) return;
  _ended = LevelEnd::Ended().Subscribe([tutorialKey](LevelEnd::Outcome outcome) {
    if (outcome == LevelEnd::Outcome::Win) TutorialProgress::SetLearnt(tutorialKey);
  });
}

}  // namespace cf
