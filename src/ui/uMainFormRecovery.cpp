// What keeps the user's work through a crash and through damaged files: the recovery journal's
// start, its records after every move and its replay at the next start; damaged files the
// program owns set aside; the saved window placement fitted to the screens there are.
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <cstdio>

#include "files/uFileAccess.h"
#include "files/uLibrary.h"
#include "files/uRecoveryJournal.h"
#include "records/uSolveStore.h"
#include "ui/uInstanceSlot.h"
#include "ui/uMainForm.h"
#include "ui/uToolWindowSettings.h"

namespace {
// The window as designed; a saved placement that is no use falls back to it.
const QSize kDesignedSize(1076, 615);
// A settings file is a few kilobytes; one of megabytes is not ours.
constexpr qint64 kMaxSettingsBytes = 1 << 20;
}  // namespace

void TMainForm::JournalStart() {
  if (FJournal && CurrentPuzzle && !FStandIn) FJournal->Start(*CurrentPuzzle);
}

void TMainForm::JournalSync() {
  if (FJournal && CurrentPuzzle && !FStandIn) FJournal->Sync(*CurrentPuzzle);
}

namespace {
QString Listed(const std::vector<std::string>& Names) {
  QStringList Quoted;
  for (const std::string& Name : Names) Quoted << QString::fromStdString(Name);
  return Quoted.join(" and ");
}
}  // namespace

bool TMainForm::RecoverFromJournal(bool Adopt, QString& KeptAs, bool& Skipped) {
  Skipped = false;
  if (!FJournal->Exists()) {
    FJournal->EndRecovery();  // a mark left without a journal holds nothing
    return false;
  }
  auto Report = [this](const QString& Text) {
    LogWarning(Text);
    ShowNote(Text);
    std::fprintf(stderr, "quorvex: %s\n", qPrintable(Text));
  };
  if (!FJournal->BeginRecovery()) {
    // The start before this one died in the middle of this very recovery: trying again would die
    // again, every time.
    const auto Kept = FJournal->SetAside();
    FJournal->EndRecovery();
    Skipped = true;
    Report("The last start ended while recovering the last session's puzzle, so the recovery was skipped" +
           (Kept.empty() ? QString(".") : "; its journal and snapshot were kept as " + Listed(Kept) + "."));
    return false;
  }
  TRecoveryJournal::TReplayResult Result = FJournal->Replay();
  if (!Result.Puzzle) {
    const auto Kept = FJournal->SetAside();
    FJournal->EndRecovery();
    Report("The last session's recovery journal could not be replayed (" + QString::fromStdString(Result.Error) + ")" +
           (Kept.empty() ? QString(".") : "; it was set aside as " + Listed(Kept) + "."));
    return false;
  }
  // A journal damaged part-way gives what stood before the damage; the files go aside before a
  // new journal could take the place of the old one and its snapshot.
  QString Damage;
  if (!Result.Whole) {
    const auto Kept = FJournal->SetAside();
    Damage = " up to a damaged record (" + QString::fromStdString(Result.Error) + ")" +
             (Kept.empty() ? QString() : "; the journal and its snapshot were kept as " + Listed(Kept));
  }
  const QString Replayed = QString("%1 change%2 replayed").arg(Result.Records).arg(Result.Records == 1 ? "" : "s");
  if (Adopt) {
    try {
      // The new journal replaces the old one only once it stands, so the state is never unkept.
      AdoptPuzzle(std::move(Result.Puzzle));
      // The names of the moves are read from the puzzle's document, which may have changed since
      // the journal was written and no longer load: found here, that is a failed recovery and not
      // an error every later start runs into again.
      Notation();
    } catch (const std::exception& E) {
      const auto Kept = FJournal->SetAside();
      FJournal->EndRecovery();
      Report("The last session's puzzle could not be shown (" + QString::fromStdString(E.what()) + ")" +
             (Kept.empty() ? QString(".") : "; its journal and snapshot were kept as " + Listed(Kept) + "."));
      return false;
    }
    const QString Text = Damage.isEmpty() ? "Recovered the last session's puzzle (" + Replayed + ")."
                                          : "Recovered the last session's puzzle" + Damage + "; " + Replayed + ".";
    if (Damage.isEmpty()) {
      Log(Text);
      ShowNote(Text);
    } else {
      Report(Text);
    }
    return true;
  }
  FJournal->EndRecovery();
  KeptAs = WritableFolder() + "Recovered" + FSlot->Suffix() + ".cub";
  try {
    TLibrary::PuzzleSaveToStreamFile(*Result.Puzzle, KeptAs.toStdString());
  } catch (const std::exception& E) {
    LogWarning("The recovered puzzle could not be kept: " + QString::fromStdString(E.what()));
    KeptAs.clear();
    return false;
  }
  if (Damage.isEmpty()) FJournal->Forget();
  const QString Text = "The last session's puzzle was recovered" + Damage + " (" + Replayed + ") and kept as " +
                       KeptAs + ".";
  Log(Text);
  ShowNote(Text);
  return false;
}

