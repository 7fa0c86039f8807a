// The colour-mode and debug pages: clicks that edit the puzzle instead of turning it, the part
// range, the pre-script, the log, translucency and moving between the pages.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <cmath>

#include "files/uXmlReadWrite.h"
#include "model/uFace.h"
#include "model/uPartUtils.h"
#include "ui/MainFormFixture.h"

namespace {

// The pre-script is program-wide; no test may leave one behind for the next.
struct TPreScriptGuard {
  // A destructor, so the script is cleared even when a failed ASSERT leaves the test early.
  ~TPreScriptGuard() { TXmlReadWrite::PreScript.clear(); }
};

}  // namespace

class PagesTest : public MainFormTest {
 protected:
  // The lookup needs both the object name and the type T to match. A miss is reported as a failure
  // but still returns null, so a test that goes on to use the pointer asserts it first.
  template <class T>
  T* Control(const char* Name) {
    T* Found = Form->findChild<T*>(Name);
    EXPECT_NE(Found, nullptr) << Name;
    return Found;
  }

  void Choose(const char* RadioName) { Control<QRadioButton>(RadioName)->click(); }

  // Press and release fall on the same point with no move between them, so no drag can start. The
  // release names the left button as its cause but reports no button as still held.
  void Click(QPoint At, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton, Modifiers);
    Mouse(QEvent::MouseButtonRelease, At, Qt::LeftButton, Qt::NoButton, Modifiers);
  }

  // What the view shows at a point: the part and face a click there would pick.
  std::pair<TPart*, TFace*> PickAt(QPoint At) {
    // Select leaves its result in the static fields of TSelection. They are copied out and then
    // cleared, so that a lookup made by the test is not left behind as a selection for the next
    // click.
    Form->GraphicsEngine->Select(Form->CurrentPuzzle.get(), At.x(), At.y());
    const std::pair<TPart*, TFace*> Picked{TSelection::SelectedPart, TSelection::SelectedFace};
    TSelection::Clear();
    return Picked;
  }

  // Compares addresses only and never reads through Part, so it may be asked about a part that has
  // already been taken out of the puzzle; the answer is then -1.
  int PartIndex(const TPart* Part) const {
    const auto& Parts = Form->CurrentPuzzle->FParts;
    for (size_t i = 0; i < Parts.size(); ++i)
      if (Parts[i].get() == Part) return static_cast<int>(i);
    return -1;
  }

  // Counts the faces of hidden parts too. The comparison adds 1 for a match and 0 otherwise.
  int FacesOfColor(TColor Color) const {
    int Count = 0;
    for (const auto& Part : Form->CurrentPuzzle->FParts)
      for (const auto& Face : Part->Faces()) Count += Face->Color == Color;
    return Count;
  }

  // Two turns and one undo: both histories hold a record.
  void FillHistories() {
    const QPoint At = StickerPoint();
    ASSERT_GE(At.x(), 0);
    // The first drag turns a layer, so the second one looks for a sticker again instead of reusing
    // At. Two records less one undo leave one in each history.
    Drag(At, QPoint(100, 0), Qt::LeftButton);
    Drag(StickerPoint(), QPoint(0, 100), Qt::LeftButton);
    Form->CmdUndo(Qt::NoModifier);
    ASSERT_EQ(Form->CurrentPuzzle->UndoCount(), 1);
    ASSERT_EQ(Form->CurrentPuzzle->RedoStack.size(), 1u);
  }

  // Repaints first and returns a deep copy, which later painting cannot alter. Tests that must
  // prove a click redrew the view compare F.Bitmap() itself, since a call to this would do the
  // redrawing for them.
  QImage Picture() {
    Form->RepaintView();
    return Form->Bitmap().copy();
  }

  // A point of the page shown where no control is.
  QPoint PageBackground() {
    QWidget* Page = Form->RightPanel()->currentWidget();
    // Lets pending layout work finish, so that childAt below sees the controls of a page just
    // switched to where they really are.
    QCoreApplication::processEvents();
    // Climbs the middle column from the bottom edge, 4 pixels at a time, until no child widget
    // covers the point.
    for (int y = Page->height() - 2; y > 0; y -= 4)
      if (!Page->childAt(Page->width() / 2, y)) return QPoint(Page->width() / 2, y);
    ADD_FAILURE() << "no free background on page " << Form->RightPanel()->currentIndex();
    return QPoint(1, 1);
  }

  // Sends the release straight to the page, without a press and without Qt looking for the widget
  // under the point. A point over a child control therefore reaches the page as well, which the
  // page cycling test relies on.
  void MouseUpOnPage(QPoint At, Qt::KeyboardModifiers Modifiers) {
    QWidget* Page = Form->RightPanel()->currentWidget();
    QMouseEvent Event(QEvent::MouseButtonRelease, QPointF(At), QPointF(Page->mapToGlobal(At)), Qt::LeftButton,
                      Qt::NoButton, Modifiers);
    QCoreApplication::sendEvent(Page, &Event);
  }
};

