/*
 * Converts script date values to and from calendar parts, clock parts and text. Calendar work goes
 * through a day count from 1970: EncodeDate checks the parts and adds kUnixEpochOffset, DecodeDate
 * checks the range and subtracts it. The text readers split their input with ReadFields and leave
 * the range checks to EncodeDate and EncodeTime. FormatDateTime decodes the value once in
 * TDateFormatter, which then walks the format from left to right and remembers whether an hour
 * came before. For a negative date the time still runs forward from midnight, so IncMonth and
 * TextToDateTime subtract the fraction there instead of adding it.
 */
#include "script/uScriptDate.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

#include "script/uScriptText.h"

namespace ScriptDate {

namespace {

constexpr double kMSecsPerDay = 86400000.0;
// Days from 30 December 1899 to 1 January 1970.
constexpr int64_t kUnixEpochOffset = 25569;
// The day numbers of 1 January 0001 and 31 December 9999.
constexpr double kMinDay = -693593;
constexpr double kMaxDay = 2958465;

const char* const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

bool IsLeap(int Y) { return (Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0; }

// M must be 1 to 12 because it indexes kDays directly; callers make sure of that before the call.
int DaysInMonth(int Y, int M) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (M == 2 && IsLeap(Y)) ? 29 : kDays[M - 1];
}

// Days since 1 January 1970 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t Y, int M, int D) {
  // Counts the year from March, so January and February belong to the year before and a leap day
  // comes last.
  Y -= M <= 2;
  const int64_t Era = (Y >= 0 ? Y : Y - 399) / 400;
  const int64_t Yoe = Y - Era * 400;
  // Days since 1 March: 1 April gives 155 / 5 = 31, 1 February gives 1685 / 5 = 337.
  const int64_t Doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const int64_t Doe = Yoe * 365 + Yoe / 4 - Yoe / 100 + Doy;
  // An era of 400 years has 146097 days; 719468 is the count at 1 January 1970, which thus gives
  // 0.
  return Era * 146097 + Doe - 719468;
}

TDateParts CivilFromDays(int64_t Z) {
  Z += 719468;
  const int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const int64_t Doe = Z - Era * 146097;
  // Takes out the leap days passed so far, so that dividing by 365 gives a year from 0 to 399. The
  // last term keeps the final day of an era, 146096, in year 399 instead of 400.
  const int64_t Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
  const int64_t Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100);
  const int64_t Mp = (5 * Doy + 2) / 153;
  TDateParts P;
  P.Day = static_cast<int>(Doy - (153 * Mp + 2) / 5 + 1);
  P.Month = static_cast<int>(Mp < 10 ? Mp + 3 : Mp - 9);
  P.Year = static_cast<int>(Yoe + Era * 400 + (P.Month <= 2));
  return P;
}

std::u16string Pad(int V, size_t Width) {
  std::u16string S = ScriptText::IntToText(V);
  while (S.size() < Width) S.insert(S.begin(), u'0');
  return S;
}

// Reads unsigned decimal fields separated by any of Separators; false on anything else.
bool ReadFields(std::u16string_view S, std::u16string_view Separators, std::vector<int>& Fields) {
  Fields.clear();
  size_t i = 0;
  while (true) {
    // A field takes at most nine digits, which fits an int; a tenth digit is then met where a
    // separator must stand and refuses the text.
    const size_t Start = i;
    int64_t V = 0;
    while (i < S.size() && ScriptText::IsDigit(S[i]) && i - Start < 9) V = V * 10 + (S[i++] - u'0');
    // No digit here means an empty text, or a separator that is leading, doubled or last.
    if (i == Start) return false;
    Fields.push_back(static_cast<int>(V));
    if (i == S.size()) return true;
    if (Separators.find(S[i]) == std::u16string_view::npos) return false;
    ++i;
  }
}

// Prefix must be in capitals, since only S is converted. At must not exceed S.size(), or the
// unsigned subtraction wraps around.
bool StartsWithNoCase(std::u16string_view S, size_t At, std::u16string_view Prefix) {
  if (S.size() - At < Prefix.size()) return false;
  for (size_t k = 0; k < Prefix.size(); ++k) {
    if (ScriptText::UpCase(S[At + k]) != Prefix[k]) return false;
  }
  return true;
}

