#pragma once
// Registers every component type of the game (and the engine's) under its data name.
namespace cf {
void RegisterGameTypes();

void RegisterCoreTypes();
void RegisterBallsTypes();
void RegisterDrawingTypes();
void RegisterLassoTypes();
void RegisterMechanicsTypes();
void RegisterFeedbackTypes();
void RegisterServicesTypes();
void RegisterMetaTypes();
void RegisterGameUiTypes();
void RegisterTutorialTypes();
}  // namespace cf