TEST_F(PagesTest, AClickWithTurnChosenChangesNothing) {
  TMainForm& F = Start();
  Choose("rbTurn");
  const QPoint At = StickerPoint();
  ASSERT_GE(At.x(), 0);
  // Part and face are taken before the click, so the checks below look at the very objects it
  // could have edited.
  const auto [Part, Face] = PickAt(At);
  const size_t Parts = F.CurrentPuzzle->FParts.size();
  const TColor Color = Face->Color;
  Click(At);
  EXPECT_EQ(F.CurrentPuzzle->FParts.size(), Parts);
  EXPECT_TRUE(Part->Visible());
  EXPECT_TRUE(Face->IsStickerVisible);
  EXPECT_EQ(Face->Color, Color);
}

TEST_F(PagesTest, HidePartHidesTheClickedPartAndTheNextClickReachesThePartBehind) {
  TMainForm& F = Start();
  Choose("rbHidePart");
  const QPoint At = StickerPoint();
  ASSERT_GE(At.x(), 0);
  // Must be picked before the click: once this part is hidden, the same point gives the part
  // behind it.
  TPart* Front = PickAt(At).first;
  const size_t Parts = F.CurrentPuzzle->FParts.size();
  const QImage Before = Picture();
  Click(At);
  EXPECT_FALSE(Front->Visible());
  // Reads the bitmap as the click left it; Picture() would repaint and so cover up a missing
  // redraw.
  EXPECT_NE(F.Bitmap(), Before) << "the view was not redrawn without the part";

  TPart* Behind = PickAt(At).first;
  ASSERT_NE(Behind, nullptr);
  EXPECT_NE(Behind, Front);
  Click(At);
  EXPECT_FALSE(Behind->Visible());
  EXPECT_FALSE(Front->Visible());
  EXPECT_EQ(F.CurrentPuzzle->FParts.size(), Parts) << "hiding removes nothing";

  // Hidden parts stay hidden through a turn.
  Choose("rbTurn");
  // The point is sought afresh, because two parts are now hidden at At and it may no longer show a
  // sticker.
  Drag(StickerPoint(), QPoint(100, 0), Qt::LeftButton);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 1);
  EXPECT_FALSE(Front->Visible());
  EXPECT_FALSE(Behind->Visible());
}

