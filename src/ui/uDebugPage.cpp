// The debug page: the log, the part-range filter, the pre-script that every definition
// document runs first, and the split-order diagnostic.
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "files/uXmlReadWrite.h"
#include "render/uBsp.h"
#include "ui/uMainForm.h"

namespace {

// A double click on the log memo empties the log, as its "X" button does.
class TLogDoubleClickFilter : public QObject {
 public:
  // The callback is kept for the filter's whole life, so whatever it captures must live at least
  // as long.
  TLogDoubleClickFilter(QObject* Parent, std::function<void()> OnDoubleClick)
      : QObject(Parent), FOnDoubleClick(std::move(OnDoubleClick)) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::MouseButtonDblClick) {
      FOnDoubleClick();
      // Returning true consumes the double click, so the memo doesn't also select the word under
      // the pointer.
      return true;
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  std::function<void()> FOnDoubleClick;
};

QSlider* NewRangeBar(QWidget* Parent, const char* ObjectName) {
  auto* Bar = new QSlider(Qt::Horizontal, Parent);
  Bar->setObjectName(ObjectName);
  // With both ends at 0 the bar can't be moved until its range is widened.
  Bar->setRange(0, 0);
  Bar->setPageStep(1);
  Bar->setFocusPolicy(Qt::NoFocus);
  return Bar;
}

}  // namespace

void TMainForm::BuildDebugPage() {
  // Created without a parent; the widgets made below are its children and go with it.
  FDebugPage = new QWidget;
  FDebugPage->setObjectName("tsDebug");
  auto* Column = new QVBoxLayout(FDebugPage);
  Column->setContentsMargins(4, 4, 4, 4);
  Column->setSpacing(3);

  auto* Row = new QHBoxLayout;
  auto* Return = new QPushButton("Return", FDebugPage);
  Return->setFocusPolicy(Qt::NoFocus);
  connect(Return, &QPushButton::clicked, this, [this] { bReturnClick(); });
  auto* Clear = new QPushButton("X", FDebugPage);
  Clear->setObjectName("sbLogClear");
  Clear->setFocusPolicy(Qt::NoFocus);
  Clear->setFixedWidth(22);
  connect(Clear, &QPushButton::clicked, this, [this] { sbLogClearClick(); });
  Row->addWidget(Return, 1);
  Row->addWidget(Clear);
  Column->addLayout(Row);

  Column->addWidget(new QLabel("Log", FDebugPage));
  FLogMemo = new QPlainTextEdit(FDebugPage);
  FLogMemo->setObjectName("memoLog");
  FLogMemo->setReadOnly(true);
  // An always visible bar keeps the text width constant, so lines don't wrap anew when the log
  // outgrows the view.
  FLogMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FLogMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Mouse events of a scrolling text widget arrive at its viewport, so a filter on the memo itself
  // would miss them. The memo is the filter's parent and deletes it.
  FLogMemo->viewport()->installEventFilter(new TLogDoubleClickFilter(FLogMemo, [this] { sbLogClearClick(); }));
  // The stretch of 1 gives the log the page's spare height.
  Column->addWidget(FLogMemo, 1);

  FFromToLabel = new QLabel("All Visible", FDebugPage);
  FFromToLabel->setObjectName("lFromTo");
  Column->addWidget(FFromToLabel);
  FShowFromBar = NewRangeBar(FDebugPage, "tbShowFrom");
  FShowToBar = NewRangeBar(FDebugPage, "tbShowTo");
  // The two bars have different handlers: moving the lower end goes through tbShowFromChange,
  // while moving the upper end calls ApplyPartRange directly.
  connect(FShowFromBar, &QSlider::valueChanged, this, [this] { tbShowFromChange(); });
  connect(FShowToBar, &QSlider::valueChanged, this, [this] { ApplyPartRange(); });
  Column->addWidget(FShowFromBar);
  Column->addWidget(FShowToBar);

  Column->addWidget(new QLabel("Script", FDebugPage));
  FPreScriptMemo = new QPlainTextEdit(FDebugPage);
  FPreScriptMemo->setObjectName("memoPreScript");
  FPreScriptMemo->setMaximumHeight(80);
  // Each edit copies the whole text, as UTF-8, into a static member, so there is no separate step
  // to apply it.
  connect(FPreScriptMemo, &QPlainTextEdit::textChanged, this,
          [this] { TXmlReadWrite::PreScript = FPreScriptMemo->toPlainText().toStdString(); });
  Column->addWidget(FPreScriptMemo);

  auto* SplitOrder = new QPushButton("Split Order", FDebugPage);
  SplitOrder->setFocusPolicy(Qt::NoFocus);
  connect(SplitOrder, &QPushButton::clicked, this, [this] { Guarded([this] { bSplitOrderClick(); }); });
  Column->addWidget(SplitOrder);
}

// Shared by the "X" button and the double click; the list is emptied before ShowLog runs.
void TMainForm::sbLogClearClick() {
  FLogList.clear();
  ShowLog();
}

void TMainForm::bSplitOrderClick() {
  // Without a current puzzle the click does nothing.
  if (CurrentPuzzle) TSplitOrder().CalcSplitOrder(*CurrentPuzzle);
}
