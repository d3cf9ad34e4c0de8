#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

using K = PointerEvent::Kind;

// A panel with two overlapping buttons (B drawn over A), a label that lets the pointer through,
// and a world surface that records what reaches it.
class EventRoutingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene& s = rt.scene();
    canvas = test::MakeCanvas(s, {1080, 1920});
    RectTransform* bg = test::MakeRect(s, canvas, "Background", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    bg->GetObject()->AddComponent<Image>()->raycastTarget = false;
    RectTransform* panelRt =
        test::MakeRect(s, canvas, "Panel", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {600, 600});
    panel = panelRt->GetObject();
    panel->AddComponent<Image>();
    a = MakeButton(panel, "A", {50, 50}, {300, 200});
    b = MakeButton(panel, "B", {250, 150}, {300, 200});  // overlaps A's right part
    RectTransform* label =
        test::MakeRect(s, b->GetObject(), "Label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    label->GetObject()->AddComponent<Text>()->text = "B";
    es = &EventSystem::Of(s);
    subscriptions.push_back(es->World().PointerDown.Subscribe(
        [this](const PointerEventData& e) { world.push_back("down " + Where(e)); }));
    subscriptions.push_back(es->World().Drag.Subscribe(
        [this](const PointerEventData& e) { world.push_back("drag " + Where(e)); }));
    subscriptions.push_back(es->World().PointerUp.Subscribe(
        [this](const PointerEventData& e) { world.push_back("up " + Where(e)); }));
    subscriptions.push_back(es->World().Click.Subscribe(
        [this](const PointerEventData& e) { world.push_back("click " + Where(e)); }));
  }
  Button* MakeButton(SceneObject* parent, const char* name, Vec2 pos, Vec2 size) {
    RectTransform* r = test::MakeRect(rt.scene(), parent, name, {0, 0}, {0, 0}, {0, 0}, pos, size);
    r->GetObject()->AddComponent<Image>();
    auto* btn = r->GetObject()->AddComponent<Button>();
    subscriptions.push_back(btn->onClick.Subscribe([this, name] { clicks.push_back(name); }));
    return btn;
  }
  static std::string Where(const PointerEventData& e) {
    return std::to_string(int(e.position.x)) + "," + std::to_string(int(e.position.y));
  }
  void Send(K k, float x, float y) { es->Process(test::Ev(k, x, y)); }

  test::TestRuntime rt;
  SceneObject *canvas, *panel;
  Button *a, *b;
  EventSystem* es;
  std::vector<std::string> clicks, world;
  std::vector<Subscription> subscriptions;
};

