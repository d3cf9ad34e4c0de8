/*
 * Registers the tutorial components under the names by which object templates refer to them, so a
 * name changed here must change in the data too.
 */
#include "engine/templates/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/tutorial/PointerHands.h"
#include "game/tutorial/Tutor.h"
#include "game/tutorial/TutorDanger.h"
#include "game/tutorial/TutorRotator.h"

namespace cf {
void RegisterTutorialTypes() {
  RegisterComponent<Tutor>("Tutor");
  RegisterComponent<TutorDanger>("TutorDanger");
  RegisterComponent<TutorRotator>("TutorRotator");
  RegisterComponent<DrawHand>("DrawHand");
  RegisterComponent<VideoHandDraw>("VideoHandDraw");
}
}  // namespace cf
