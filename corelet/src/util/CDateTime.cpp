/*
 * Converts between calendar dates, texts and an automation DATE: a double whose whole part counts
 * days from 30.12.1899 and whose fraction is the time of day. Setters and the parser check or
 * build year-to-second parts and encode them into date_, with valid_ telling whether it holds a
 * usable value. Getters and formatters go the other way through parts(), which rounds to whole
 * seconds, so they agree with one another on the day. Before day zero the fraction still counts
 * forward in time although the number is negative, and encode, linear and parts() each allow for
 * that.
 */
#include "corelet/CDateTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace zel {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Days since 1.1.1970 of a date in the proleptic Gregorian calendar.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
  // The year is counted from March, so January and February belong to the year before and the leap
  // day falls at its end. 1.1.1970 thus becomes year 1969, month index 10, day 306 of that year,
  // and the sum below comes to 0.
  y -= m <= 2;
  // Shifting negative years by 399 makes the division round down, which keeps yoe within 0 to 399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Inverse of daysFromCivil, with the same March-based years in eras of 400 years (146097 days).
// Day 0 gives era 4, year 369 of the era, day 306, hence month index 10 and 1.1.1970.
void civilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long yy = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

// This is -25569; subtracting it turns days since 1970 into the DATE's day number, so 1.1.1970 is
// 25569.
const long long kEpochOffset = daysFromCivil(1899, 12, 30);

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

bool validParts(int year, int month, int day, int hour, int minute, int second) {
  // The month is tested before the day because daysInMonth uses it as a table index.
  return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= daysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 &&
         minute <= 59 && second >= 0 && second <= 59;
}

// Days (calendar serial) and seconds of the day into an automation DATE.
double encode(long long serial, long long seconds) {
  const double time = static_cast<double>(seconds) / kSecondsPerDay;
  const double day = static_cast<double>(serial);
  // 29.12.1899 06:00 has serial -1 and time 0.25, and is stored as -1.25, not -0.75.
  return serial >= 0 ? day + time : day - time;
}

double encodeParts(int year, int month, int day, int hour, int minute, int second) {
  const long long serial = daysFromCivil(year, static_cast<unsigned>(month),
                                         static_cast<unsigned>(day)) - kEpochOffset;
  return encode(serial, hour * 3600LL + minute * 60LL + second);
}

// Monotonic form of a DATE: whole days plus the fraction counted forward.
double linear(double date) {
  // Raw values before day zero run backwards within a day: 06:00 on 29.12.1899 is -1.25 and 18:00
  // is -1.75. They become -0.75 and -0.25 here, in the order of time.
  const double day = std::trunc(date);
  return day + std::fabs(date - day);
}

// Text scanner for ParseDateTime.
struct Scanner {
  std::string_view s;
  std::size_t pos = 0;
  bool atEnd() const { return pos >= s.size(); }
  bool peek(char c) const { return pos < s.size() && s[pos] == c; }
  // A mismatch leaves pos alone, so a caller can try another separator at the same place.
  bool take(char c) {
    if (!peek(c)) return false;
    ++pos;
    return true;
  }
  // Reads 1..maxDigits decimal digits; digits counts them.
  bool number(int& out, int maxDigits, int& digits) {
    out = 0;
    digits = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && digits < maxDigits) {
      out = out * 10 + (s[pos] - '0');
      ++pos;
      ++digits;
    }
    // More digits than allowed is an error, not a second number.
    if (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') return false;
    return digits > 0;
  }
  void skipBlanks() {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
  }
};

// The hour may have one digit, minutes and seconds need two: "9:05" passes, "9:5" does not.
// Seconds may be left out and are then 0; ranges are left to validParts.
bool parseTime(Scanner& sc, int& h, int& mi, int& se) {
  int digits = 0;
  if (!sc.number(h, 2, digits)) return false;
  if (!sc.take(':')) return false;
  if (!sc.number(mi, 2, digits) || digits != 2) return false;
  se = 0;
  if (sc.take(':')) {
    if (!sc.number(se, 2, digits) || digits != 2) return false;
  }
  return true;
}

}  // namespace

