// A date and time held as an automation DATE: days since 30 December 1899,
// the fraction being the time of day. Before that day the integer part is
// negative and the fraction still counts forward from midnight (-1.25 is
// 29 December 1899, 06:00), as automation dates do.
//
// Text forms never depend on the process locale. Format and ParseDateTime
// take a locale id for the callers' sake; every locale id gives the German
// form "dd.MM.yyyy" and "HH:mm:ss" (the only one the suite shows).
#pragma once

#include <string>
#include <string_view>

namespace zel {

class CDateTime {
 public:
  // Flags of Format and ParseDateTime.
  static constexpr unsigned long TimeValueOnly = 0x1;  // the time of day alone
  static constexpr unsigned long DateValueOnly = 0x2;  // the date alone

  // Locale id of German (Germany).
  static constexpr unsigned long LocaleGerman = 1031;

  // 30.12.1899 00:00:00 (DATE 0).
  CDateTime() = default;
  CDateTime(double date);
  // From its parts. Parts out of range (month 13, 31 April, hour 24, year
  // outside 100..9999) give an invalid date holding DATE 0.
  CDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  CDateTime(const CDateTime&) = default;
  CDateTime& operator=(const CDateTime&) = default;
  CDateTime& operator=(double date);

  // The current date and time, to the second: local time; with utc the
  // Coordinated Universal Time; with standardTime (and not utc) the local
  // standard time without daylight saving.
  void SetCurrentTime(bool utc = false, bool standardTime = false);

  double GetDATE() const { return date_; }
  void SetDATE(double date);
  // Sets the parts; false (value unchanged) when a part is out of range.
  bool SetDateTime(int year, int month, int day, int hour, int minute, int second);

  // False after construction from invalid parts or a non-finite number.
  bool IsValid() const { return valid_; }

  // The parts, rounded to the nearest second. GetDayOfWeek: 1 Sunday to
  // 7 Saturday; GetDayOfYear: 1 to 366.
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;
  int GetDayOfYear() const;

  // Reads "d.M.yyyy", "d.M.yy" (00-29 are 2000-2029, 30-99 are 1930-1999),
  // "yyyy-MM-dd", each optionally followed by a blank (or "T" after the
  // ISO date) and "H:mm" or "H:mm:ss"; or a time alone (the date part is
  // then 0). With DateValueOnly the time read is dropped; with
  // TimeValueOnly the date read is dropped. Returns true on success; on
  // failure the value is left unchanged.
  bool ParseDateTime(std::string_view text, unsigned long flags = 0,
                     unsigned long lcid = LocaleGerman);

  // "dd.MM.yyyy HH:mm:ss"; with DateValueOnly "dd.MM.yyyy", with
  // TimeValueOnly "HH:mm:ss". Without flags, as automation converts a date
  // to text: a time of exactly midnight is left out, and so is the date of
  // a value whose date part is 0 (30.12.1899). An invalid value gives "".
  std::string Format(unsigned long lcid = LocaleGerman, unsigned long flags = 0) const;
  // The value written by a pattern: %H hour, %M minute, %S second, %d day,
  // %m month (two digits each), %Y year (four digits), %% a percent sign;
  // every other character stands for itself. Never depends on the process
  // locale. An invalid value gives "".
  std::string Format_special(std::string_view pattern) const;

  bool operator==(const CDateTime& other) const { return date_ == other.date_; }
  bool operator!=(const CDateTime& other) const { return date_ != other.date_; }
  bool operator<(const CDateTime& other) const;

 private:
  struct Parts {
    int year, month, day, hour, minute, second;
  };
  Parts parts() const;

  double date_ = 0.0;
  bool valid_ = true;
};

}  // namespace zel