void TMainForm::SetAsideDamaged(const QString& FileName, const QString& Why) {
  // Renamed whatever it is (a link itself, never what it points to); a folder is never removed.
  const QString Bad = QString::fromStdString(SetFileAside(FileName.toStdString()));
  const bool Moved = !Bad.isEmpty();
  if (!Moved) QFile::remove(FileName);
  const QString Text = FileName + " is damaged (" + Why + "); " +
                       (Moved ? "it was set aside as " + Bad : QString("it was removed")) + " and defaults are used.";
  LogWarning(Text);
  ShowNote(Text);
  std::fprintf(stderr, "quorvex: %s\n", qPrintable(Text));
}

void TMainForm::CheckSettingsFile() {
  const QString FileName = SettingsFileName();
  // Nothing but a regular file is opened: a pipe would keep the start waiting for ever, a device
  // reading for ever.
  const int Kind = RegularFileCheck(FileName.toStdString());
  if (IsMissingFile(Kind)) return;
  QFile File(FileName);
  QString Why;
  if (Kind != 0) {
    Why = "it is not a regular file";
  } else if (File.size() > kMaxSettingsBytes) {
    Why = "it is far too large";
  } else if (!File.open(QIODevice::ReadOnly)) {
    return;  // unreadable is not damaged: the defaults are used and nothing is overwritten here
  } else {
    const QByteArray Bytes = File.readAll();
    File.close();
    QStringDecoder Utf8(QStringDecoder::Utf8);
    [[maybe_unused]] const QString Text = Utf8(Bytes);
    if (Bytes.contains('\0') || Utf8.hasError())
      Why = "it holds binary data";
    else if (QSettings(FileName, QSettings::IniFormat).status() != QSettings::NoError)
      Why = "it cannot be read as settings";
  }
  if (!Why.isEmpty()) SetAsideDamaged(FileName, Why);
}

void TMainForm::CheckRecordFiles() {
  const std::string Database = DefaultSolveDatabase();
  const int Kind = RegularFileCheck(Database);
  if (Kind != 0 && !IsMissingFile(Kind)) SetAsideDamaged(QString::fromStdString(Database), "it is not a regular file");
}

void TMainForm::WriteAllSettings(QSettings& Ini) {
  WriteSettings(Ini);
  if (GraphicsEngine) GraphicsEngine->SaveIni(Ini);
}

void TMainForm::CaptureSettingsBaseline() {
  QTemporaryDir Scratch;
  if (!Scratch.isValid()) return;
  QSettings Fresh(Scratch.filePath("scratch.ini"), QSettings::IniFormat);
  WriteAllSettings(Fresh);
  const QSettings Ini(SettingsFileName(), QSettings::IniFormat);
  for (const QString& Key : Fresh.allKeys())
    FSettingsAtStart[Key] = (Ini.contains(Key) ? Ini.value(Key) : Fresh.value(Key)).toString();
}

void TMainForm::WriteChangedSettings(const std::function<void(QSettings&)>& Write) {
  QTemporaryDir Scratch;
  if (!Scratch.isValid()) return;
  QSettings Fresh(Scratch.filePath("scratch.ini"), QSettings::IniFormat);
  Write(Fresh);
  QSettings Ini(SettingsFileName(), QSettings::IniFormat);
  for (const QString& Key : Fresh.allKeys()) {
    const QVariant Value = Fresh.value(Key);
    const auto Was = FSettingsAtStart.constFind(Key);
    if (Was != FSettingsAtStart.constEnd() && *Was == Value.toString() && Ini.contains(Key)) continue;
    Ini.setValue(Key, Value);
    FSettingsAtStart[Key] = Value.toString();
  }
  Ini.sync();
}

void TMainForm::RestoreFormGeometry(const QPoint& TopLeft, const QSize& Size, bool Maximized) {
  RestoreWindowPlacement(*this, TopLeft, Size, Maximized, kDesignedSize);
}

void TMainForm::ShowNote(const QString& Text) {
  if (FNotePanel) FNotePanel->setText(Text);
}

QString TMainForm::NoteText() const { return FNotePanel ? FNotePanel->text() : QString(); }
