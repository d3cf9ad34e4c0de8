#pragma once
// The remote settings that hold a list inside a text: level numbers or skin ids as comma-separated
// integers ("3,4,5,6,7,9"), and the chest room's best prizes ("65b4,78b8"). Each is read here with
// its checks, so that the settings' loader can refuse a broken list with a message naming the
// entry (the default is kept) and the game never acts on half a list.
#include <string>
#include <string_view>
#include <vector>

namespace cf {

// Comma-separated decimal integers, each optionally signed and surrounded by spaces. An empty (or
// all-space) text is the empty list. An empty entry ("3,,4", "3,"), anything but digits, or a
// number outside the int range is an error; `out` is then left empty.
bool ParseIntList(std::string_view text, std::vector<int>& out, std::string& error);
// The error of ParseIntList, or empty when the text is a valid list (for a settings field check).
std::string CheckIntList(const std::string& text);

// One best prize of the chest room: "<decimal id or amount><type letter><order digit>", so "65b4" is
// the ball skin 65 in the fourth chest opened and "40s6" is 40 coins in the sixth.
struct ChestBestPrizeEntry {
  static constexpr char TypeBall = 'b';
  static constexpr char TypeStars = 's';
  char type = TypeStars;
  int value = 0;  // the skin id or the coin amount (0 or more)
  int order = 1;  // 1 to 9
};
// False with `error` for an entry of another shape: a missing part, a type other than 'b' or 's',
// an order that is not a digit from 1 to 9, or an id that is not a decimal integer in the int range.
bool ParseChestBestPrize(std::string_view entry, ChestBestPrizeEntry& out, std::string& error);
// Every entry of a comma-separated list of best prizes (empty text: none); false with the first
// entry's error, naming its position, and `out` empty.
bool ParseChestBestPrizes(std::string_view text, std::vector<ChestBestPrizeEntry>& out, std::string& error);
std::string CheckChestBestPrizes(const std::string& text);

}  // namespace cf