// Length of an am/pm specifier at At (0: none).
size_t AmPmLength(std::u16string_view F, size_t At) {
  if (StartsWithNoCase(F, At, u"AM/PM")) return 5;
  if (StartsWithNoCase(F, At, u"AMPM")) return 4;
  if (StartsWithNoCase(F, At, u"A/P")) return 3;
  return 0;
}

// Letters beyond Max are left for the next step: with Max 4, yyyyyy is read as yyyy and then yy.
size_t RunLength(std::u16string_view F, size_t At, size_t Max) {
  const char16_t C = ScriptText::UpCase(F[At]);
  size_t n = 1;
  while (At + n < F.size() && n < Max && ScriptText::UpCase(F[At + n]) == C) ++n;
  return n;
}

class TDateFormatter {
 public:
  TDateFormatter(std::u16string_view F, double D) : FFormat(F), FValue(D) {
    // When this fails, FDate keeps its zeros and Month must not use it as an index.
    FHasDate = DecodeDate(D, FDate);
    FTime = DecodeTime(D);
    // Looks through the whole format ahead, because an am/pm specifier may stand after the hour
    // that it changes.
    for (size_t k = 0; k < F.size(); ++k) {
      if (AmPmLength(F, k)) FTwelveHour = true;
    }
  }

  std::u16string Run() {
    size_t i = 0;
    while (i < FFormat.size()) i = Step(i);
    return FOut;
  }

 private:
  std::u16string_view FFormat;
  double FValue;
  bool FHasDate;
  TDateParts FDate;
  TTimeParts FTime;
  bool FTwelveHour = false;
  // Set by h or hh and kept over copied characters, quoted text and am/pm, so that the mm of
  // "hh:mm" means minutes. The other specifiers clear it.
  bool FAfterHour = false;
  std::u16string FOut;

  void Put(const char* S) { FOut += ScriptText::U(S); }

  size_t Step(size_t i) {
    const char16_t C = FFormat[i];
    const char16_t Up = ScriptText::UpCase(C);
    if (C == u'"' || C == u'\'') return Quoted(i);
    // Must come before the switch, which would copy the a and take the m for a month.
    if (const size_t L = AmPmLength(FFormat, i)) return AmPm(i, L);
    size_t n = 1;
    switch (Up) {
      case u'Y': n = RunLength(FFormat, i, 4);
        FOut += n <= 2 ? Pad(FDate.Year % 100, 2) : Pad(FDate.Year, 4);
        break;
      case u'M': n = RunLength(FFormat, i, 4); Month(n); break;
      case u'D': n = RunLength(FFormat, i, 6); Day(n); break;
      case u'H': {
        n = RunLength(FFormat, i, 2);
        int H = FTime.Hour;
        // Midnight and noon both become 12, and 13 becomes 1.
        if (FTwelveHour) H = (H % 12 == 0) ? 12 : H % 12;
        FOut += Pad(H, n);
        FAfterHour = true;
        return i + n;
      }
      case u'N': n = RunLength(FFormat, i, 2); FOut += Pad(FTime.Minute, n); break;
      case u'S': n = RunLength(FFormat, i, 2); FOut += Pad(FTime.Second, n); break;
      case u'Z': n = RunLength(FFormat, i, 3); FOut += Pad(FTime.MSec, n >= 3 ? 3 : 1); break;
      case u'T': n = RunLength(FFormat, i, 2);
        FOut += n == 1 ? Pad(FTime.Hour, 2) + u":" + Pad(FTime.Minute, 2) : TimeToText(FValue);
        break;
      case u'C': FOut += DateTimeToText(FValue); break;
      case u'/': FOut += u'-'; return i + 1;
      default: FOut += C; return i + 1;
    }
    FAfterHour = false;
    return i + n;
  }

  // Copies the text without its quotes; if the closing quote is absent, the literal runs to the
  // end of the format.
  size_t Quoted(size_t i) {
    const char16_t Q = FFormat[i];
    size_t k = i + 1;
    while (k < FFormat.size() && FFormat[k] != Q) FOut += FFormat[k++];
    return k < FFormat.size() ? k + 1 : k;
  }

