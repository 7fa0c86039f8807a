// Dates and times of the script: a date is a real counting days since 30 December 1899, its
// fraction the time of day. The texts use one fixed format whatever the locale is: short date
// "yyyy-mm-dd", long time "hh:nn:ss", and both joined by a blank for a date with a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ScriptDate {

struct TDateParts {
  int Year = 0, Month = 0, Day = 0;
};

struct TTimeParts {
  int Hour = 0, Minute = 0, Second = 0, MSec = 0;
};

// False for an impossible date (years 1 to 9999).
bool EncodeDate(int Year, int Month, int Day, double& Out);
// False for an impossible time of day.
bool EncodeTime(int Hour, int Minute, int Second, int MSec, double& Out);
// False when D lies outside the years 1 to 9999 or is not a number.
bool DecodeDate(double D, TDateParts& Out);
TTimeParts DecodeTime(double D);
// 1 for Sunday to 7 for Saturday.
int DayOfWeek(double D);
// D moved by N months, the day clamped to the new month's length, the time kept.
bool IncMonth(double D, int N, double& Out);

// The local date and time now.
double Now();

std::u16string DateToText(double D);
std::u16string TimeToText(double D);
// Date, then the time when it is not midnight; only the time when the date part is 0.
std::u16string DateTimeToText(double D);
bool TextToDate(std::u16string_view S, double& Out);
bool TextToTime(std::u16string_view S, double& Out);
bool TextToDateTime(std::u16string_view S, double& Out);

// Format specifiers (any case): c, d, dd, ddd, dddd, ddddd, dddddd, m, mm, mmm, mmmm (minutes
// right after h or hh), y/yy, yyyy, h, hh, n, nn, s, ss, z, zzz, t, tt, am/pm, a/p, ampm, "/"
// (the date separator "-"), ":", and quoted literals; other characters are copied.
std::u16string FormatDateTime(std::u16string_view Format, double D);

}  // namespace ScriptDate
