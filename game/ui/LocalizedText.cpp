/*
 * Puts localised or raw text on whichever text element the object has. RefreshView and SetText
 * both look for the element first and then go through the virtual Show, which LocalizedRichText
 * extends to switch rich text on.
 */
#include "game/ui/LocalizedText.h"

#include "engine/core/Log.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Graphic.h"
#include "kit/Pluvio.h"

namespace cf {

void LocalizedText::Describe(Fields<LocalizedText>& f) {
  f.Field("key", &LocalizedText::key).Field("text", &LocalizedText::_text);
}

void LocalizedRichText::Describe(Fields<LocalizedRichText>& f) {
  f.Inherit<LocalizedText>();
}

void LocalizedText::EnsureReady() {
  if (!_text) _text = GetComponent<Text>();
  // The world text is only a fallback, looked up when there is no UI Text.
  if (!_text && !_worldText) _worldText = GetComponent<TextMesh>();
}

std::string LocalizedText::Resolve() const {
  if (key.empty()) return MissingKeyText;
  return Pluvio::getLocalizedString(key, _val1, _val2);
}

void LocalizedText::RefreshView() {
  EnsureReady();
  if (key.empty())
    Log::Error("You forgot to set localization key (the text on \"" + GetObject()->Name() + "\")");
  Show(Resolve());
}

void LocalizedText::SetKeyAndRefresh(std::string k) {
  key = std::move(k);
  RefreshView();
}

// The key is left as it was, so the next RefreshView, including the one in Start, replaces the raw
// text.
void LocalizedText::SetText(const std::string& raw) {
  EnsureReady();
  Show(raw);
}

void LocalizedText::Show(const std::string& text) {
  if (Text* t = _text.Get()) {
    t->SetText(text);
  } else if (TextMesh* m = _worldText.Get()) {
    m->SetText(text);
  } else {
    Log::Error("LocalizedText on \"" + GetObject()->Name() + "\": no text to show \"" + key + "\" on");
  }
}

void LocalizedRichText::Show(const std::string& text) {
  // Our UI text lays itself out again whenever its text changes, so the new text is drawn at once.
  if (Text* t = _text.Get()) t->richText = true;
  LocalizedText::Show(text);
}

}  // namespace cf
