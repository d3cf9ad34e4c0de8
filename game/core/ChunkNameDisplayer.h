#pragma once
// Debug panel line: the name of the current chunk's object, kept current as the run moves on.
#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class Text;
class SessionData;

class ChunkNameDisplayer : public Component {
 public:
  static void Describe(Fields<ChunkNameDisplayer>& f);

  void Init(SessionData& session);
  void RefreshChunkName();

  Ref<Text> levelName;

 private:
  Ref<SessionData> _sessionData;
  Subscription _chunkChanged;
};

}  // namespace cf
