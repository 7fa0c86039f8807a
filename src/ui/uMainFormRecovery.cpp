// What keeps the user's work through a crash and through damaged files: the recovery journal's
// start, its records after every move and its replay at the next start; damaged files the
// program owns set aside; the saved window placement fitted to the screens there are.
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "files/uLibrary.h"
#include "files/uRecoveryJournal.h"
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

bool TMainForm::RecoverFromJournal(bool Adopt, QString& KeptAs) {
  if (!FJournal->Exists()) return false;
  TRecoveryJournal::TReplayResult Result = FJournal->Replay();
  if (!Result.Puzzle) {
    const QString Bad = QString::fromStdString(FJournal->SetAside());
    const QString Text = "The last session's recovery journal could not be replayed (" +
                         QString::fromStdString(Result.Error) + ")" +
                         (Bad.isEmpty() ? QString(".") : "; it was set aside as " + Bad + ".");
    LogWarning(Text);
    ShowNote(Text);
    return false;
  }
  if (Adopt) {
    // The new journal replaces the old one only once it stands, so the state is never unkept.
    AdoptPuzzle(std::move(Result.Puzzle));
    const QString Text = QString("Recovered the last session's puzzle (%1 changes replayed).").arg(Result.Records);
    Log(Text);
    ShowNote(Text);
    return true;
  }
  KeptAs = WritableFolder() + "Recovered" + FSlot->Suffix() + ".cub";
  try {
    TLibrary::PuzzleSaveToStreamFile(*Result.Puzzle, KeptAs.toStdString());
  } catch (const std::exception& E) {
    LogWarning("The recovered puzzle could not be kept: " + QString::fromStdString(E.what()));
    KeptAs.clear();
    return false;
  }
  FJournal->Forget();
  const QString Text = "The last session's puzzle was recovered and kept as " + KeptAs + ".";
  Log(Text);
  ShowNote(Text);
  return false;
}

void TMainForm::SetAsideDamaged(const QString& FileName, const QString& Why) {
  const QString Bad = FileName + ".bad";
  QFile::remove(Bad);
  const bool Moved = QFile::rename(FileName, Bad);
  if (!Moved) QFile::remove(FileName);
  const QString Text = FileName + " is damaged (" + Why + "); " +
                       (Moved ? "it was set aside as " + Bad : QString("it was removed")) + " and defaults are used.";
  LogWarning(Text);
  ShowNote(Text);
}

void TMainForm::CheckSettingsFile() {
  const QString FileName = SettingsFileName();
  QFile File(FileName);
  if (!File.exists()) return;
  QString Why;
  if (File.size() > kMaxSettingsBytes) {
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
