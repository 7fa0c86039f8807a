// The library window's tags: the Tags column, and the facet check lists beside the text filter
// narrowing the table and the grid (any ticked value within a kind, every kind ticked, and the
// text filter on top), on a small library of tagged documents.
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QToolButton>
#include <iterator>

#include "ui/SmallLibraryFixture.h"
#include "ui/uLibraryForm.h"
#include "ui/uTagFacets.h"

namespace {

constexpr int kNameColumn = 1, kTagsColumn = 10;

struct TDocument {
  const char* File;
  const char* Name;
  const char* Tags;
};

const TDocument kDocuments[] = {
    {"alpha.xml", "Alpha cube", "shape:cube mechanism:face-turning family:nxnxn difficulty:3"},
    {"beta.xml", "Beta cube", "shape:cube mechanism:vertex-turning family:skewb difficulty:2"},
    {"gamma.xml", "Gamma ball", "shape:dodecahedron mechanism:face-turning mechanism:deep-cut difficulty:3"},
    {"delta.xml", "Delta plain", ""},
    {"epsilon.xml", "Epsilon pyramid", "shape:tetrahedron mechanism:face-turning gift era:classic"},
};

}  // namespace

class LibraryFacetsTest : public SmallLibraryTest {
 protected:
  TLibraryForm& Library() {
    for (const TDocument& D : kDocuments) WriteHeader(D.File, D.Name, D.Tags);
    Start();
    Form->ShowLibrary();
    QCoreApplication::processEvents();
    return *Form->LibraryForm();
  }

  // Ticks "kind:value" in its check list, as a click on the item does.
  static void Tick(TLibraryForm& L, const QString& Choice, bool On = true) {
    QListWidget* List = L.Facets()->List(Choice.section(':', 0, 0));
    ASSERT_NE(List, nullptr) << Choice.toStdString();
    for (int i = 0; i < List->count(); ++i)
      if (List->item(i)->data(Qt::UserRole).toString() == Choice.section(':', 1))
        return List->item(i)->setCheckState(On ? Qt::Checked : Qt::Unchecked);
    FAIL() << "no value " << Choice.toStdString();
  }

  static QStringList Names(const TLibraryForm& L) {
    QStringList Result;
    for (int Row = 0; Row < L.Grid()->rowCount(); ++Row) Result << L.Grid()->item(Row, kNameColumn)->text();
    Result.sort();
    return Result;
  }

  static QStringList PictureNames(const TLibraryForm& L) {
    QStringList Result;
    for (int Row = 0; Row < L.Pictures()->count(); ++Row) Result << L.Pictures()->item(Row)->text();
    Result.sort();
    return Result;
  }
};

TEST_F(LibraryFacetsTest, TheTagsColumnAndOneCheckListPerKindWithCounts) {
  TLibraryForm& L = Library();
  EXPECT_EQ(L.Grid()->horizontalHeaderItem(kTagsColumn)->text(), "Tags");
  ASSERT_EQ(L.Grid()->rowCount(), static_cast<int>(std::size(kDocuments)));
  for (int Row = 0; Row < L.Grid()->rowCount(); ++Row) {
    const QString Name = L.Grid()->item(Row, kNameColumn)->text();
    for (const TDocument& D : kDocuments) {
      if (Name != D.Name) continue;
      EXPECT_EQ(L.Grid()->item(Row, kTagsColumn)->text(), D.Tags) << D.Name;
    }
  }
  // The usual kinds in their order, a kind of the documents' own, free tags last.
  EXPECT_EQ(L.Facets()->Kinds(), (QStringList{"shape", "mechanism", "family", "difficulty", "era", "other"}));
  struct TCase {
    const char* Kind;
    QStringList Items;
    const char* Caption;
  } Cases[] = {
      {"shape", {"cube (2)", "dodecahedron (1)", "tetrahedron (1)"}, "Shape"},
      {"mechanism", {"deep-cut (1)", "face-turning (3)", "vertex-turning (1)"}, "Mechanism"},
      {"difficulty", {"2 (1)", "3 (2)"}, "Difficulty"},
      {"other", {"gift (1)"}, "Others"},
      {"era", {"classic (1)"}, "era"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Kind);
    QListWidget* List = L.Facets()->List(C.Kind);
    ASSERT_NE(List, nullptr);
    QStringList Items;
    for (int i = 0; i < List->count(); ++i) Items << List->item(i)->text();
    EXPECT_EQ(Items, C.Items);
    EXPECT_EQ(L.Facets()->Button(C.Kind)->text(), C.Caption);
  }
}

TEST_F(LibraryFacetsTest, TickedValuesNarrowTheTableAndTheGridTogetherWithTheTextFilter) {
  TLibraryForm& L = Library();
  struct TCase {
    QStringList Ticked;
    const char* Text;
    QStringList Listed;
  } Cases[] = {
      {{}, "", {"Alpha cube", "Beta cube", "Delta plain", "Epsilon pyramid", "Gamma ball"}},
      {{"shape:cube"}, "", {"Alpha cube", "Beta cube"}},
      // Within a kind any ticked value admits.
      {{"shape:cube", "shape:dodecahedron"}, "", {"Alpha cube", "Beta cube", "Gamma ball"}},
      // Across kinds every kind must be met.
      {{"shape:cube", "mechanism:face-turning"}, "", {"Alpha cube"}},
      {{"mechanism:deep-cut", "difficulty:3"}, "", {"Gamma ball"}},
      // An entry without a tag of a ticked kind is left out.
      {{"mechanism:face-turning", "mechanism:vertex-turning", "difficulty:3"}, "", {"Alpha cube", "Gamma ball"}},
      {{"other:gift"}, "", {"Epsilon pyramid"}},
      {{"shape:cube", "difficulty:2", "era:classic"}, "", {}},
      // The text filter applies on top of the ticks.
      {{"mechanism:face-turning"}, "cube", {"Alpha cube"}},
      {{}, "cube", {"Alpha cube", "Beta cube"}},
      {{"shape:tetrahedron"}, "cube", {}},
  };
  for (const bool Pictures : {false, true}) {
    L.ShowPictures(Pictures);
    for (const TCase& C : Cases) {
      SCOPED_TRACE((C.Ticked.join(' ') + " / " + C.Text + (Pictures ? " / grid" : " / table")).toStdString());
      L.Facets()->Clear();
      for (const QString& Choice : C.Ticked) Tick(L, Choice);
      L.FilterEdit()->setText(C.Text);
      // An empty table keeps one empty row.
      EXPECT_EQ(Names(L).join('|').toStdString(), C.Listed.join('|').toStdString());
      if (Pictures) {
        EXPECT_EQ(PictureNames(L).join('|').toStdString(), C.Listed.join('|').toStdString());
      }
    }
  }
  // A tick undone widens the list again.
  L.FilterEdit()->clear();
  L.Facets()->Clear();
  Tick(L, "shape:cube");
  Tick(L, "mechanism:vertex-turning");
  EXPECT_EQ(Names(L), (QStringList{"Beta cube"}));
  EXPECT_EQ(L.Facets()->Button("mechanism")->text(), "Mechanism: vertex-turning");
  Tick(L, "mechanism:vertex-turning", false);
  EXPECT_EQ(Names(L), (QStringList{"Alpha cube", "Beta cube"}));
  EXPECT_EQ(L.Facets()->Button("mechanism")->text(), "Mechanism");
}
