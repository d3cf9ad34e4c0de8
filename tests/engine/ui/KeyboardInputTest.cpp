// Typing on the keyboard of the real window reaches the focused text field: SDL's events go
// through the window's input source, the pointer input and the event system, as in the game.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <string>

#include "UiTestSupport.h"
#include "engine/platform/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "support/OffscreenWindow.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

void PushText(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void PushKey(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(KeyboardInputTest, TextTypedInTheWindowReachesTheFocusedFieldAndEnterEndsTheEdit) {
  test::TestRuntime rt;
  std::string error;
  std::unique_ptr<Window> window = test::OpenOffscreenWindow(108, 192, 0, &error);
  if (!window) GTEST_SKIP() << "no window here: " << error;
  test::AttachDrawingOnRequest(*window, rt.runtime);
  PointerInput input(&rt.runtime);
  input.SetSource(window->CreateInputSource());

  Scene& s = rt.scene();
  SceneObject* canvas = test::MakeCanvas(s, {1080, 1920});
  RectTransform* fr = test::MakeRect(s, canvas, "Level", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 100});
  fr->GetObject()->AddComponent<Image>();
  auto* text = test::MakeRect(s, fr->GetObject(), "Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})
                   ->GetObject()
                   ->AddComponent<Text>();
  auto* field = fr->GetObject()->AddComponent<InputField>();
  field->contentType = InputField::ContentType::Standard;
  field->textComponent = text;
  std::vector<std::string> ended;
  Subscription endEditSub = field->onEndEdit.Subscribe([&](const std::string& t) { ended.push_back(t); });
  rt.Frames(1);

  PushText("ignored");  // nothing focused yet
  rt.Frames(1);
  EXPECT_EQ(field->GetText(), "");

  field->Focus();
  PushText("12");
  PushText("\xC3\xA9");  // a composed "é" from an input method, as SDL sends it
  PushKey(SDLK_BACKSPACE);
  PushText("3");
  PushKey(SDLK_a);  // a plain key without text: nothing
  rt.Frames(1);
  EXPECT_EQ(field->GetText(), "123");
  EXPECT_EQ(text->text, "123");
  EXPECT_TRUE(field->IsFocused());

  PushKey(SDLK_RETURN);
  rt.Frames(1);
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ended, std::vector<std::string>{"123"});
  PushText("4");
  rt.Frames(1);
  EXPECT_EQ(field->GetText(), "123");
}

}  // namespace
}  // namespace cf
