#pragma once
// The names the drawing code looks things up by: physics layers, tags, material properties and the
// log lines it writes. Data files use the same texts, so they live here once.
namespace cf::drawing {

inline constexpr const char* kAnchorLayer = "Anchor";
inline constexpr const char* kBorderLayer = "Border";
inline constexpr const char* kNotDrawingLayer = "NotDrawingMask";
inline constexpr const char* kAllowDrawingLayer = "AllowDrawingLayer";
inline constexpr const char* kDefaultLayer = "Default";

inline constexpr const char* kInteractiveButtonTag = "InteractiveButton";

inline constexpr const char* kLightColor = "_LightColor";
inline constexpr const char* kShadowColor = "_ShadowColor";

inline constexpr const char* kBorderAlreadyInitialized = "Border object has already been initialized";

}  // namespace cf::drawing
