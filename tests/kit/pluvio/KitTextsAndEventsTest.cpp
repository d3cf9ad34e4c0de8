/*
 * Checks the kit's text lookup and its event tracking through calls on Pluvio. The text tests run
 * on a temporary data root with small English and German files, so their expected strings follow
 * from the JSON written in SetUp; one further test reads the shipped texts instead. The event
 * tests make tracking calls, then compare the list held in memory with expected values and with
 * the lines of the log file. The resource root, the persistent path and the kit itself are global
 * state, so the order of setting them and starting the kit matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "KitTestSupport.h"
#include "engine/core/Log.h"
#include "engine/platform/PersistentData.h"
#include "engine/platform/Resources.h"
#include "engine/platform/TestTempDir.h"

namespace cf {
namespace {

using test::KitTest;

// A data root of its own with two languages.
class KitTextsTest : public KitTest {
 protected:
  // The files are written and the root switched before the base SetUp runs, so whatever the base
  // loads through the root comes from the temporary directory. The old root is saved first, for
  // TearDown.
  void SetUp() override {
    _oldRoot = Resources::Root();
    std::filesystem::create_directories(_dir.File("Kit"));
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the root points at it.
    std::ofstream(_dir.File("Kit/strings.en.json"))
        << R"({"level_label": "Level {0}", "cup_progress": "{0}/{1}", "five": "{4}{3}{2}{1}{0}",
              "only_en": "English only", "braces": "{x} {5} {0"})";
    // The delimiter "json" is needed because the text itself contains a closing parenthesis
    // followed by a quote, in "(de)", which would end a plain raw string there. The number 3 under
    // "broken" is deliberate: it gives a key whose value is not a string.
    std::ofstream(_dir.File("Kit/strings.de.json"))
        << R"json({"level_label": "Level {0} (de)", "broken": 3})json";
    Resources::SetRoot(_dir.Path());
    KitTest::SetUp();
  }
  // Undoes SetUp in reverse: the base is torn down while the root still names the temporary
  // directory, which is deleted only later, with the fixture's members.
  void TearDown() override {
    KitTest::TearDown();
    Resources::SetRoot(_oldRoot);
  }
  test::TempDir _dir;
  std::string _oldRoot;
};

TEST_F(KitTextsTest, ValuesArePutIn) {
  struct Case {
    const char* key;
    std::vector<std::string> values;
    const char* expected;
  };
  // "five" lists its placeholders backwards, so a mix-up of positions would show. In "braces"
  // nothing is replaced: {x} is not a number, {5} is past the last index, 4, and {0 has no closing
  // brace.
  const Case cases[] = {
      {"level_label", {"12"}, "Level 12"},     {"level_label", {}, "Level "},
      {"cup_progress", {"3", "7"}, "3/7"},     {"five", {"a", "b", "c", "d", "e"}, "edcba"},
      {"cup_progress", {"{1}", "x"}, "{1}/x"},  // a value is not read for placeholders again
      {"braces", {"v"}, "{x} {5} {0"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> v = c.values;
    // Pads the list with empty strings, so a case may name fewer than five values. "level_label"
    // with none passes five empty strings, and {0} vanishes to leave "Level ".
    v.resize(5);
    EXPECT_EQ(Pluvio::getLocalizedString(c.key, v[0], v[1], v[2], v[3], v[4]), c.expected) << c.key;
  }
}

TEST_F(KitTextsTest, MissingKeyGivesTheKeyAndOneWarning) {
  LogCapture log;
  EXPECT_EQ(Pluvio::getLocalizedString("no_such_key"), "no_such_key");
  EXPECT_EQ(Pluvio::getLocalizedString("no_such_key"), "no_such_key");
  // Two lookups of the same absent key must log one warning between them, so a text asked for
  // every frame cannot flood the log.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("no_such_key", LogLevel::Warning));
}

TEST_F(KitTextsTest, LanguagesFallBackToEnglish) {
  Pluvio::SetLanguage("de");
  EXPECT_EQ(Pluvio::Language(), "de");
  LogCapture log;
  EXPECT_EQ(Pluvio::getLocalizedString("level_label", "4"), "Level 4 (de)");
  EXPECT_EQ(Pluvio::getLocalizedString("only_en"), "English only");
  // The key exists in the German file but holds a number, so the lookup returns the key, as for a
  // missing one, and logs an error rather than a warning.
  EXPECT_EQ(Pluvio::getLocalizedString("broken"), "broken");
  EXPECT_TRUE(log.Contains("\"broken\" is not a text", LogLevel::Error));

  Pluvio::SetLanguage("fr");  // no file at all
  // "fr" stays the current language although it has no file; its lookups are answered from the
  // English texts.
  EXPECT_EQ(Pluvio::getLocalizedString("level_label", "4"), "Level 4");
  EXPECT_TRUE(log.Contains("no texts for language \"fr\"", LogLevel::Error));

  // A name that would lead out of the data folder is refused, and the language set before it,
  // "fr", stays in force.
  Pluvio::SetLanguage("../../etc/passwd");
  EXPECT_EQ(Pluvio::Language(), "fr");
}

TEST_F(KitTest, ShippedEnglishTextsCoverThePurchasePopups) {
  Pluvio::Reset(PVStorage::Memory);  // the shipped settings and texts
  LogCapture log;
  // A missing key comes back as itself, so a result that differs from the key proves that a text
  // exists.
  for (const char* key : {"messages_popup_label_connecting", "messages_popup_label_restoring_purchases",
                          "messages_popup_label_error", "some error occured"})
    EXPECT_NE(Pluvio::getLocalizedString(key), key);
  EXPECT_EQ(Pluvio::getLocalizedString("level_label", "7"), "Level 7");
  EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0);
}

// One run's analytics, as the game reports them, read back from memory and from the file.
TEST_F(KitTest, EventsLogHoldsOneLinePerTrackingCall) {
  test::TempDir dir;
  // The path must be set before Start, since the kit started with PersistentFolder keeps its event
  // log there.
  PersistentData::SetPath(dir.Path());
  Start(test::BaseKitConfig(), PVStorage::PersistentFolder);
  Pluvio::trackApplicationLoaded();
  Pluvio::trackLevelStarted(3);
  Pluvio::trackChunkStarted("3_1", 1);
  Pluvio::trackChunkCompleted();
  // Moves the clock on by one second: the chunk completed before it is expected at time 0.0 and
  // the chunk started after it at 1.0.
  Frames(60);
  Pluvio::trackChunkStarted("3_2", 2);
  Pluvio::trackChunkFailed();
  Pluvio::trackLevelFailed(3, 0);
  Pluvio::trackLevelCompleted(3, 0);
  Pluvio::trackSoftIncome(5, 10, "level_win");
  Pluvio::trackSoftOutcome(0, 15, "skin");
  Pluvio::trackRewardedOffer("ad_rewarded_get_cup", "", PVEventLimit::Enabled);
  Pluvio::trackEvent("pauth_started");
  Pluvio::trackEvent("purchase_no_ads", "win_panel");
  Pluvio::trackEvent("pv_interstitial_popup_skip", "new_place", "old_place");
  Pluvio::trackEvent("pauth_failed", -7, "error", "unknown");
  Pluvio::trackEvent("c_iap_restore_error", 2, 1, 0, "network");

  const auto& events = Pluvio::TrackedEvents();
  // Eleven specific calls and five trackEvent calls make 16. This is an ASSERT because the checks
  // below index up to events[15].
  ASSERT_EQ(events.size(), 16u);
  const char* calls[] = {"trackApplicationLoaded", "trackLevelStarted",   "trackChunkStarted",
                         "trackChunkCompleted",    "trackChunkStarted",   "trackChunkFailed",
                         "trackLevelFailed",       "trackLevelCompleted", "trackSoftIncome",
                         "trackSoftOutcome",       "trackRewardedOffer",  "trackEvent"};
  for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(events[i]["call"], calls[i]) << i;
  // Sequence numbers start at 1, so events[0] carries 1 and events[15] carries 16.
  for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i]["seq"], static_cast<int>(i) + 1);
  EXPECT_EQ(events[1]["level"], 3);
  EXPECT_EQ(events[2]["name"], "3_1");
  EXPECT_EQ(events[2]["sequenceNumber"], 1);
  EXPECT_DOUBLE_EQ(events[3]["time"].get<double>(), 0.0);
  EXPECT_NEAR(events[4]["time"].get<double>(), 1.0, 1e-9);
  EXPECT_EQ(events[6]["score"], 0);
  EXPECT_EQ(events[8]["amount"], 5);
  EXPECT_EQ(events[8]["total"], 10);
  EXPECT_EQ(events[8]["place"], "level_win");
  EXPECT_EQ(events[10]["place"], "ad_rewarded_get_cup");
  EXPECT_EQ(events[10]["limit"], "Enabled");

  // Named events: the same five values every time, unlisted ones 0 or empty.
  struct Named {
    const char* name;
    std::int64_t p1, p2, p3;
    const char *e1, *e2;
  };
  // Shows where each trackEvent form puts its arguments. Text given straight after the name goes
  // to extra1 and extra2 and leaves the numbers 0; a single number, as in "pauth_failed", goes to
  // param1.
  const Named named[] = {{"pauth_started", 0, 0, 0, "", ""},
                         {"purchase_no_ads", 0, 0, 0, "win_panel", ""},
                         {"pv_interstitial_popup_skip", 0, 0, 0, "new_place", "old_place"},
                         {"pauth_failed", -7, 0, 0, "error", "unknown"},
                         {"c_iap_restore_error", 2, 1, 0, "network", ""}};
  for (std::size_t i = 0; i < 5; ++i) {
    const auto& e = events[11 + i];
    EXPECT_EQ(e["call"], "trackEvent");
    EXPECT_EQ(e["name"], named[i].name);
    EXPECT_EQ(e["param1"], named[i].p1) << named[i].name;
    EXPECT_EQ(e["param2"], named[i].p2) << named[i].name;
    EXPECT_EQ(e["param3"], named[i].p3) << named[i].name;
    EXPECT_EQ(e["extra1"], named[i].e1) << named[i].name;
    EXPECT_EQ(e["extra2"], named[i].e2) << named[i].name;
  }

  // The file holds the same objects, one per line, and grows across runs.
  ASSERT_EQ(Pluvio::EventsLogPath(), dir.File("kit_events.jsonl"));
  // Opens the file anew on each call, so the second call sees what was appended since. A line that
  // is not whole JSON makes parse throw and fails the test.
  auto readLines = [&] {
    std::ifstream in(dir.File("kit_events.jsonl"));
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  };
  auto lines = readLines();
  ASSERT_EQ(lines.size(), events.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], events[i]) << i;

  // A second run in the same folder keeps the 16 old lines and adds one, giving 17, while its
  // sequence numbers start again at 1.
  Start(test::BaseKitConfig(), PVStorage::PersistentFolder);
  Pluvio::trackLevelStarted(4);
  lines = readLines();
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines.back()["level"], 4);
  EXPECT_EQ(lines.back()["seq"], 1);
  PersistentData::SetPath("");
}

TEST_F(KitTest, InMemoryKitWritesNoEventsFile) {
  test::TempDir dir;
  PersistentData::SetPath(dir.Path());
  Pluvio::trackLevelStarted(1);
  EXPECT_EQ(Pluvio::TrackedEvents().size(), 1u);
  EXPECT_EQ(Pluvio::EventsLogPath(), "");
  Pluvio::showCustomRateAppPopup(0);
  // The persistent path points at this directory, so finding it empty shows that neither the
  // tracking call nor the rate popup stored anything on disk.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  Pluvio::ClearTrackedEvents();
  EXPECT_TRUE(Pluvio::TrackedEvents().empty());
  PersistentData::SetPath("");
}

}  // namespace
}  // namespace cf
