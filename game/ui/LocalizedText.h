#pragma once
// Texts shown through the kit's localisation: the text of a key in the current language, with up
// to two arguments put in ("{0}", "{1}"). LocalizedText drives the plain text on its object (a UI
// Text, or a TextMesh in the world); LocalizedRichText drives a UI Text with rich text on.
//
// A text whose key was never set shows "KEY IS MISSING" (and says so in the log); a key the
// language tables do not have shows the key itself (the kit logs it once).
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class Text;
class TextMesh;

class LocalizedText : public Component {
 public:
  static constexpr const char* MissingKeyText = "KEY IS MISSING";

  // Designer fields: "key", and "text" (the text it drives; the one on this object when not set).
  std::string key;
  Ref<Text> _text;
  std::string _val1, _val2;

  static void Describe(Fields<LocalizedText>& f);

  void Awake() override { EnsureReady(); }
  void Start() override { RefreshView(); }

  // Store only: nothing changes on screen until the next refresh.
  void SetKey(std::string k) { key = std::move(k); }
  void SetVal1(std::string v) { _val1 = std::move(v); }
  void SetVal2(std::string v) { _val2 = std::move(v); }
  void SetKeyAndRefresh(std::string k);
  void RefreshView();
  // Shows `raw` as it is, with no lookup.
  void SetText(const std::string& raw);
  // Finds the text element if it was not set.
  void EnsureReady();

  // What RefreshView shows now.
  std::string Resolve() const;

 protected:
  virtual void Show(const std::string& text);
  Ref<TextMesh> _worldText;
};

class LocalizedRichText : public LocalizedText {
 public:
  static void Describe(Fields<LocalizedRichText>& f);

 protected:
  void Show(const std::string& text) override;
};

}  // namespace cf