TEST_F(PagesTest, RemovePartTakesTheClickedPartOutAndEmptiesTheHistories) {
  TMainForm& F = Start();
  // Both histories must hold something, or finding them empty after the click would prove nothing.
  FillHistories();
  Choose("rbRemovePart");
  const QPoint At = StickerPoint();
  ASSERT_GE(At.x(), 0);
  TPart* Clicked = PickAt(At).first;
  const size_t Parts = F.CurrentPuzzle->FParts.size();
  const QImage Before = Picture();
  Click(At);
  EXPECT_EQ(F.CurrentPuzzle->FParts.size(), Parts - 1);
  // Clicked may point to a destroyed part from here on, so only its address is used.
  EXPECT_EQ(PartIndex(Clicked), -1);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 0);
  EXPECT_TRUE(F.CurrentPuzzle->RedoStack.empty());
  EXPECT_NE(F.Bitmap(), Before);
  // The click picked again: the selection shows a part that still exists.
  EXPECT_TRUE(TSelection::LastSelectedPart == nullptr || PartIndex(TSelection::LastSelectedPart) >= 0);
  // The puzzle still turns after the removal.
  Choose("rbTurn");
  Drag(StickerPoint(), QPoint(100, 0), Qt::LeftButton);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 1);
}

TEST_F(PagesTest, RemovePartLeavesThePartsOfATurnLeftHangingAlone) {
  TMainForm& F = Start();
  const QPoint At = StickerPoint();
  ASSERT_GE(At.x(), 0);
  // Released while Shift is still held: the layers stay where the drag left them.
  Mouse(QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton);
  // Five moves take the pointer from 10 to 50 pixels away, enough to start the turn and carry the
  // layer with it.
  for (int i = 1; i <= 5; ++i) Mouse(QEvent::MouseMove, At + QPoint(10 * i, 0), Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, At + QPoint(50, 0), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
  ASSERT_EQ(F.CurrentPuzzle->TurningState, tsMidTurn);

  Choose("rbRemovePart");
  const size_t Parts = F.CurrentPuzzle->FParts.size();
  // Only the press is sent before the count is checked, because the release that follows ends the
  // hanging turn and would mix the two effects.
  Mouse(QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(F.CurrentPuzzle->FParts.size(), Parts);
  // The turn can still be finished.
  Mouse(QEvent::MouseButtonRelease, At, Qt::LeftButton, Qt::NoButton);
  // This release comes without Shift, so the turn is completed and the puzzle is free again.
  EXPECT_EQ(F.CurrentPuzzle->TurningState, tsFree);
}

TEST_F(PagesTest, HideStickerTogglesTheClickedSticker) {
  TMainForm& F = Start();
  Choose("rbHideSticker");
  const QPoint At = StickerPoint();
  ASSERT_GE(At.x(), 0);
  TFace* Face = PickAt(At).second;
  const QImage Before = Picture();
  Click(At);
  EXPECT_FALSE(Face->IsStickerVisible);
  EXPECT_NE(F.Bitmap(), Before) << "the sticker is still drawn";
  // Hiding the sticker leaves its face pickable, so a second click on the same point finds it and
  // brings the sticker back, with the picture equal to the first one.
  Click(At);
  EXPECT_TRUE(Face->IsStickerVisible);
  EXPECT_EQ(F.Bitmap(), Before);
}

TEST_F(PagesTest, StickerAndChangeColorRecolourOneFaceOrTheWholeColour) {
  struct TCase {
    const char* Radio;
    bool WholeColour;
  } Cases[] = {{"rbFaceColor", false}, {"rbChangeColor", true}};
  for (const TCase& C : Cases) {
    // Each case starts a form of its own; a colour changed in the first would otherwise upset the
    // counts of the second.
    TMainForm& F = Start();
    Choose(C.Radio);
    const QPoint At = StickerPoint();
    ASSERT_GE(At.x(), 0) << C.Radio;
    TFace* Face = PickAt(At).second;
    const TColor Old = Face->Color;
    const int SameColour = FacesOfColor(Old);
    // With a single face of this colour both modes would give the same counts, and the test could
    // not tell them apart.
    ASSERT_GT(SameColour, 1) << C.Radio;

    // Cancelling the dialog changes nothing.
    QColor Offered;
    // An invalid QColor stands for a cancelled dialog. The lambda holds a reference to Offered and
    // is replaced below, before Offered goes out of scope.
    F.AskColor = [&Offered](const QColor& Initial, const QString&) {
      Offered = Initial;
      return QColor();
    };
    Click(At);
    EXPECT_EQ(Offered.rgb(), ModelColorToRgb(Old)) << C.Radio << ": the dialog starts with the face's colour";
    EXPECT_EQ(Face->Color, Old) << C.Radio;

    const QColor Chosen(10, 20, 30);
    const TColor New = RgbToModelColor(Chosen.rgb());
    // The new colour must not be on the puzzle yet, so that each face counted with it later was
    // recoloured by the click.
    ASSERT_EQ(FacesOfColor(New), 0);
    F.AskColor = [Chosen](const QColor&, const QString&) { return Chosen; };
    const QImage Before = Picture();
    Click(At);
    EXPECT_EQ(Face->Color, New) << C.Radio;
    // If 9 faces share the old colour, rbFaceColor gives 1 new and 8 old, while rbChangeColor
    // gives 9 new and 0 old.
    EXPECT_EQ(FacesOfColor(New), C.WholeColour ? SameColour : 1) << C.Radio;
    EXPECT_EQ(FacesOfColor(Old), C.WholeColour ? 0 : SameColour - 1) << C.Radio;
    EXPECT_NE(F.Bitmap(), Before) << C.Radio;
    Abandon();  // the next case starts from the shipped colours
  }
}

TEST_F(PagesTest, ChangeColorOnAnUncolouredFaceRecoloursOnlyUncolouredFaces) {
  TMainForm& F = Start();
  Choose("rbChangeColor");
  const QPoint At = StickerPoint();
  ASSERT_GE(At.x(), 0);
  TFace* Face = PickAt(At).second;
  const TColor Sticker = Face->Color;
  const int StickerFaces = FacesOfColor(Sticker);
  // The face is made uncoloured by hand, and the count on the next line includes it. It has
  // thereby left its sticker group, which is why that group ends one smaller though the click must
  // not touch it.
  Face->Color = -1;
  const int Uncoloured = FacesOfColor(-1);
  F.AskColor = [](const QColor&, const QString&) { return QColor(1, 2, 3); };
  Click(At);
  EXPECT_EQ(FacesOfColor(-1), 0);
  EXPECT_EQ(FacesOfColor(RgbToModelColor(qRgb(1, 2, 3))), Uncoloured);
  EXPECT_EQ(FacesOfColor(Sticker), StickerFaces - 1);
}

TEST_F(PagesTest, ShiftClickMergesTheLastPartWithTheClickedOneAndEmptiesTheHistories) {
  TMainForm& F = Start();
  FillHistories();
  // A neighbour of the first part: the two share an inner face.
  const QPoint First = StickerPoint();
  ASSERT_GE(First.x(), 0);
  TPart* A = PickAt(First).first;
  QPoint Second(-1, -1);
  // Searches outwards from the first point, 10 to 195 pixels in steps of 5, to the right, left,
  // down and up. The break leaves only the inner loop; the test of Second.x() then ends the outer
  // one.
  for (int d = 10; d < 200 && Second.x() < 0; d += 5)
    for (const QPoint Step : {QPoint(d, 0), QPoint(-d, 0), QPoint(0, d), QPoint(0, -d)}) {
      TPart* B = PickAt(First + Step).first;
      TPart Merged;
      // The trial merge goes into a local part and serves only to ask whether the two can be
      // joined. Different parts alone are not enough, since the nearest other part need not share
      // a face.
      if (B && B != A && TPartUtils::CombineParts(*A, *B, Merged)) {
        Second = First + Step;
        break;
      }
    }
  ASSERT_GE(Second.x(), 0) << "no neighbouring part found in the view";
  TPart* B = PickAt(Second).first;
  const size_t Parts = F.CurrentPuzzle->FParts.size();

  Choose("rbTurn");
  // The plain click marks A as the last selected part, and the Shift click then merges it with the
  // part under the pointer. Both points were found beforehand, so no pick by the test comes
  // between the clicks.
  Click(First);
  EXPECT_EQ(TSelection::LastSelectedPart, A);
  Click(Second, Qt::ShiftModifier);
  EXPECT_EQ(F.CurrentPuzzle->FParts.size(), Parts - 1);
  // Two parts go out and one new one comes in: the count falls by one, and neither old address is
  // found any more.
  EXPECT_EQ(PartIndex(A), -1);
  EXPECT_EQ(PartIndex(B), -1);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 0);
  EXPECT_TRUE(F.CurrentPuzzle->RedoStack.empty());
  // Both places now show the one merged part.
  TPart* AtFirst = PickAt(First).first;
  // Checked on its own, because two failed picks would both be null and pass the comparison below.
  EXPECT_NE(AtFirst, nullptr);
  EXPECT_EQ(AtFirst, PickAt(Second).first);
}

TEST_F(PagesTest, ShiftClickOnTheSamePartMergesNothing) {
  TMainForm& F = Start();
  const QPoint At = StickerPoint();
  ASSERT_GE(At.x(), 0);
  const size_t Parts = F.CurrentPuzzle->FParts.size();
  // Marks the part, so that the Shift click really has a last part to merge with, namely the
  // clicked one itself.
  Click(At);
  Click(At, Qt::ShiftModifier);
  EXPECT_EQ(F.CurrentPuzzle->FParts.size(), Parts);
}

TEST_F(PagesTest, ThePartRangeShowsOnlyTheChosenParts) {
  TMainForm& F = Start();
  auto* From = Control<QSlider>("tbShowFrom");
  auto* To = Control<QSlider>("tbShowTo");
  auto* Label = Control<QLabel>("lFromTo");
  ASSERT_TRUE(From && To && Label);
  const int Parts = static_cast<int>(F.CurrentPuzzle->FParts.size());
  ASSERT_GT(Parts, 3);
  // The maximum is the number of parts, not one less, because position 0 means all parts. Position
  // n stands for part n - 1, so 3 shows as "2-2".
  EXPECT_EQ(From->maximum(), Parts);
  EXPECT_EQ(To->maximum(), Parts);
  EXPECT_EQ(Label->text(), "All Visible");
  const QImage All = Picture();

  From->setValue(3);  // drags "to" along
  EXPECT_EQ(To->value(), 3);
  EXPECT_EQ(Label->text(), "2-2");
  EXPECT_EQ(F.GraphicsEngine->PartsFrom(), 2);
  EXPECT_EQ(F.GraphicsEngine->PartsTo(), 2);
  const QImage OnlyPart2 = Picture();
  EXPECT_NE(OnlyPart2, All);

  // Moving the upper end alone widens the range: position 5 is part 4, and the lower end stays at
  // part 2.
  To->setValue(5);
  EXPECT_EQ(Label->text(), "2-4");
  // Back at 0 the lower slider pulls the upper one down with it, and the engine gets -1, its value
  // for no limit.
  From->setValue(0);
  EXPECT_EQ(To->value(), 0);
  EXPECT_EQ(Label->text(), "All Visible");
  EXPECT_EQ(F.GraphicsEngine->PartsFrom(), -1);

  // The same picture as with every other part hidden.
  for (size_t i = 0; i < F.CurrentPuzzle->FParts.size(); ++i) F.CurrentPuzzle->FParts[i]->SetVisible(i == 2);
  // Visibility was set on the parts directly, past the form, so the engine has to be told to
  // compute its drawing anew.
  F.GraphicsEngine->ReCalc();
  EXPECT_EQ(Picture(), OnlyPart2);
}

TEST_F(PagesTest, LoadingAPuzzleShowsAllPartsAgain) {
  TMainForm& F = Start();
  // Narrows the range first, so that the load has something to reset; the indexes belong to the
  // parts of the old puzzle.
  Control<QSlider>("tbShowFrom")->setValue(3);
  ASSERT_EQ(Control<QLabel>("lFromTo")->text(), "2-2");
  ASSERT_TRUE(F.LoadPuzzleFromFile(QUORVEX_SOURCE_DIR "/tests/fixtures/xml/cube3.xml"));
  EXPECT_EQ(Control<QSlider>("tbShowFrom")->value(), 0);
  EXPECT_EQ(Control<QSlider>("tbShowTo")->value(), 0);
  EXPECT_EQ(Control<QLabel>("lFromTo")->text(), "All Visible");
  EXPECT_EQ(F.GraphicsEngine->PartsFrom(), -1);
  EXPECT_EQ(F.GraphicsEngine->PartsTo(), -1);
}

TEST_F(PagesTest, ThePreScriptRunsOnTheNextLoad) {
  TPreScriptGuard Guard;
  TMainForm& F = Start();
  auto* Memo = Control<QPlainTextEdit>("memoPreScript");
  ASSERT_NE(Memo, nullptr);
  Memo->setPlainText("Log('pre-script ran')");
  // The text reaches the program-wide script as soon as it is in the memo, while the script itself
  // waits for the next load.
  EXPECT_EQ(TXmlReadWrite::PreScript, "Log('pre-script ran')");
  EXPECT_TRUE(F.LogLines().filter("pre-script ran").isEmpty()) << "it runs only when a document loads";
  ASSERT_TRUE(F.LoadPuzzleFromFile(QUORVEX_SOURCE_DIR "/tests/fixtures/xml/cube3.xml"));
  EXPECT_EQ(F.LogLines().filter("pre-script ran").size(), 1);

  // A broken pre-script fails the load, as any script error in the document would.
  Memo->setPlainText("x := ;");
  // The script error comes out of the load as an exception, not as a false result.
  EXPECT_THROW(F.LoadPuzzleFromFile(QUORVEX_SOURCE_DIR "/tests/fixtures/xml/cube3.xml"), std::exception);
  // Emptying the memo also empties the shared script, and the load below shows that the failed one
  // did no lasting harm.
  Memo->clear();
  EXPECT_TRUE(TXmlReadWrite::PreScript.empty());
  EXPECT_TRUE(F.LoadPuzzleFromFile(QUORVEX_SOURCE_DIR "/tests/fixtures/xml/cube3.xml"));
}

TEST_F(PagesTest, TheClearButtonAndADoubleClickEmptyTheLog) {
  TMainForm& F = Start();
  auto* Memo = Control<QPlainTextEdit>("memoLog");
  ASSERT_NE(Memo, nullptr);
  const std::function<void()> Clearers[] = {
      [&] { Control<QPushButton>("sbLogClear")->click(); },
      [&] {
        // A QPlainTextEdit gets its mouse events through its viewport, so the double click is sent
        // there and not to the memo.
        QWidget* Viewport = Memo->viewport();
        QMouseEvent Event(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(Viewport->mapToGlobal(QPoint(5, 5))),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Viewport, &Event);
      },
  };
  F.RightPanel()->setCurrentWidget(F.DebugPage());
  for (size_t i = 0; i < std::size(Clearers); ++i) {
    // Each way of clearing gets a fresh line; without it the second would find the log already
    // empty and pass unused.
    F.Log("something to clear");
    ASSERT_FALSE(F.LogLines().isEmpty());
    ASSERT_TRUE(Memo->toPlainText().contains("something to clear"));
    Clearers[i]();
    EXPECT_TRUE(F.LogLines().isEmpty()) << "way " << i;
    EXPECT_TRUE(Memo->toPlainText().isEmpty()) << "way " << i;
  }
}

TEST_F(PagesTest, SplitOrderWritesItsFindingsToTheLog) {
  TMainForm& F = Start();
  QPushButton* SplitOrder = nullptr;
  // The button is found by its caption, not by an object name, so a changed caption fails the
  // assertion below.
  for (QPushButton* B : F.DebugPage()->findChildren<QPushButton*>())
    if (B->text() == "Split Order") SplitOrder = B;
  ASSERT_NE(SplitOrder, nullptr);
  // Starting the form may have logged lines already, so the test asks for growth and not merely
  // for a log that is not empty.
  const qsizetype Before = F.LogLines().size();
  SplitOrder->click();
  EXPECT_GT(F.LogLines().size(), Before);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join("\n").toStdString();
}

TEST_F(PagesTest, AMouseUpOnThePageBackgroundCyclesThePages) {
  TMainForm& F = Start();
  QStackedWidget* Panel = F.RightPanel();
  ASSERT_EQ(Panel->currentIndex(), 0);
  MouseUpOnPage(PageBackground(), Qt::NoModifier);
  EXPECT_EQ(Panel->currentIndex(), 0) << "the normal page needs Shift";

  F.Log("written while the normal page is shown");
  MouseUpOnPage(PageBackground(), Qt::ShiftModifier);
  EXPECT_EQ(Panel->currentWidget(), F.ColorPage());
  MouseUpOnPage(PageBackground(), Qt::NoModifier);
  EXPECT_EQ(Panel->currentWidget(), F.DebugPage());
  // A line logged while another page was in front must not be lost: the memo has it once the debug
  // page is shown.
  EXPECT_TRUE(Control<QPlainTextEdit>("memoLog")->toPlainText().contains("written while the normal page is shown"));
  MouseUpOnPage(PageBackground(), Qt::NoModifier);
  EXPECT_EQ(Panel->currentIndex(), 0);

  // A mouse-up on a control is not on the background.
  MouseUpOnPage(PageBackground(), Qt::ShiftModifier);
  ASSERT_EQ(Panel->currentWidget(), F.ColorPage());
  QWidget* Label = F.ColorPage()->findChild<QLabel*>();
  ASSERT_NE(Label, nullptr);
  QCoreApplication::processEvents();
  // Makes sure the label really covers the point; otherwise the release below would land on free
  // background and the page would rightly change.
  ASSERT_EQ(F.ColorPage()->childAt(Label->geometry().center()), Label);
  MouseUpOnPage(Label->geometry().center(), Qt::NoModifier);
  EXPECT_EQ(Panel->currentWidget(), F.ColorPage());
}

TEST_F(PagesTest, ReturnShowsTheNormalPageFromEitherPage) {
  TMainForm& F = Start();
  for (QWidget* Page : {F.ColorPage(), F.DebugPage()}) {
    // Goes to the page directly, so this test does not depend on cycling by mouse.
    F.RightPanel()->setCurrentWidget(Page);
    QPushButton* Return = nullptr;
    for (QPushButton* B : Page->findChildren<QPushButton*>())
      if (B->text() == "Return") Return = B;
    ASSERT_NE(Return, nullptr);
    Return->click();
    EXPECT_EQ(F.RightPanel()->currentIndex(), 0);
  }
}

TEST_F(PagesTest, BlendMakesTheWindowTranslucent) {
  TMainForm& F = Start();
  auto* Blend = Control<QSlider>("tbBlend");
  ASSERT_NE(Blend, nullptr);
  // Opacity falls by 12 of 255 for each step of the slider: position 10 gives 255 - 120 = 135 and
  // position 20 gives 15. Position 0 comes last and shows that the window becomes fully opaque
  // again.
  const struct {
    int Position;
    int Opacity;
  } Cases[] = {{10, 135}, {20, 15}, {1, 243}, {0, 255}};
  for (const auto& C : Cases) {
    Blend->setValue(C.Position);
    // Qt reports opacity as a fraction from 0 to 1, so it is scaled back to 255 and rounded before
    // the comparison.
    EXPECT_EQ(std::lround(F.windowOpacity() * 255), C.Opacity) << "position " << C.Position;
  }
}
