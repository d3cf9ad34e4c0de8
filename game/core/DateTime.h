#pragma once
// A calendar date and time with its kind (universal, local, or not said), as saved progress keeps
// them. Two values are equal when they name the same instant, whatever their kind.
#include <cstdint>

namespace cf {

struct DateTime {
  enum class Kind { Unspecified = 0, Utc = 1, Local = 2 };

  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  Kind kind = Kind::Utc;

  static DateTime Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                      int millisecond = 0);
  static DateTime Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0);
  // A universal time from seconds since 1970-01-01T00:00:00Z.
  static DateTime FromUnixSeconds(std::int64_t seconds);
  static DateTime UtcNow();

  // Whole seconds since 1970-01-01T00:00:00Z, rounded down. A value that is not marked universal is
  // read as local time of this machine.
  std::int64_t ToUnixSeconds() const;
  std::int64_t ToUnixMilliseconds() const;

  friend bool operator==(const DateTime& a, const DateTime& b) {
    return a.ToUnixMilliseconds() == b.ToUnixMilliseconds();
  }
  friend bool operator!=(const DateTime& a, const DateTime& b) { return !(a == b); }
};

}  // namespace cf
