/*
 * Checks how StageDisplayer shows a row of stages: which elements are visible, how far each is
 * filled and where the gift appears. The fixture builds a widget with five elements by hand; a
 * test sets the public fields and then runs frames, the first of which calls Start.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "game/GameTypes.h"
#include "game/core/StageDisplayer.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

class StageDisplayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGameTypes();
    widget = rt.scene().CreateObject("Stages")->AddComponent<StageDisplayer>();
    for (int i = 0; i < 5; ++i) {
      SceneObject* e = rt.scene().CreateObject("Element", &widget->GetTransform());
      auto* element = e->AddComponent<StageDisplayerElement>();
      element->elementFill = rt.scene().CreateObject("Fill", &e->GetTransform());
      element->gift = rt.scene().CreateObject("Gift", &e->GetTransform())->AddComponent<Image>();
      element->duration = 1.0f;
      elements.push_back(element);
      // The widget works from this list, so it is filled before the first frame runs.
      widget->_stageDisplayerElements.push_back(element);
    }
  }
  bool GiftShown(int i) const {
    return elements[static_cast<std::size_t>(i)]->gift->GetObject()->ActiveSelf();
  }

  test::TestRuntime rt;
  StageDisplayer* widget = nullptr;
  std::vector<StageDisplayerElement*> elements;
};

// Stage and gift numbers count from 1: stage 3 is elements[2] and gift 4 is elements[3].
TEST_F(StageDisplayerTest, PastStagesAreFullTheCurrentOneFillsAndTheGiftShows) {
  widget->debugElementsAmount = 4;
  widget->currentStage = 3;
  widget->giftShowingIndex = 4;
  rt.Frames(1);  // Start
  EXPECT_TRUE(elements[3]->GetObject()->ActiveSelf());
  EXPECT_FALSE(elements[4]->GetObject()->ActiveSelf());
  EXPECT_FLOAT_EQ(elements[0]->FillScale(), 1.0f);
  EXPECT_FLOAT_EQ(elements[1]->FillScale(), 1.0f);
  // The fill has only just begun; the further 65 frames outlast its duration of 1.
  EXPECT_LT(elements[2]->FillScale(), 0.2f);
  EXPECT_FLOAT_EQ(elements[3]->FillScale(), 0.0f);
  rt.Frames(65);
  EXPECT_FLOAT_EQ(elements[2]->FillScale(), 1.0f);  // over its duration
  EXPECT_FALSE(GiftShown(2));
  EXPECT_TRUE(GiftShown(3));
}

TEST_F(StageDisplayerTest, IndexesAreKeptWithinTheElementsShown) {
  widget->debugElementsAmount = 9;  // more than there are
  widget->currentStage = 7;
  widget->giftShowingIndex = 8;
  rt.Frames(1);
  // The amount is cut to the five elements present, and that limits stage 7 and gift 8 to 5 as
  // well.
  EXPECT_EQ(widget->debugElementsAmount, 5);
  EXPECT_EQ(widget->currentStage, 5);
  EXPECT_EQ(widget->giftShowingIndex, 5);
  widget->CheckMaxDebugValues(2);
  EXPECT_EQ(widget->currentStage, 2);
  EXPECT_EQ(widget->giftShowingIndex, 2);
  widget->SetElementsAmount(1);
  widget->Refresh();
  EXPECT_TRUE(elements[0]->GetObject()->ActiveSelf());
  EXPECT_FALSE(elements[1]->GetObject()->ActiveSelf());
  // With one element left, the gift index of 2 is limited again and the gift moves to the first
  // element.
  EXPECT_TRUE(GiftShown(0));
}

}  // namespace
}  // namespace cf
