/*
 * Sorts the command line's words into switches and files, then builds from them what the window
 * and standard error are given. ReadArguments makes one pass and fills a TArguments, which
 * WindowParameters and Problems later read without changing it. AsksHelpOrVersion is a separate
 * scan of the raw argv, and shares IsHelp and IsVersion with that pass so both accept the same
 * spellings.
 */
#include "app/uArguments.h"

#include <QFileInfo>

#ifndef QUORVEX_VERSION
// Has to be a string literal, since VersionText joins it to its neighbours at compile time.
#define QUORVEX_VERSION "0.0.0"
#endif

namespace {

bool Is(const QString& Arg, const char* Name) { return Arg.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0; }

// The long forms ignore case, but -h and -? must match exactly, so "-H" ends up among the unknown
// switches.
bool IsHelp(const QString& Arg) { return Is(Arg, "--help") || Is(Arg, "-help") || Arg == "-h" || Arg == "-?"; }
bool IsVersion(const QString& Arg) { return Is(Arg, "--version") || Is(Arg, "-version") || Arg == "-v"; }

}  // namespace

TArguments ReadArguments(const QStringList& Args) {
  TArguments A;
  bool FilesOnly = false;
  for (const QString& Arg : Args) {
    // Once --bench is seen, each later word is a document, even "--help" or "--".
    if (A.Bench) {
      A.BenchDocuments << Arg;
      continue;
    }
    // A lone "-" counts as a file. The disk is asked last, so only words that look like switches
    // cost a lookup.
    const bool Switch = !FilesOnly && Arg.startsWith('-') && Arg.size() > 1 && !QFileInfo::exists(Arg);
    if (!Switch) {
      if (A.File.isEmpty())
        A.File = Arg;
      else
        A.IgnoredFiles << Arg;
    } else if (Arg == "--") {
      FilesOnly = true;
    } else if (IsHelp(Arg)) {
      A.Help = true;
    } else if (IsVersion(Arg)) {
      A.Version = true;
    } else if (Is(Arg, "-HideLogo")) {
      A.HideLogo = true;
    } else if (Is(Arg, "-ReportMemoryLeaks")) {
      A.ReportMemoryLeaks = true;
    } else if (Is(Arg, "-checkfileage")) {
      A.CheckFileAge = true;
    } else if (Arg == "--bench") {
      A.Bench = true;
    } else {
      A.Unknown << Arg;
    }
  }
  return A;
}

QStringList TArguments::WindowParameters() const {
  QStringList Params;
  if (!File.isEmpty()) Params << File;
  // Switches go out in one fixed spelling, whatever case the user typed.
  if (HideLogo) Params << "-HideLogo";
  if (CheckFileAge) Params << "-checkfileage";
  return Params;
}

QString TArguments::Problems() const {
  QString Text;
  for (const QString& S : Unknown)
    Text += "quorvex: unknown switch '" + S + "' ignored (quorvex --help lists the switches)\n";
  for (const QString& F : IgnoredFiles) Text += "quorvex: only one file is opened; '" + F + "' ignored\n";
  return Text;
}

bool AsksHelpOrVersion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const QString Arg = QString::fromLocal8Bit(argv[i]);
    // Words after these two are files or documents, so "quorvex -- --help" does not ask for help.
    if (Arg == "--" || Arg == "--bench") return false;
    if ((IsHelp(Arg) || IsVersion(Arg)) && !QFileInfo::exists(Arg)) return true;
  }
  return false;
}

QString HelpText() {
  return "Usage: quorvex [FILE] [-HideLogo] [-checkfileage] [-ReportMemoryLeaks]\n"
         "       quorvex --help | --version\n"
         "\n"
         "Opens a window showing a twisty puzzle in 3D.\n"
         "\n"
         "  FILE                a definition document (.xml) or a saved state (.cub) to open\n"
         "                      instead of the last state; it may stand anywhere among the switches\n"
         "  -HideLogo           start without the splash window\n"
         "  -checkfileage       read again every document of the library whose time changed\n"
         "  -ReportMemoryLeaks  on exit, print the heap still allocated beyond the start\n"
         "  --help, --version   print this text or the version and exit\n"
         "  --                  every argument after it is a file, even one starting with '-'\n"
         "\n"
         "Switches are not case-sensitive. An unknown switch is reported and the program starts\n"
         "without it. Qt's own options (-platform, -style...) are accepted too.\n";
}

QString VersionText() { return QStringLiteral("quorvex " QUORVEX_VERSION "\n"); }
