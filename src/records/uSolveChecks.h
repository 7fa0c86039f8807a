// What a solve record may hold, for text that comes from outside the program (an imported CSV):
// the bounds of times and move counts, the rules of names, dates in the forms people's tools
// write, and text made safe to print. Defined in uSolve.cpp beside the texts of a solve; IsDateText
// (uSolve.h) takes only dates that exist, from 1970 on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// A date as TSolve::Date writes it, from that form or the one spreadsheets write
// ("2024-05-01 12:34:56", taken as UTC); nullopt for anything else.
std::optional<std::string> ParseDateText(const std::string& Text);

// The bounds of what a record can hold: a time of 1 ms up to 100 days, a move count up to ten
// million. Beyond them a time would overflow the statistics, and no solve takes that long.
inline constexpr int64_t kMinTimeMs = 1;
inline constexpr int64_t kMaxTimeMs = 100LL * 24 * 60 * 60 * 1000;
inline constexpr int32_t kMaxMoveCount = 10'000'000;

// Names people give and read: sessions (up to 100 bytes, as the statistics window takes them) and
// puzzles (up to 255). What is wrong with the name ("a session name must not ..."), "" when fine.
inline constexpr size_t kMaxSessionName = 100;
inline constexpr size_t kMaxPuzzleName = 255;
std::string SessionNameProblem(const std::string& Name);
std::string PuzzleNameProblem(const std::string& Name);

// Whether Text is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(const std::string& Text);
// Whether Text holds a control character: C0 other than those in Allowed, DEL, or C1.
bool HasControl(const std::string& Text, const char* Allowed = "");
// Text safe to print on a terminal: control characters and bytes that are not UTF-8 are written as
// \xNN; longer than MaxBytes, it is cut and ends with "...".
std::string PrintableText(const std::string& Text, size_t MaxBytes = std::string::npos);
