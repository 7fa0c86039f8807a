// TUtils: program-wide helpers every layer uses: the log and warning entry points, the start
// folder, colour texts, the comma-separated token reader, angle normalisation and the one
// random generator. THostHooks: the slots through which the core reaches the user interface
// without depending on it (message box, pending-event processing, number dialog).
// Every slot starts empty; an empty slot does nothing (the number dialog answers "cancelled").
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "geometry/uReal.h"

// 24-bit colour, red in the low byte; -1 no colour, -2 a face that is not filled.
using TColor = int32_t;

class TUtils {
 public:
  using TMessageHandler = std::function<void(const std::string&)>;

  TUtils() = delete;

  static void SetLogHandler(TMessageHandler Handler);
  static void SetWarningHandler(TMessageHandler Handler);
  static void Log(const std::string& Message);
  static void LogWarning(const std::string& Message);
  // The handlers in force, so that a caller can put them back after replacing them.
  static const TMessageHandler& LogHandler() { return FLogHandler; }
  static const TMessageHandler& WarningHandler() { return FWarningHandler; }

  // Folder of the running executable, ending with "/".
  static std::string GetStartDir();
  // The first regular file Folder + Name, for the folders in order ("" is the current folder),
  // trying Name as written first and then, when it holds backslashes, with each "\" turned into
  // "/": a backslash is an ordinary character in a file name here, but relative paths stored by
  // older versions used it as the separator. An absolute Name is tried alone. "" when none exists.
  static std::string FindFile(const std::string& Name, const std::vector<std::string>& Folders);

  // Hex digits from the start ("$" skipped); stops at the first other character; wraps in 32 bits.
  static int32_t HexToInt(const std::string& Value);
  // "RRGGBB", or a decimal integer when the text starts with "-" ("-1" is no colour).
  static TColor StrToColor(const std::string& S);
  // "RRGGBB" upper case; "-1" for no colour. Other negative values (the "not filled" marker)
  // are written in decimal so that StrToColor reads them back unchanged.
  static std::string ColorToStr(TColor Color);
  // Removes characters below code 33 from both ends.
  static std::string Trim(const std::string& S);
  // Returns the text before the first separator and removes it and the separator from S;
  // without a separator returns all of S and leaves S empty.
  static std::string Parse(std::string& S, const std::string& Separators);
  // Parse with ",", trimmed, decimal; 0 when unreadable.
  static int32_t ParseInt(std::string& S);
  // Into [−π + 1e-5, π]: a half turn is always +π.
  static TReal PrivPi(TReal Angle);

  // The program's one generator, seeded from the clock on first use unless a seed was set.
  static std::mt19937& Random();
  static void SetRandomSeed(uint32_t Seed);
  // Uniform in [0, N); 0 when N <= 0.
  static int32_t RandomInt(int32_t N);
  // Uniform in [0, 1).
  static double RandomReal();

 private:
  static TMessageHandler FLogHandler;
  static TMessageHandler FWarningHandler;
};

// Host hooks filled by the program at start-up; tests and the command-line tool may fill them.
class THostHooks {
 public:
  using TShowMessage = std::function<void(const std::string&)>;
  using TProcessEvents = std::function<void()>;
  // Caption, row names (empty: show the dialog as it was last prepared) and values in/out.
  // Returns true when the user confirmed.
  using TNumberDialog =
      std::function<bool(const std::string& Caption, const std::vector<std::string>& Names, std::vector<int32_t>& Values)>;

  THostHooks() = delete;

  static TShowMessage ShowMessageHandler;
  static TProcessEvents ProcessEventsHandler;
  static TNumberDialog NumberDialogHandler;

  static void ShowMessage(const std::string& Message);
  static void ProcessEvents();
  static bool RequestNumbers(const std::string& Caption, const std::vector<std::string>& Names,
                             std::vector<int32_t>& Values);
  // Empties every slot, including the log and warning handlers of TUtils.
  static void Reset();
};

// The files a piece of work read or looked for: a document's load notes the document, the
// documents its LoadFrom commands include, the script files it includes and the vector images,
// including those it looked for and did not find, so that a window that watches them sees an
// author's every save. Notes go to the recorder of the calling thread, when there is one.
class TFileReadLog {
 public:
  // Starts recording on this thread until the recorder goes; recorders do not nest (the inner
  // one records, the outer one is back when it goes).
  TFileReadLog();
  ~TFileReadLog();
  TFileReadLog(const TFileReadLog&) = delete;
  TFileReadLog& operator=(const TFileReadLog&) = delete;

  // Every file noted, once each, in the order first noted.
  const std::vector<std::string>& Files() const { return FFiles; }
  static void Note(const std::string& FileName);

 private:
  std::vector<std::string> FFiles;
  TFileReadLog* FOuter = nullptr;
};