TEST_F(EventRoutingTest, ClickGoesToTheTopButtonAndEmptySpaceToTheWorld) {
  test::Tap(*es, {400, 300});  // where B covers A (on B's label)
  EXPECT_EQ(clicks, std::vector<std::string>{"B"});
  test::Tap(*es, {200, 200});  // A alone
  EXPECT_EQ(clicks, (std::vector<std::string>{"B", "A"}));
  EXPECT_TRUE(world.empty());

  test::Tap(*es, {900, 1500});  // no raycast target: the world surface
  EXPECT_EQ(world, (std::vector<std::string>{"down 900,1500", "up 900,1500", "click 900,1500"}));
  EXPECT_EQ(clicks.size(), 2u);

  world.clear();
  test::Tap(*es, {650, 650});  // the panel's image has no handler, yet it takes the pointer
  EXPECT_TRUE(world.empty());
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(EventRoutingTest, AGestureStaysWithWhoeverTookItsDown) {
  // From the world across a button: the world keeps the whole stroke, the button hears nothing.
  Send(K::Down, 900, 900);
  Send(K::Drag, 700, 500);
  Send(K::Drag, 400, 300);
  EXPECT_FALSE(b->IsPressed());
  Send(K::Up, 400, 300);
  EXPECT_EQ(world, (std::vector<std::string>{"down 900,900", "drag 700,500", "drag 400,300", "up 400,300"}));
  EXPECT_TRUE(clicks.empty());

  // From a button out and back: pressed only while over it; released elsewhere, no click.
  world.clear();
  Send(K::Down, 200, 200);
  EXPECT_TRUE(a->IsPressed());
  EXPECT_EQ(a->CurrentTint(), a->pressedColor);
  Send(K::Drag, 900, 1500);
  EXPECT_FALSE(a->IsPressed());
  Send(K::Drag, 210, 200);
  EXPECT_TRUE(a->IsPressed());
  Send(K::Drag, 900, 1500);
  Send(K::Up, 900, 1500);
  EXPECT_TRUE(clicks.empty());
  EXPECT_TRUE(world.empty());
  EXPECT_FALSE(a->IsPressed());

  // A second down without an up first ends the open gesture.
  Send(K::Down, 200, 200);
  Send(K::Down, 900, 1500);
  Send(K::Up, 900, 1500);
  EXPECT_EQ(clicks, std::vector<std::string>{"A"});
  EXPECT_EQ(world.size(), 3u);
}

TEST_F(EventRoutingTest, CanvasGroupsActivationAndInteractivity) {
  auto* group = panel->AddComponent<CanvasGroup>();
  group->interactable = false;
  test::Tap(*es, {200, 200});
  EXPECT_TRUE(clicks.empty());  // not interactable, but still in the way of the world
  EXPECT_TRUE(world.empty());
  EXPECT_EQ(a->CurrentTint(), a->disabledColor);

  group->interactable = true;
  group->blocksRaycasts = false;
  test::Tap(*es, {200, 200});
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(world.size(), 3u);  // the panel lets the pointer through to the world

  group->blocksRaycasts = true;
  b->GetObject()->SetActive(false);
  test::Tap(*es, {400, 300});
  EXPECT_EQ(clicks, std::vector<std::string>{"A"});  // B is gone; A is under the pointer there

  a->interactable = false;
  a->Click();
  EXPECT_EQ(clicks.size(), 1u);

  // A second canvas with a higher sorting order is on top of the first.
  SceneObject* over = test::MakeCanvas(rt.scene(), {1080, 1920}, 0.0f, "Popup");
  over->GetComponent<Canvas>()->sortingOrder = 10;
  RectTransform* blocker =
      test::MakeRect(rt.scene(), over, "Blocker", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* close = blocker->GetObject()->AddComponent<Button>();
  blocker->GetObject()->AddComponent<Image>()->color = Color::Clear();
  int closed = 0;
  Subscription clickSub = close->onClick.Subscribe([&] { ++closed; });
  a->interactable = true;
  test::Tap(*es, {200, 200});
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(EventRoutingTest, ScrollViewDragTakesOverFromAButtonInIt) {
  Scene& s = rt.scene();
  RectTransform* viewRt = test::MakeRect(s, canvas, "Scroll", {0, 0}, {0, 0}, {0, 0}, {0, 1000}, {400, 500});
  SceneObject* view = viewRt->GetObject();
  view->AddComponent<Image>();
  view->AddComponent<RectMask>();
  auto* scroll = view->AddComponent<ScrollView>();
  RectTransform* content = test::MakeRect(s, view, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
  auto* list = content->GetObject()->AddComponent<VerticalLayoutGroup>();
  list->childControlWidth = true;
  list->childForceExpandWidth = true;
  list->fitContent = true;
  scroll->content = content;
  std::vector<Button*> rows;
  for (int i = 0; i < 10; ++i) {
    RectTransform* r =
        test::MakeRect(s, content->GetObject(), "Row", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {400, 100});
    r->GetObject()->AddComponent<Image>();
    auto* btn = r->GetObject()->AddComponent<Button>();
    subscriptions.push_back(
        btn->onClick.Subscribe([this, i] { clicks.push_back("row" + std::to_string(i)); }));
    rows.push_back(btn);
  }
  es->UpdateLayouts(true);
  EXPECT_NEAR(content->Size().y, 1000, 1e-3f);
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1.0f);

  // Rows below the viewport are clipped away from the pointer.
  test::Tap(*es, {200, 900});
  EXPECT_TRUE(clicks.empty());
  test::Tap(*es, {200, 1450});
  EXPECT_EQ(clicks, std::vector<std::string>{"row0"});

  // Dragging scrolls by the distance moved once the drag began (past the 10-pixel threshold);
  // the row under the finger gets no click.
  clicks.clear();
  Send(K::Down, 200, 1250);
  Send(K::Drag, 200, 1260);
  Send(K::Drag, 200, 1450);
  EXPECT_FALSE(rows[2]->IsPressed());
  Send(K::Up, 200, 1450);
  EXPECT_TRUE(clicks.empty());
  EXPECT_NEAR(content->anchoredPosition.y, 190, 1e-3f);
  EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1.0f - 190.0f / 500.0f, 1e-4f);

  // It never scrolls past either end, and it can show a given row.
  Send(K::Down, 200, 1100);
  Send(K::Drag, 200, 1120);
  Send(K::Drag, 200, 1900);
  Send(K::Up, 200, 1900);
  EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.0f, 1e-4f);
  scroll->ScrollToChild(*rows[1]->GetComponent<RectTransform>());
  EXPECT_NEAR(content->anchoredPosition.y, 0, 1e-3f);  // row 1 cannot be centred: the top is the limit
  scroll->ScrollToChild(*rows[5]->GetComponent<RectTransform>());
  EXPECT_NEAR(content->anchoredPosition.y, 300, 1e-3f);  // row 5's centre (550 down) at the view's centre
  scroll->SetVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(content->anchoredPosition.y, 250, 1e-3f);
}

TEST_F(EventRoutingTest, SlidersTogglesAndNumberFields) {
  Scene& s = rt.scene();
  RectTransform* sr = test::MakeRect(s, canvas, "Slider", {0, 0}, {0, 0}, {0, 0}, {0, 1500}, {500, 50});
  sr->GetObject()->AddComponent<Image>();
  RectTransform* fill =
      test::MakeRect(s, sr->GetObject(), "Fill", {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* slider = sr->GetObject()->AddComponent<Slider>();
  slider->minValue = 1;
  slider->maxValue = 11;
  slider->wholeNumbers = true;
  slider->fillRect = fill;
  std::vector<float> values;
  Subscription sliderSub = slider->onValueChanged.Subscribe([&](float v) { values.push_back(v); });
  slider->SetValueWithoutNotify(4.4f);
  EXPECT_FLOAT_EQ(slider->Value(), 4.0f);
  EXPECT_TRUE(values.empty());
  EXPECT_NEAR(fill->anchorMax.x, 0.3f, 1e-5f);
  Send(K::Down, 250, 1525);  // the middle
  Send(K::Drag, 262, 1525);
  Send(K::Drag, 600, 1525);  // beyond the end
  Send(K::Up, 600, 1525);
  EXPECT_EQ(values, (std::vector<float>{6.0f, 11.0f}));
  slider->SetValue(99);
  EXPECT_EQ(values.size(), 2u);  // already at the top: no change, no notice

  RectTransform* tr = test::MakeRect(s, canvas, "Toggle", {0, 0}, {0, 0}, {0, 0}, {800, 1500}, {100, 100});
  tr->GetObject()->AddComponent<Image>();
  RectTransform* check =
      test::MakeRect(s, tr->GetObject(), "Check", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* mark = check->GetObject()->AddComponent<Image>();
  auto* toggle = tr->GetObject()->AddComponent<Toggle>();
  toggle->graphic = mark;
  toggle->SetIsOnWithoutNotify(false);
  std::vector<bool> states;
  Subscription toggleSub = toggle->onValueChanged.Subscribe([&](bool on) { states.push_back(on); });
  test::Tap(*es, {850, 1550});
  EXPECT_TRUE(toggle->isOn);
  EXPECT_TRUE(check->GetObject()->ActiveSelf());
  test::Tap(*es, {850, 1550});  // the check mark itself: the toggle above it takes the click
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
  EXPECT_FALSE(check->GetObject()->ActiveSelf());

  RectTransform* fr = test::MakeRect(s, canvas, "Level", {0, 0}, {0, 0}, {0, 0}, {800, 1200}, {200, 80});
  fr->GetObject()->AddComponent<Image>();
  RectTransform* lr =
      test::MakeRect(s, fr->GetObject(), "Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* text = lr->GetObject()->AddComponent<Text>();
  auto* field = fr->GetObject()->AddComponent<InputField>();
  field->textComponent = text;
  std::vector<std::string> ended;
  Subscription endEditSub = field->onEndEdit.Subscribe([&](const std::string& t) { ended.push_back(t); });
  es->SendText("12");  // not focused yet: ignored
  EXPECT_EQ(field->GetText(), "");
  test::Tap(*es, {850, 1230});
  EXPECT_TRUE(field->IsFocused());
  es->SendText("-1a2.5");
  EXPECT_EQ(field->GetText(), "-125");
  es->SendKey(EventSystem::Key::Backspace);
  EXPECT_EQ(text->text, "-12");
  test::Tap(*es, {900, 1700});  // elsewhere
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ended, std::vector<std::string>{"-12"});
  field->characterLimit = 2;
  field->SetText("12345");
  EXPECT_EQ(field->GetText(), "12");
}

}  // namespace
}  // namespace cf