  size_t AmPm(size_t i, size_t L) {
    const bool Pm = FTime.Hour >= 12;
    const bool Lower = FFormat[i] == u'a';
    if (L == 3) {
      FOut += Lower ? (Pm ? u'p' : u'a') : (Pm ? u'P' : u'A');
    } else {
      // The five-letter form follows the case of its first letter, while ampm gives capitals in
      // either case.
      FOut += Lower && L == 5 ? (Pm ? u"pm" : u"am") : (Pm ? u"PM" : u"AM");
    }
    return i + L;
  }

  void Month(size_t n) {
    if (FAfterHour && n <= 2) {
      FOut += Pad(FTime.Minute, n);
      return;
    }
    // Month 0 of an undecoded date would index before the name tables.
    if (!FHasDate) return;
    if (n <= 2) FOut += Pad(FDate.Month, n);
    else Put(n == 3 ? kShortMonths[FDate.Month - 1] : kLongMonths[FDate.Month - 1]);
  }

  // The longest form runs a second formatter, whose format has no dddddd, so the nesting stops
  // there.
  void Day(size_t n) {
    const int Dow = DayOfWeek(FValue) - 1;
    if (n <= 2) FOut += Pad(FDate.Day, n);
    else if (n == 3) Put(kShortDays[Dow]);
    else if (n == 4) Put(kLongDays[Dow]);
    else if (n == 5) FOut += DateToText(FValue);
    else FOut += TDateFormatter(u"dddd, d mmmm yyyy", FValue).Run();
  }
};

}  // namespace

bool EncodeDate(int Year, int Month, int Day, double& Out) {
  // The month is tested before DaysInMonth is called with it. On failure Out stays untouched.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month)) {
    return false;
  }
  Out = static_cast<double>(DaysFromCivil(Year, Month, Day) + kUnixEpochOffset);
  return true;
}

bool EncodeTime(int Hour, int Minute, int Second, int MSec, double& Out) {
  if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 || MSec < 0 || MSec > 999) {
    return false;
  }
  Out = (((Hour * 60.0 + Minute) * 60.0 + Second) * 1000.0 + MSec) / kMSecsPerDay;
  return true;
}

bool DecodeDate(double D, TDateParts& Out) {
  if (!(D >= kMinDay && D < kMaxDay + 1)) return false;
  // Truncation goes towards zero, so -1.25 is day -1, 29 December 1899, and DecodeTime reads its
  // fraction as 06:00.
  Out = CivilFromDays(static_cast<int64_t>(std::trunc(D)) - kUnixEpochOffset);
  return true;
}

TTimeParts DecodeTime(double D) {
  TTimeParts P;
  if (!std::isfinite(D)) return P;
  double MSecs = std::nearbyint(std::fabs(D - std::trunc(D)) * kMSecsPerDay);
  // A fraction just below 1 can round up to a full day, which would give hour 24; it is held at
  // 23:59:59.999.
  if (MSecs >= kMSecsPerDay) MSecs = kMSecsPerDay - 1;
  int64_t M = static_cast<int64_t>(MSecs);
  P.MSec = static_cast<int>(M % 1000);
  M /= 1000;
  P.Second = static_cast<int>(M % 60);
  M /= 60;
  P.Minute = static_cast<int>(M % 60);
  P.Hour = static_cast<int>(M / 60);
  return P;
}

int DayOfWeek(double D) {
  if (!std::isfinite(D)) return 1;
  const int64_t Day = static_cast<int64_t>(std::trunc(D));
  // Day 0 gives 6 + 1 = 7, a Saturday. Adding 7 before the second remainder keeps negative days in
  // range.
  return static_cast<int>(((Day + 6) % 7 + 7) % 7) + 1;
}

bool IncMonth(double D, int N, double& Out) {
  TDateParts P;
  if (!DecodeDate(D, P)) return false;
  // Months are counted from 0 in 64 bits, so that adding N cannot overflow and division splits
  // year and month again.
  int64_t Months = static_cast<int64_t>(P.Year) * 12 + (P.Month - 1) + N;
  const int Year = static_cast<int>(Months / 12);
  const int Month = static_cast<int>(Months % 12) + 1;
  if (Months < 0 || Year < 1 || Year > 9999) return false;
  // 31 January moved by one month becomes 28 or 29 February.
  const int Day = std::min(P.Day, DaysInMonth(Year, Month));
  double NewDate;
  if (!EncodeDate(Year, Month, Day, NewDate)) return false;
  const double Frac = std::fabs(D - std::trunc(D));
  Out = NewDate >= 0 ? NewDate + Frac : NewDate - Frac;
  return true;
}

