#pragma once
// The heads-up count of lines left; opens the latch after the last line. Comes with the drawing
// feature; so far it keeps what it is started with.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

class SessionData;
class ChunkedLevel;

class CountLinesController : public Component {
 public:
  void Init(ChunkedLevel* level, SessionData& session);

 private:
  Ref<ChunkedLevel> _level;
  SessionData* _sessionData = nullptr;
};

}  // namespace cf
