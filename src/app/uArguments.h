// The program's command line: its switches, in any order and any case, and the one file to open,
// wherever it stands among them. Qt's own options (-platform, -style...) are taken out by
// QApplication before this reads the rest; --help and --version are answered before that, so that
// they work where no window can be made. Owns nothing.
#pragma once

#include <QString>
#include <QStringList>

struct TArguments {
  bool Help = false;
  bool Version = false;
  bool HideLogo = false;
  bool ReportMemoryLeaks = false;
  bool CheckFileAge = false;
  bool Bench = false;
  QStringList BenchDocuments;  // the arguments after --bench
  QString File;                // the first argument that is not a switch; empty: none
  QStringList IgnoredFiles;    // further files: the window opens one
  QStringList Unknown;         // switches the program does not know

  // What the window gets: the file first (it opens the first parameter), then the switches it reads.
  QStringList WindowParameters() const;
  // One line per unknown switch and ignored file, for standard error; empty when there is none.
  QString Problems() const;
};

// Args without the program's name. A word starting with '-' is a switch unless it names a file
// that exists; after "--" every word is a file.
TArguments ReadArguments(const QStringList& Args);
// Whether the raw command line asks for --help or --version: answered before QApplication exists.
bool AsksHelpOrVersion(int argc, char** argv);
QString HelpText();
QString VersionText();
