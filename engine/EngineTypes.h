#pragma once
// Registers every component type of the engine under its data name. Each module has one
// function; call RegisterEngineTypes() once at start-up, before any data is loaded.
namespace cf {
void RegisterEngineTypes();

void RegisterSceneTypes();
void RegisterPhysicsTypes();
void RegisterRenderTypes();
void RegisterAudioTypes();
void RegisterUiTypes();
void RegisterAnimationTypes();
void RegisterVideoTypes();
}  // namespace cf
