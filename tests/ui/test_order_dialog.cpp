// The number dialog: rows shown and the size it shrinks to, and its answer to the scripts.
#include <QTimer>

#include "geometry/uUtils.h"
#include "ui/MainFormFixture.h"
#include "ui/uOrderDialog.h"

// The window shrinks and grows with the rows shown, 24 pixels for each: 137 for one, 161 for two,
// 185 for three.
TEST_F(MainFormTest, TheNumberDialogShowsTheAskedRows) {
  struct TCase {
    int Amount;
    bool Row2, Row3;
    int Height;
  } Cases[] = {{1, false, false, 137}, {2, true, false, 161}, {3, true, true, 185}};
  TOrderDialog Dialog;
  EXPECT_EQ(Dialog.windowTitle(), "Input cuboid orders");
  EXPECT_EQ(Dialog.RowLabel(0), "Width");
  for (const TCase& C : Cases) {
    // Row labels go in from the last row to the first: row 0 takes the final argument, "One", and
    // row 2 takes "Three".
    Dialog.SetNumberOfOrders(C.Amount, "Caption", "Three", "Two", "One");
    EXPECT_EQ(Dialog.RowVisible(1), C.Row2) << C.Amount;
    EXPECT_EQ(Dialog.RowVisible(2), C.Row3) << C.Amount;
    EXPECT_EQ(Dialog.height(), C.Height) << C.Amount;
    EXPECT_EQ(Dialog.RowLabel(0), "One");
    EXPECT_EQ(Dialog.RowLabel(2), "Three");
  }
}

TEST_F(MainFormTest, RequestNumbersGoesThroughTheSharedDialog) {
  Start();
  std::vector<int32_t> Values{4, 5};
  // RequestNumbers returns only once the dialog is closed, so the answer has to be queued before
  // the call.
  QTimer::singleShot(50, [] {
    TOrderDialog& Dialog = TOrderDialog::Instance();
    EXPECT_EQ(Dialog.windowTitle(), "Sizes");
    EXPECT_EQ(Dialog.Value(1), 5);
    Dialog.SetValue(0, 7);
    Dialog.accept();
  });
  EXPECT_TRUE(THostHooks::RequestNumbers("Sizes", {"Width", "Height"}, Values));
  EXPECT_EQ(Values, (std::vector<int32_t>{7, 5}));

  QTimer::singleShot(50, [] { TOrderDialog::Instance().reject(); });
  // Rejecting returns false and must leave Values alone: the 7 is still the one accepted above.
  EXPECT_FALSE(THostHooks::RequestNumbers("Sizes", {"Width"}, Values));
  EXPECT_EQ(Values[0], 7);
}
