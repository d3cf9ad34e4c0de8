/*
 * Checks the cached wrappers around single settings, arrays and dictionaries of settings: what
 * reaches the store, when it is flushed and when a change event is raised. The fixture installs a
 * store that forwards to an in-memory one and counts writes and saves, so a test can tell a real
 * change from a call that did nothing. Wrappers read the store when they are made and then answer
 * from their cache. For that reason tests put stored values in place first, and use RefreshValue
 * or a second wrapper to see the store again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/Prefs.h"

namespace cf {
namespace {

// An in-memory store that counts commits, to see that every real change is flushed and that
// unchanged writes touch nothing.
class CountingStore : public SettingsStore {
 public:
  CountingStore() : _inner(SettingsStore::OpenInMemory()) {}
  int GetInt(const std::string& k, int d) override { return _inner->GetInt(k, d); }
  float GetFloat(const std::string& k, float d) override { return _inner->GetFloat(k, d); }
  std::string GetString(const std::string& k, const std::string& d) override {
    return _inner->GetString(k, d);
  }
  // The count covers direct calls by a test as well as those made by a wrapper, so a test that
  // prepares the store itself has to compare with a count taken afterwards. Deletions are not
  // counted.
  void SetInt(const std::string& k, int v) override {
    ++writes;
    _inner->SetInt(k, v);
  }
  void SetFloat(const std::string& k, float v) override {
    ++writes;
    _inner->SetFloat(k, v);
  }
  void SetString(const std::string& k, const std::string& v) override {
    ++writes;
    _inner->SetString(k, v);
  }
  bool HasKey(const std::string& k) override { return _inner->HasKey(k); }
  void DeleteKey(const std::string& k) override { _inner->DeleteKey(k); }
  void DeleteAll() override { _inner->DeleteAll(); }
  void Save() override {
    ++saves;
    _inner->Save();
  }
  const std::string& FilePath() const override { return _inner->FilePath(); }

  int writes = 0;
  int saves = 0;

 private:
  std::unique_ptr<SettingsStore> _inner;
};

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = std::make_unique<CountingStore>();
    // Ownership moves to SettingsStore on the next line, so the raw pointer is taken first. It is
    // valid until TearDown replaces the instance.
    store = s.get();
    SettingsStore::SetInstance(std::move(s));
  }
  void TearDown() override { SettingsStore::SetInstance(nullptr); }
  CountingStore* store = nullptr;
};

TEST_F(PrefsTest, ChangeWritesThroughFlushesAndRaisesOnce) {
  PrefsIntValue v("Counter", 4);
  std::vector<int> seen;
  Subscription changeSub = v.OnChange.Subscribe([&](int x) { seen.push_back(x); });
  EXPECT_TRUE(v.SetValue(9));
  // The fallback 0 differs from both the default 4 and the new 9, so reading 9 proves that the key
  // was written.
  EXPECT_EQ(store->GetInt("Counter", 0), 9);
  EXPECT_EQ(store->saves, 1);
  EXPECT_EQ(seen, std::vector<int>{9});
  EXPECT_EQ(v.GetValue(), 9);
}

TEST_F(PrefsTest, SettingTheCachedValueTouchesNothingEvenIfTheStoreChangedBehindIt) {
  PrefsIntValue v("Counter", 3);
  store->SetInt("Counter", 5);  // behind the wrapper's back
  const int writesBefore = store->writes;
  int events = 0;
  Subscription changeSub = v.OnChange.Subscribe([&](int) { ++events; });
  // The new value is compared with the cached 3, not with the stored 5. The call reports success,
  // yet the 5 stays in the store.
  EXPECT_TRUE(v.SetValue(3));
  EXPECT_EQ(store->GetInt("Counter", 0), 5);
  EXPECT_EQ(store->writes, writesBefore);
  EXPECT_EQ(store->saves, 0);
  EXPECT_EQ(events, 0);
  // RefreshValue is the one way to see the outside change.
  EXPECT_EQ(v.RefreshValue(), 5);
}

TEST_F(PrefsTest, NonNegativeIntRefusesASubtractionBelowZeroAsAWhole) {
  PrefsNonNegativeIntValue coins("SoftCurrency", 0);
  ASSERT_TRUE(coins.SetValue(3));
  const int savesBefore = store->saves;
  int events = 0;
  Subscription changeSub = coins.OnChange.Subscribe([&](int) { ++events; });
  LogCapture log;
  // 3 - 5 = -2 is refused outright: the balance stays at 3 and is not clamped to 0. Taking off
  // exactly 3 is allowed, since 0 is a valid value.
  EXPECT_FALSE(coins.AddValue(-5));
  EXPECT_TRUE(log.Contains("Attempt to set negative value | Key: SoftCurrency | Value: -2", LogLevel::Error));
  EXPECT_EQ(coins.GetValue(), 3);
  EXPECT_EQ(store->GetInt("SoftCurrency", 0), 3);
  EXPECT_EQ(store->saves, savesBefore);
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(coins.AddValue(-3));
  EXPECT_EQ(coins.GetValue(), 0);
}

TEST_F(PrefsTest, NonNegativeIntRefusesAnAdditionThatWouldWrapAround) {
  PrefsNonNegativeIntValue v("Big", 2147483000);
  LogCapture log;
  // 2147483000 + 1000 is 353 above the largest int, 2147483647. The sum must be refused before it
  // can wrap to a negative number.
  EXPECT_FALSE(v.AddValue(1000));
  EXPECT_EQ(v.GetValue(), 2147483000);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(PrefsTest, NonNegativeFloatRefusesNegativesWithTheFloatText) {
  PrefsNonNegativeFloatValue v("Volume", 1.0f);
  LogCapture log;
  EXPECT_FALSE(v.SetValue(-0.5f));
  EXPECT_TRUE(log.Contains("Attempt to set negative value | Key: Volume | Value: -0.5", LogLevel::Error));
  EXPECT_FLOAT_EQ(v.GetValue(), 1.0f);
  // The 1.0 read above is still the default. Neither making the wrapper nor the refused write may
  // create the key.
  EXPECT_FALSE(store->HasKey("Volume"));
  EXPECT_TRUE(v.SetValue(0.0f));
  EXPECT_FLOAT_EQ(store->GetFloat("Volume", 1.0f), 0.0f);
}

TEST_F(PrefsTest, BoolIsStoredAsOneOrZeroAndAnyNonZeroReadsTrue) {
  struct Case {
    int stored;
    bool expected;
  };
  for (Case c : {Case{0, false}, Case{1, true}, Case{7, true}, Case{-1, true}}) {
    store->SetInt("Flag", c.stored);
    // The default is the opposite of the expected value, so a wrapper that ignored the store would
    // fail in each case.
    PrefsBoolValue v("Flag", !c.expected);
    EXPECT_EQ(v.GetValue(), c.expected) << "stored " << c.stored;
  }
  PrefsBoolValue v("Other", false);
  v.SetValue(true);
  // The fallback -5 is neither 0 nor 1, so a missing key cannot pass for a stored bool.
  EXPECT_EQ(store->GetInt("Other", -5), 1);
  v.SetValue(false);
  EXPECT_EQ(store->GetInt("Other", -5), 0);
}

TEST_F(PrefsTest, AFreshInstallReadsEveryDefaultAndWritesNothing) {
  PrefsNonNegativeIntValue levelIndex("LevelIndex", 0);
  PrefsBoolValue tutor("LinesCounterTutorShown", false);
  PrefsBoolValue sound("SettingsSoundOn", true);
  PrefsIntValue lastKey("CR_LastKeyCollectLevelIndex", -1);
  PrefsIntValue cupToUnlock(std::string("Cups") + "CupToUnlock", 1);
  PrefsStringValue name("Name", "none");
  PrefsFloatValue rate("Rate", 0.25f);
  EXPECT_EQ(levelIndex.GetValue(), 0);
  EXPECT_FALSE(tutor.GetValue());
  EXPECT_TRUE(sound.GetValue());
  EXPECT_EQ(lastKey.GetValue(), -1);
  EXPECT_EQ(cupToUnlock.GetValue(), 1);
  EXPECT_EQ(name.GetValue(), "none");
  EXPECT_FLOAT_EQ(rate.GetValue(), 0.25f);
  // Reading a default must not store it; otherwise a later change of that default would not reach
  // existing players.
  EXPECT_EQ(store->writes, 0);
  EXPECT_FALSE(store->HasKey("CupsCupToUnlock"));
}

TEST_F(PrefsTest, DeleteRemovesTheKeyButKeepsTheCache) {
  PrefsStringValue v("Shown", "");
  v.SetValue("a,b");
  v.Delete();
  EXPECT_FALSE(store->HasKey("Shown"));
  EXPECT_EQ(v.GetValue(), "a,b");
  // Refreshing finds no key any more, so the cached "a,b" gives way to the default.
  EXPECT_EQ(v.RefreshValue(), "");
}

TEST_F(PrefsTest, ArrayKeysCarryTheDecimalIndexAndIndexesAreChecked) {
  // Written before the array is made, so entry 3 starts as true. The key is the array's name
  // followed directly by the index.
  store->SetInt("UnlockedBalls3", 1);
  PrefsBoolArray a("UnlockedBalls", 12, false);
  EXPECT_TRUE(a.GetValueAt(3));
  EXPECT_FALSE(a.GetValueAt(11));
  std::vector<std::pair<int, bool>> seen;
  Subscription changeSub = a.OnChange.Subscribe([&](int i, bool v) { seen.emplace_back(i, v); });
  EXPECT_TRUE(a.SetValueAt(10, true));
  EXPECT_EQ(store->GetInt("UnlockedBalls10", 0), 1);
  EXPECT_TRUE(a.SetValueAt(10, true));  // unchanged: no second event
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_THROW(a.GetValueAt(-1), std::out_of_range);
  EXPECT_THROW(a.GetValueAt(12), std::out_of_range);
  EXPECT_THROW(a.SetValueAt(12, true), std::out_of_range);
  a.ResetValues();
  EXPECT_FALSE(a.GetValueAt(3));
  // Resetting writes the default 0 and does not delete the key, as the fallback 1 shows. Entries
  // that already hold the default raise no event, which gives 1 + 2 = 3 events in all.
  EXPECT_EQ(store->GetInt("UnlockedBalls3", 1), 0);
  EXPECT_EQ(seen.size(), 3u);  // 10 set, then 3 and 10 reset in index order
  EXPECT_EQ(seen[1].first, 3);
}

TEST_F(PrefsTest, DictionaryEntriesAreAbsentUntilWrittenAndZeroCreatesTheKey) {
  PrefsIntIntDictionary stars("LevelStars");
  EXPECT_FALSE(stars.HasValue(12));
  EXPECT_EQ(stars.GetValue(12), 0);
  int events = 0;
  Subscription changeSub = stars.OnChange.Subscribe([&](int, int) { ++events; });
  // An absent entry already reads as 0, so comparing values alone would skip this write. The
  // missing key has to count as a change; repeating the 0 afterwards does not.
  EXPECT_TRUE(stars.SetValue(12, 0));
  EXPECT_TRUE(store->HasKey("LevelStars12"));
  EXPECT_TRUE(stars.HasValue(12));
  EXPECT_EQ(events, 1);
  EXPECT_TRUE(stars.SetValue(12, 0));
  EXPECT_EQ(events, 1);
  EXPECT_TRUE(stars.SetValue(12, 3));
  EXPECT_EQ(store->GetInt("LevelStars12", 0), 3);
  EXPECT_EQ(events, 2);
}

TEST_F(PrefsTest, DateTimeIsWholeUniversalSeconds) {
  PrefsDatetimeValue v("LastSeen", DateTime::Utc(2000, 1, 1));
  EXPECT_EQ(v.GetValue(), DateTime::Utc(2000, 1, 1));
  EXPECT_TRUE(v.SetValue(DateTime::Utc(2024, 2, 29, 23, 59, 58, 750)));
  // 2024-03-01 00:00:00 UTC is 1709251200 seconds after 1970, and this time is two seconds earlier
  // once the 750 ms are dropped.
  EXPECT_EQ(store->GetString("LastSeen", ""), "1709251198");
  PrefsDatetimeValue reread("LastSeen", DateTime::Utc(2000, 1, 1));
  EXPECT_EQ(reread.GetValue().kind, DateTime::Kind::Utc);
  EXPECT_EQ(reread.GetValue(), DateTime::Utc(2024, 2, 29, 23, 59, 58));  // milliseconds are lost
  // Before 1970 the seconds are negative and still round down.
  EXPECT_TRUE(v.SetValue(DateTime::Utc(1969, 12, 31, 23, 59, 59, 500)));
  EXPECT_EQ(store->GetString("LastSeen", ""), "-1");
}

TEST_F(PrefsTest, LocalDateTimeIsSavedAsTheSameInstant) {
  const DateTime local = DateTime::Local(2023, 7, 14, 12, 30, 0);
  PrefsDatetimeValue v("When", DateTime::Utc(2000, 1, 1));
  v.SetValue(local);
  // A second wrapper is needed to check what was stored, since v could answer from its own cache.
  // It returns a Utc value, so the comparison with the local one is by instant.
  PrefsDatetimeValue reread("When", DateTime::Utc(2000, 1, 1));
  EXPECT_EQ(reread.GetValue(), local);
  EXPECT_EQ(reread.GetValue().kind, DateTime::Kind::Utc);
}

TEST_F(PrefsTest, DamagedDateTimeIsReportedAndFallsBackToTheDefault) {
  // The text begins with digits, so a parser that stopped at the "x" would accept it as 12. The
  // whole text has to be a number.
  store->SetString("When", "12x4");
  // The capture starts before the wrapper is made, so that an error logged while it is being
  // constructed is caught as well.
  LogCapture log;
  PrefsDatetimeValue v("When", DateTime::Utc(2001, 2, 3));
  EXPECT_EQ(v.GetValue(), DateTime::Utc(2001, 2, 3));
  EXPECT_TRUE(log.Contains("When", LogLevel::Error));
  EXPECT_TRUE(log.Contains("12x4", LogLevel::Error));
}

}  // namespace
}  // namespace cf
