// A main window whose program folder holds only the documents a test writes into
// "Puzzles/Test", for the library window's tests that need a library they control: a few
// documents to draw, or a table of tagged ones to filter. Its cache is not shared with the
// tests that run on the shipped library.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>

#include "ui/MainFormFixture.h"

class SmallLibraryTest : public MainFormTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Xdg = std::make_unique<TXdgFolders>(Dir.root());
    ASSERT_TRUE(QDir(Dir.path()).mkpath("Puzzles/Test"));
    TLibrary::SetProgramDir(Dir.path().toStdString() + "/");
  }

  void TearDown() override {
    Form.reset();
    TLibrary::SetProgramDir("");
    Xdg.reset();
  }

  QString Document(const QString& Name) const { return Path("Puzzles/Test/" + Name); }

  void Write(const QString& FileName, const QByteArray& Text) {
    QFile File(Document(FileName));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(Text);
  }

  // A document with a header only: enough for the library to list it.
  void WriteHeader(const QString& FileName, const QString& Name, const QString& Tags) {
    Write(FileName, QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml Data_Version=\"2\">\n"
                            "  <Interface>\n    <Name>%1</Name>\n    <Menu>Shelf</Menu>\n    <Tags>%2</Tags>\n"
                            "  </Interface>\n</xml>\n")
                        .arg(Name, Tags)
                        .toUtf8());
  }
};
