/*
 * Checks how signals and requests cross between the kit and the game: purchase notices and pause
 * changes coming in, and the support page going out. The fixture starts the kit, and kit frames
 * have to be run before a simulated notice is delivered.
 */
#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "game/services/ServicesFixture.h"
#include "game/ui/SupportButton.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

using test::ServicesTest;

// The kit's notice reaches whoever listens at that moment, once per notice, from the kit's Update.
TEST_F(ServicesTest, TheKitsNonConfirmedNoticeIsRaisedToTheSubscribersOfTheMoment) {
  EXPECT_TRUE(PluvioApp::IsStarted());
  int heard = 0;
  Pluvio::SimulateNonConfirmedPurchase("vimbly.noads");  // nobody listens yet: nothing breaks
  KitFrames(1);
  {
    Subscription s = PluvioApp::OnNonConfirmedPurchaseReceived().Subscribe([&] { ++heard; });
    Pluvio::SimulateNonConfirmedPurchase("vimbly.noads");
    // Simulating a notice only queues it; the handler runs during the frames below.
    EXPECT_EQ(heard, 0);
    KitFrames(3);
    EXPECT_EQ(heard, 1);
  }
  // The subscription ended with its scope, so this notice must leave the count at 1.
  Pluvio::SimulateNonConfirmedPurchase("vimbly.noads");
  KitFrames(3);
  EXPECT_EQ(heard, 1);
}

// Four calls hold two changes, so subscribers hear true and then false.
TEST_F(ServicesTest, PauseAndResumeAreForwardedOncePerChange) {
  std::vector<bool> seen;
  Subscription s = PluvioApp::OnApplicationPause().Subscribe([&](bool p) { seen.push_back(p); });
  Screen::SetApplicationPaused(true);
  Screen::SetApplicationPaused(true);
  Screen::SetApplicationPaused(false);
  Screen::SetApplicationPaused(false);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(ServicesTest, TheSupportButtonOpensTheKitsSupportPageWithItsExtraEncoded) {
  auto config = test::ServicesKitConfig();
  config["supportUrl"] = "https://support.test/help";
  // The kit is started again because the support address comes from its configuration.
  StartKit(config);
  test::TestRuntime rt;
  SceneObject* o = rt.scene().CreateObject("Support");
  Button* button = o->AddComponent<Button>();
  SupportButton* support = o->AddComponent<SupportButton>();
  support->extra = "settings & more";
  button->onClick.Raise();
  ASSERT_EQ(Pluvio::OpenedUrls().size(), 1u);
  // The space becomes %20 and the ampersand %26; left bare, the ampersand would end the extra
  // parameter early.
  EXPECT_EQ(Pluvio::OpenedUrls()[0], "https://support.test/help?extra=settings%20%26%20more");
}

}  // namespace
}  // namespace cf
