// Localised texts: a key in the current language with its arguments, a key never set, values set
// without a refresh, the rich-text variant, the shipped tables and the system's language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/Locale.h"
#include "engine/platform/Resources.h"
#include "engine/render/Font.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "game/GameTypes.h"
#include "game/ui/LocalizedText.h"
#include "kit/Pluvio.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

// Builds labels in a test runtime and compares the string their Text component ends up holding,
// then checks the shipped string tables and the parsing of locale names. Make gives the label its
// key after the component is added, so the text appears only once a frame has run Start or the
// test refreshes the label itself. Pluvio's state is global, so it is reset before and after each
// test to keep a language chosen in one from reaching another.
class LocalizedTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGameTypes();
    Pluvio::Reset(PVStorage::Memory);
  }
  void TearDown() override { Pluvio::Reset(PVStorage::Memory); }
  template <class T = LocalizedText>
  T* Make(const std::string& key) {
    SceneObject* o = rt.scene().CreateObject("Label");
    o->AddComponent<RectTransform>();
    o->AddComponent<Text>();
    T* l = o->AddComponent<T>();
    l->key = key;
    return l;
  }
  static std::string Shown(const LocalizedText* l) { return l->GetComponent<Text>()->text; }
  test::TestRuntime rt;
};

TEST_F(LocalizedTextTest, KeysArgumentsAndTheMissingKey) {
  LocalizedText* level = Make("hud_level");
  LocalizedText* none = Make("");
  LocalizedText* unknown = Make("no_such_key");
  rt.Frames(1);  // Start shows the text
  EXPECT_EQ(Shown(level), "LEVEL ");
  EXPECT_EQ(Shown(none), "KEY IS MISSING");
  EXPECT_EQ(Shown(unknown), "no_such_key");

  level->SetVal1("12");
  EXPECT_EQ(Shown(level), "LEVEL ");  // stored only
  level->RefreshView();
  EXPECT_EQ(Shown(level), "LEVEL 12");
  level->SetText("raw <b>text</b>");
  EXPECT_EQ(Shown(level), "raw <b>text</b>");
  // The first argument is still 12 from SetVal1 and the second was never set, so its placeholder
  // becomes empty and the result is "12/".
  level->SetKeyAndRefresh("cup_progress");
  EXPECT_EQ(Shown(level), "12/");

  auto* rich = Make<LocalizedRichText>("cup_progress");
  // Switched off first, so the later check proves that the label turns rich text on itself.
  rich->GetComponent<Text>()->richText = false;
  rich->SetVal1("<b>3</b>");
  rich->SetVal2("10");
  rich->RefreshView();
  EXPECT_EQ(Shown(rich), "<b>3</b>/10");
  EXPECT_TRUE(rich->GetComponent<Text>()->richText);
  EXPECT_EQ(rich->GetComponent<Text>()->PlainText(), "3/10");

  Pluvio::SetLanguage("ru");
  level->SetKeyAndRefresh("hud_level");
  EXPECT_EQ(Shown(level), "УРОВЕНЬ 12");
}

// Every shipped language has every English key, the same arguments, and glyphs in the font.
TEST_F(LocalizedTextTest, EveryShippedLanguageHasEveryKeyAndItsGlyphs) {
  auto load = [](const std::string& lang) {
    std::string text, error;
    // Fatal assertions need a function returning void, so a failed read is only recorded here and
    // parsing still runs on whatever text holds.
    EXPECT_TRUE(Resources::ReadText("Kit/strings." + lang, ".json", text, error)) << error;
    return nlohmann::json::parse(text);
  };
  const nlohmann::json en = load("en");
  FontPtr font = Font::Default();
  ASSERT_NE(font, nullptr);
  // A private-use code point stands in for any character the font lacks; its glyph index is what
  // unsupported characters are compared with.
  const Glyph& missing = font->GetGlyph(0x10FFFD);
  for (const char* lang : {"ru"}) {
    const nlohmann::json other = load(lang);
    // Only English keys are walked, so an extra key in another language goes unreported.
    for (auto it = en.begin(); it != en.end(); ++it) {
      ASSERT_TRUE(other.contains(it.key())) << lang << " lacks " << it.key();
      const std::string a = it->get<std::string>(), b = other[it.key()].get<std::string>();
      for (const char* arg : {"{0}", "{1}"})
        EXPECT_EQ(a.find(arg) != std::string::npos, b.find(arg) != std::string::npos)
            << lang << " " << it.key();
      // The header has no step because NextCodepoint moves i past the bytes it decodes.
      for (std::size_t i = 0; i < b.size();) {
        const std::uint32_t cp = NextCodepoint(b, i);
        if (cp == ' ') continue;
        EXPECT_NE(font->GetGlyph(cp).glyphIndex, missing.glyphIndex)
            << lang << " " << it.key() << " U+" << std::hex << cp;
      }
    }
  }
}

TEST_F(LocalizedTextTest, SystemLanguagesAreReadFromTheLocaleNames) {
  struct Case {
    const char* value;
    std::vector<std::string> tags;
  };
  // Encoding and @ suffixes are dropped, and a colon separates entries: "de:en_GB" gives de, then
  // en-GB followed by its bare language en.
  for (const Case& c : {Case{"ru_RU.UTF-8", {"ru-RU", "ru"}}, Case{"C.UTF-8", {}}, Case{"POSIX", {}},
                        Case{"de:en_GB", {"de", "en-GB", "en"}}, Case{"pt_BR@euro", {"pt-BR", "pt"}},
                        Case{"", {}}, Case{"../x", {}}}) {
    std::vector<std::string> out;
    Locale::AddTags(c.value, out);
    EXPECT_EQ(out, c.tags) << c.value;
  }
}

}  // namespace
}  // namespace cf
