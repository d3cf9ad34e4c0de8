/*
 * Converts between calendar fields and a count of time since 1970. Universal values go through the
 * two day-count helpers, while local and unspecified ones go through the C library. Seconds and
 * milliseconds are split with FloorDiv, so instants before 1970 keep their time fields in the
 * normal ranges.
 */
#include "game/core/DateTime.h"

#include <chrono>
#include <ctime>

namespace cf {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's civil-from-days inverse),
// so universal times never depend on the C library's time zone handling.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and the leap
  // day comes last.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the year becomes 1969: era 4, yoe 369, doy 306 and doe 135080. Then 4 * 146097
  // + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
  month = static_cast<int>(m);
  day = static_cast<int>(d);
}

// Plain division truncates toward zero: -1 / 86400 is 0, but the second before 1970 belongs to day
// -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

DateTime DateTime::Utc(int y, int mo, int d, int h, int mi, int s, int ms) {
  return DateTime{y, mo, d, h, mi, s, ms, Kind::Utc};
}

DateTime DateTime::Local(int y, int mo, int d, int h, int mi, int s, int ms) {
  return DateTime{y, mo, d, h, mi, s, ms, Kind::Local};
}

DateTime DateTime::FromUnixSeconds(std::int64_t seconds) {
  DateTime t;
  t.kind = Kind::Utc;
  const std::int64_t days = FloorDiv(seconds, 86400);
  // Never negative, thanks to the floor: -1 gives day -1 and a rest of 86399, which is 1969-12-31
  // 23:59:59.
  const std::int64_t rest = seconds - days * 86400;
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest % 3600 / 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

DateTime DateTime::UtcNow() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  DateTime t = FromUnixSeconds(FloorDiv(ms, 1000));
  t.millisecond = static_cast<int>(ms - FloorDiv(ms, 1000) * 1000);
  return t;
}

std::int64_t DateTime::ToUnixMilliseconds() const {
  std::int64_t seconds = 0;
  // Unspecified takes the local branch too.
  if (kind == Kind::Utc) {
    seconds = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
              static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second;
  } else {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;  // let the C library decide whether summer time applies
    seconds = static_cast<std::int64_t>(std::mktime(&tm));
  }
  return seconds * 1000 + millisecond;
}

std::int64_t DateTime::ToUnixSeconds() const {
  // Floored like the rest: -1500 ms is second -2, where truncation would give -1.
  return FloorDiv(ToUnixMilliseconds(), 1000);
}

}  // namespace cf
