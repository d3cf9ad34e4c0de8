#pragma once
// The star coins: the game's one soft currency.
//
// - CurrencyData: the stored balance (never negative), written at once on every change. Each
//   accepted change is told to its analyzer with the amount, the balance before it and where the
//   coins came from or went; a change to the same balance writes and tells nothing. A change that
//   would leave the balance below zero (or past the integer range) is refused and logged, and then
//   nothing is told either.
// - CurrencyVisualData: the balance the coin counter shows. It lags behind the stored one while coin
//   and star icons fly into the counter (each landing adds one) and is put level with it when a
//   level scene starts and after a purchase.
// - SoftCurrencyChangeSources: where a change comes from, as analytics hears it.
#include <memory>
#include <string>

#include "engine/events/Event.h"
#include "game/core/Prefs.h"

namespace cf {

class SoftCurrencyChangeSources {
 public:
  // Coins for newly earned level stars, and coins won from a chest.
  static constexpr const char* LevelStars = "";
  // The price of a random ball bought in the skins shop.
  static constexpr const char* Shop = "Shop";
  // The price of a ball bought with coins in the in-level shop.
  static constexpr const char* InLevelShopBall = "in_level_shop_ball";
};

class CurrencyData {
 public:
  class CurrencyAnalyzer {
   public:
    virtual ~CurrencyAnalyzer() = default;
    // `changeAmount` is signed (negative: spent); `amountBefore` is the balance before it.
    virtual void OnCurrencyChange(int changeAmount, int amountBefore, const std::string& source) = 0;
  };
  // Reports a gain as the kit's soft income and anything else (a spend, or nothing) as its soft
  // outcome, with the balance before the change.
  class SoftCurrencyAnalyzer : public CurrencyAnalyzer {
   public:
    void OnCurrencyChange(int changeAmount, int amountBefore, const std::string& source) override;
  };

  // The balance lives under `prefsKey` in the settings store (0 when absent).
  explicit CurrencyData(std::string prefsKey);
  CurrencyData(const CurrencyData&) = delete;
  CurrencyData& operator=(const CurrencyData&) = delete;

  int GetAmount() const { return _amount.GetValue(); }
  // Adds a signed amount (negative spends).
  void Change(int amount, const std::string& source);
  void Set(int amount, const std::string& source);

  // Tests listen in here; the game always reports to the kit.
  void SetAnalyzerForTests(std::unique_ptr<CurrencyAnalyzer> analyzer) { _analyzer = std::move(analyzer); }

 private:
  PrefsNonNegativeIntValue _amount;
  std::unique_ptr<CurrencyAnalyzer> _analyzer;
};

class CurrencyVisualData {
 public:
  // Raised with the new value whenever the shown amount changes.
  Event<int> AmountChanged;

  int GetAmount() const { return _amount; }
  void ChangeAmount(int changeAmount) { SetAmount(_amount + changeAmount); }
  void SetAmount(int value);

 private:
  int _amount = 0;
};

}  // namespace cf
