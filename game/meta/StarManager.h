#pragma once
// The live 0-3 star rating of a level; comes with the stars feature. Until then a level earns no
// stars.
#include "engine/scene/Component.h"

namespace cf {

class StarManager : public Component {
 public:
  void Init() {}
  int CurrentLevelStarCount() const { return _currentLevelStarCount; }

 private:
  int _currentLevelStarCount = 0;
};

}  // namespace cf
