#include "game/core/CurrencyData.h"

#include <limits>

#include "engine/core/Log.h"
#include "kit/Pluvio.h"

namespace cf {

void CurrencyData::SoftCurrencyAnalyzer::OnCurrencyChange(int changeAmount, int amountBefore,
                                                          const std::string& source) {
  if (changeAmount > 0)
    Pluvio::trackSoftIncome(changeAmount, amountBefore, source);
  else
    Pluvio::trackSoftOutcome(-changeAmount, amountBefore, source);
}

CurrencyData::CurrencyData(std::string prefsKey)
    : _amount(std::move(prefsKey), 0), _analyzer(std::make_unique<SoftCurrencyAnalyzer>()) {
  // A negative stored balance cannot come from play (every write refuses one): a damaged save.
  // It reads as no coins, so the next gain is not refused against it.
  if (const int stored = _amount.GetValue(); stored < 0) {
    Log::Error("Stored balance " + _amount.Key + " is " + std::to_string(stored) +
               ", not a balance; reset to 0");
    _amount.SetValue(0);
  }
}

void CurrencyData::Change(int amount, const std::string& source) {
  // Summed in 64 bits: a huge gain must not wrap around into a balance that looks valid.
  const long long target = static_cast<long long>(GetAmount()) + amount;
  if (target > std::numeric_limits<int>::max()) {
    Log::Error("Attempt to set a value above the integer range | Key: " + _amount.Key +
               " | Value: " + std::to_string(target));
    return;
  }
  Set(static_cast<int>(target), source);
}

void CurrencyData::Set(int amount, const std::string& source) {
  const int before = GetAmount();
  if (amount == before) return;
  // A negative balance is refused (and logged) by the value itself.
  if (!_amount.SetValue(amount)) return;
  if (_analyzer) _analyzer->OnCurrencyChange(amount - before, before, source);
}

void CurrencyVisualData::SetAmount(int value) {
  if (value == _amount) return;
  _amount = value;
  AmountChanged.Raise(value);
}

}  // namespace cf
