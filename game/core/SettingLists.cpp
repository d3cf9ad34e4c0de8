/*
 * Parses comma-separated setting texts into integers or chest prizes. ForEachEntry splits and
 * trims the text and hands each entry with its position to a callback, which parses it and stops
 * the walk by returning false. The list parsers turn that into an error naming the entry, and the
 * Check functions run the same parsers only for their message.
 */
#include "game/core/SettingLists.h"

#include <limits>

#include <fmt/core.h>

namespace cf {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A decimal integer in the int range; `allowSign` takes a leading '-' or '+'.
bool ReadInt(std::string_view s, bool allowSign, int& out) {
  bool negative = false;
  if (allowSign && !s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  long long v = 0;
  for (char c : s) {
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
    // Stops long digit strings before v can overflow. One past the int maximum is let through
    // because "-2147483648" needs it; the range check after the sign refuses a positive
    // 2147483648.
    if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return false;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

// Calls `each(entry, position)` for every comma-separated entry (trimmed), position from 1.
template <class Each>
bool ForEachEntry(std::string_view text, Each&& each) {
  // Without this, an empty text would count as one empty entry and be an error.
  if (Trim(text).empty()) return true;
  int position = 1;
  while (true) {
    const std::size_t comma = text.find(',');
    if (!each(Trim(text.substr(0, comma)), position)) return false;
    if (comma == std::string_view::npos) return true;
    // After a trailing comma the text is empty but the loop runs once more, so "3," reports entry
    // 2 as empty.
    text.remove_prefix(comma + 1);
    ++position;
  }
}

}  // namespace

bool ParseIntList(std::string_view text, std::vector<int>& out, std::string& error) {
  out.clear();
  const bool ok = ForEachEntry(text, [&](std::string_view entry, int position) {
    int v = 0;
    if (entry.empty()) {
      error = fmt::format("entry {} is empty", position);
      return false;
    }
    if (!ReadInt(entry, true, v)) {
      error = fmt::format("entry {} \"{}\" is not an integer", position, entry);
      return false;
    }
    out.push_back(v);
    return true;
  });
  // Entries before the bad one were already added: "3,x" has pushed 3 by now.
  if (!ok) out.clear();
  return ok;
}

std::string CheckIntList(const std::string& text) {
  std::vector<int> list;
  std::string error;
  return ParseIntList(text, list, error) ? std::string() : error;
}

bool ParseChestBestPrize(std::string_view entry, ChestBestPrizeEntry& out, std::string& error) {
  // The entry is read from its end, so it needs at least one character for each part. "65b4" gives
  // order 4, type 'b' and value 65.
  if (entry.size() < 3) {
    error = "expected an id or amount, a type letter and an order digit, like \"65b4\"";
    return false;
  }
  const char orderChar = entry.back();
  const char type = entry[entry.size() - 2];
  if (!IsDigit(orderChar) || orderChar == '0') {
    error = "the order (its last character) must be a digit from 1 to 9";
    return false;
  }
  if (type != ChestBestPrizeEntry::TypeBall && type != ChestBestPrizeEntry::TypeStars) {
    error = "the type (the character before the order) must be 'b' (a ball skin) or 's' (coins)";
    return false;
  }
  int value = 0;
  // Signs are not allowed here, so "-5b4" is refused and the value cannot be negative.
  if (!ReadInt(entry.substr(0, entry.size() - 2), false, value)) {
    error = "the id or amount before the type must be a decimal integer";
    return false;
  }
  // Written only after all checks have passed, so a refused entry leaves out unchanged.
  out.type = type;
  out.value = value;
  out.order = orderChar - '0';
  return true;
}

bool ParseChestBestPrizes(std::string_view text, std::vector<ChestBestPrizeEntry>& out, std::string& error) {
  out.clear();
  const bool ok = ForEachEntry(text, [&](std::string_view entry, int position) {
    ChestBestPrizeEntry prize;
    std::string why;
    if (!ParseChestBestPrize(entry, prize, why)) {
      error = fmt::format("entry {} \"{}\": {}", position, entry, why);
      return false;
    }
    out.push_back(prize);
    return true;
  });
  if (!ok) out.clear();
  return ok;
}

std::string CheckChestBestPrizes(const std::string& text) {
  std::vector<ChestBestPrizeEntry> list;
  std::string error;
  return ParseChestBestPrizes(text, list, error) ? std::string() : error;
}

}  // namespace cf
