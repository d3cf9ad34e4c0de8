#pragma once
// Comma-separated integer lists of the remote settings ("1,7,12,20", "32,33,35", "3,7,11").
//
// The settings come from a server, so a list is checked whole before any of it is used: every
// piece must be a decimal integer inside the int range, with optional spaces around it. "7,,12",
// "7;12", "1e3", "65b4" and "99999999999" are refused with a message naming the piece, and the
// reader falls back to its default instead of acting on half a list.
#include <string>
#include <vector>

namespace cf {

// Parses `text` into `out`. An empty (or all-space) text is an empty list. On a fault `out` is
// cleared and `error` says which piece is wrong.
bool ParseIntList(const std::string& text, std::vector<int>& out, std::string& error);

}  // namespace cf