double Now() {
  const auto T = std::chrono::system_clock::now();
  const std::time_t Secs = std::chrono::system_clock::to_time_t(T);
  std::tm Local{};
  localtime_r(&Secs, &Local);
  const auto Ms = std::chrono::duration_cast<std::chrono::milliseconds>(T.time_since_epoch()).count() % 1000;
  double Date = 0, Time = 0;
  EncodeDate(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday, Date);
  // A leap second can be reported as 60, which EncodeTime would refuse.
  EncodeTime(Local.tm_hour, Local.tm_min, std::min(Local.tm_sec, 59), static_cast<int>(Ms), Time);
  return Date + Time;
}

std::u16string DateToText(double D) {
  TDateParts P;
  if (!DecodeDate(D, P)) return ScriptText::FloatToGeneral(D);
  return Pad(P.Year, 4) + u"-" + Pad(P.Month, 2) + u"-" + Pad(P.Day, 2);
}

std::u16string TimeToText(double D) {
  const TTimeParts P = DecodeTime(D);
  return Pad(P.Hour, 2) + u":" + Pad(P.Minute, 2) + u":" + Pad(P.Second, 2);
}

std::u16string DateTimeToText(double D) {
  if (!std::isfinite(D)) return ScriptText::FloatToGeneral(D);
  const bool HasTime = D != std::trunc(D);
  // 0.25 gives "06:00:00", but exactly 0 has no time and gives "1899-12-30".
  if (std::trunc(D) == 0 && HasTime) return TimeToText(D);
  return HasTime ? DateToText(D) + u" " + TimeToText(D) : DateToText(D);
}

bool TextToDate(std::u16string_view S, double& Out) {
  std::vector<int> F;
  if (!ReadFields(ScriptText::Trim(S), u"-/.", F) || F.size() != 3) return false;
  return EncodeDate(F[0], F[1], F[2], Out);
}

bool TextToTime(std::u16string_view S, double& Out) {
  std::u16string T = ScriptText::Trim(S);
  int Shift = -1;  // -1: 24-hour clock; 0: AM; 12: PM
  if (T.size() > 2 && (StartsWithNoCase(T, T.size() - 2, u"AM") || StartsWithNoCase(T, T.size() - 2, u"PM"))) {
    Shift = ScriptText::UpCase(T[T.size() - 2]) == u'P' ? 12 : 0;
    T = ScriptText::Trim(std::u16string_view(T).substr(0, T.size() - 2));
  }
  std::vector<int> F;
  if (!ReadFields(T, u":.", F) || F.size() < 2 || F.size() > 4) return false;
  if (F.size() == 4 && T.find(u'.') == std::u16string::npos) return false;
  int H = F[0];
  if (Shift >= 0) {
    if (H < 1 || H > 12) return false;
    // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
    H = H % 12 + Shift;
  }
  return EncodeTime(H, F[1], F.size() > 2 ? F[2] : 0, F.size() > 3 ? F[3] : 0, Out);
}

bool TextToDateTime(std::u16string_view S, double& Out) {
  const std::u16string T = ScriptText::Trim(S);
  const size_t Blank = T.find(u' ');
  if (Blank == std::u16string::npos) {
    // Dots are allowed in both kinds of text and the date is tried first: "10.11.12" is a date,
    // while "10.20.30" has no month 20 and is read as a time.
    return TextToDate(T, Out) || TextToTime(T, Out);
  }
  double Date = 0, Time = 0;
  if (!TextToDate(std::u16string_view(T).substr(0, Blank), Date)) return false;
  if (!TextToTime(std::u16string_view(T).substr(Blank + 1), Time)) return false;
  Out = Date >= 0 ? Date + Time : Date - Time;
  return true;
}

std::u16string FormatDateTime(std::u16string_view Format, double D) {
  if (Format.empty()) return DateTimeToText(D);
  return TDateFormatter(Format, D).Run();
}

}  // namespace ScriptDate
