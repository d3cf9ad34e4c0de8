/*
 * Splits the text at commas, trims each piece and accepts it when it is an optional sign followed
 * by digits whose value fits an int. The first bad piece empties the output and ends the parse.
 */
#include "game/core/IntList.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace cf {

namespace {
bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}
}  // namespace

bool ParseIntList(const std::string& text, std::vector<int>& out, std::string& error) {
  out.clear();
  std::size_t first = 0;
  while (first < text.size() && IsSpace(text[first])) ++first;
  if (first == text.size()) return true;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    std::size_t b = 0, e = piece.size();
    while (b < e && IsSpace(piece[b])) ++b;
    while (e > b && IsSpace(piece[e - 1])) --e;
    piece = piece.substr(b, e - b);
    bool ok = !piece.empty();
    std::size_t digits = piece[0] == '-' || piece[0] == '+' ? 1 : 0;
    if (ok && digits == piece.size()) ok = false;
    // strtoll stops quietly at the first foreign character and would read "65b4" as 65, so the
    // digits are checked before it runs.
    for (std::size_t i = digits; ok && i < piece.size(); ++i)
      if (piece[i] < '0' || piece[i] > '9') ok = false;
    long long value = 0;
    if (ok) {
      errno = 0;
      value = std::strtoll(piece.c_str(), nullptr, 10);
      if (errno == ERANGE || value < INT_MIN || value > INT_MAX) ok = false;
    }
    if (!ok) {
      out.clear();
      error = "\"" + piece + "\" in \"" + text + "\" is not an integer";
      return false;
    }
    out.push_back(static_cast<int>(value));
    // Tested after the push, so "7," goes round once more with an empty piece and is refused.
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

}  // namespace cf