CDateTime::CDateTime(double date) { SetDATE(date); }

CDateTime::CDateTime(int year, int month, int day, int hour, int minute, int second) {
  // SetDateTime does not touch valid_ when it refuses the parts, so its result is stored here.
  valid_ = SetDateTime(year, month, day, hour, minute, second);
}

CDateTime& CDateTime::operator=(double date) {
  SetDATE(date);
  return *this;
}

void CDateTime::SetDATE(double date) {
  // The automation range: 1.1.100 to 31.12.9999.
  if (std::isfinite(date) && date >= -657434.0 && date < 2958466.0) {
    date_ = date;
    valid_ = true;
  } else {
    date_ = 0.0;
    valid_ = false;
  }
}

bool CDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
  if (!validParts(year, month, day, hour, minute, second)) return false;  // the date stays as it was
  date_ = encodeParts(year, month, day, hour, minute, second);
  valid_ = true;
  return true;
}

void CDateTime::SetCurrentTime(bool utc, bool standardTime) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (utc) {
    gmtime_r(&now, &tm);
  } else if (standardTime) {
    // tzset sets timezone from the environment, so it must run before the value is read.
    tzset();
    // timezone: seconds west of UTC of the local standard time.
    const std::time_t shifted = now - timezone;
    // Breaking down the shifted time as UTC leaves daylight saving out. One hour east of UTC
    // timezone is -3600, so an hour is added in summer as well.
    gmtime_r(&shifted, &tm);
  } else {
    localtime_r(&now, &tm);
  }
  // A leap second may be reported as 60 and is held at 59, the highest second validParts knows.
  date_ = encodeParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                      tm.tm_sec > 59 ? 59 : tm.tm_sec);
  valid_ = true;
}

CDateTime::Parts CDateTime::parts() const {
  const double day = std::trunc(date_);
  long long serial = static_cast<long long>(day);
  long long seconds = std::llround(std::fabs(date_ - day) * kSecondsPerDay);
  // A fraction just below one can round up to 86400 seconds, which is midnight of the next day.
  // Adding one to the serial is right before day zero too, as time counts forward there.
  if (seconds >= 86400) {
    seconds -= 86400;
    ++serial;
  }
  Parts p{};
  civilFromDays(serial + kEpochOffset, p.year, p.month, p.day);
  p.hour = static_cast<int>(seconds / 3600);
  p.minute = static_cast<int>(seconds / 60 % 60);
  p.second = static_cast<int>(seconds % 60);
  return p;
}

int CDateTime::GetYear() const { return parts().year; }
int CDateTime::GetMonth() const { return parts().month; }
int CDateTime::GetDay() const { return parts().day; }
int CDateTime::GetHour() const { return parts().hour; }
int CDateTime::GetMinute() const { return parts().minute; }
int CDateTime::GetSecond() const { return parts().second; }

int CDateTime::GetDayOfWeek() const {
  const Parts p = parts();
  const long long days = daysFromCivil(p.year, static_cast<unsigned>(p.month),
                                       static_cast<unsigned>(p.day));
  // 1.1.1970 was a Thursday (5 when Sunday is 1).
  const long long w = ((days % 7) + 7 + 4) % 7;  // 0 Sunday
  return static_cast<int>(w) + 1;
}

int CDateTime::GetDayOfYear() const {
  const Parts p = parts();
  return static_cast<int>(daysFromCivil(p.year, static_cast<unsigned>(p.month),
                                        static_cast<unsigned>(p.day)) -
                          daysFromCivil(p.year, 1, 1)) + 1;
}

bool CDateTime::operator<(const CDateTime& other) const {
  return linear(date_) < linear(other.date_);
}

bool CDateTime::ParseDateTime(std::string_view text, unsigned long flags, unsigned long) {
  Scanner sc{text};
  sc.skipBlanks();
  // A time without a date keeps this day zero, so its DATE is the bare fraction. The object is
  // written after all checks have passed; a refused text leaves it as it was.
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;

  // A leading number followed by ":" is a time; otherwise a date.
  std::size_t digitsEnd = sc.pos;
  while (digitsEnd < text.size() && text[digitsEnd] >= '0' && text[digitsEnd] <= '9') ++digitsEnd;
  if (digitsEnd < text.size() && text[digitsEnd] == ':') {
    if (!parseTime(sc, hour, minute, second)) return false;
  } else {
    int a = 0, b = 0, c = 0, da = 0, db = 0, dc = 0;
    if (!sc.number(a, 4, da)) return false;
    if (da == 4 && sc.take('-')) {  // yyyy-MM-dd
      if (!sc.number(b, 2, db) || !sc.take('-') || !sc.number(c, 2, dc)) return false;
      year = a;
      month = b;
      day = c;
    } else if (da <= 2 && sc.take('.')) {  // d.M.yyyy or d.M.yy
      if (!sc.number(b, 2, db) || !sc.take('.') || !sc.number(c, 4, dc)) return false;
      if (dc == 2) {
        // Two-digit years split at 30: 29 becomes 2029, 30 becomes 1930.
        c += c < 30 ? 2000 : 1900;
      } else if (dc != 4) {
        return false;
      }
      day = a;
      month = b;
      year = c;
    } else {
      return false;
    }
    const bool iso = da == 4;
    // The T is accepted after the year-first form alone; either form may have blanks before the
    // time instead.
    if (iso && sc.take('T')) {
      if (!parseTime(sc, hour, minute, second)) return false;
    } else {
      const std::size_t before = sc.pos;
      sc.skipBlanks();
      if (!sc.atEnd()) {
        // Blanks at the end of a date are fine, but "1.2.2024x" stops here.
        if (sc.pos == before) return false;  // no blank between date and time
        if (!parseTime(sc, hour, minute, second)) return false;
        }
    }
  }
  sc.skipBlanks();
  if (!sc.atEnd()) return false;
  // Checked before the flags drop anything, so an impossible date is refused even when just the
  // time is wanted.
  if (!validParts(year, month, day, hour, minute, second)) return false;

  if (flags & DateValueOnly) {
    hour = minute = second = 0;
  } else if (flags & TimeValueOnly) {
    year = 1899;
    month = 12;
    day = 30;
  }
  date_ = encodeParts(year, month, day, hour, minute, second);
  valid_ = true;
  return true;
}

std::string CDateTime::Format(unsigned long, unsigned long flags) const {
  if (!valid_) return "";
  const Parts p = parts();
  char date[16];
  char time[16];
  std::snprintf(date, sizeof date, "%02d.%02d.%04d", p.day, p.month, p.year);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", p.hour, p.minute, p.second);
  if (flags & DateValueOnly) return date;
  if (flags & TimeValueOnly) return time;
  const bool midnight = p.hour == 0 && p.minute == 0 && p.second == 0;
  const bool dayZero = p.year == 1899 && p.month == 12 && p.day == 30;
  // Midnight is tested first, so day zero at 00:00:00 is written as its date, 30.12.1899.
  if (midnight) return date;
  if (dayZero) return time;
  return std::string(date) + " " + time;
}

std::string CDateTime::Format_special(std::string_view pattern) const {
  if (!valid_) return "";
  const Parts p = parts();
  std::string out;
  out.reserve(pattern.size() + 8);
  char field[8];
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A percent sign at the very end has no field letter and is copied like ordinary text.
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    int value = -1;
    const char* form = "%02d";
    // The letter is consumed here; a continue in the switch goes on with the next pattern
    // character and skips the number output below.
    switch (pattern[++i]) {
      case 'H': value = p.hour; break;
      case 'M': value = p.minute; break;
      case 'S': value = p.second; break;
      case 'd': value = p.day; break;
      case 'm': value = p.month; break;
      case 'Y': value = p.year; form = "%04d"; break;
      case '%': out += '%'; continue;
      default:
        // An unknown field stays as written.
        out += '%';
        out += pattern[i];
        continue;
    }
    std::snprintf(field, sizeof field, form, value);
    out += field;
  }
  return out;
}

}  // namespace zel
