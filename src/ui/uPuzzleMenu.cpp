// The puzzle menus of the main window: the skeleton of "Menu.xml" merged with the menu paths of
// the library entries, between "Library" and "Options", with the icons that mark the path to the
// current puzzle, the items the skeleton does not know and the branches that lead to no puzzle.
// Qt menus have no column break, so a submenu longer than a screen column continues in sibling
// submenus "Caption (2)", "Caption (3)", ... placed right after it.
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <algorithm>

#include "files/uLibrary.h"
#include "files/uMenuSkeleton.h"
#include "geometry/uUtils.h"
#include "ui/uMainForm.h"

namespace {

constexpr int kOnCurrentPath = 1;
constexpr int kFromLibrary = 2;
constexpr int kLeadsNowhere = 3;

// The caption as the user reads it: "&" marks the accelerator and "&&" stands for "&".
QString StripHotkey(const QString& Caption) {
  QString Result;
  for (int i = 0; i < Caption.size(); ++i) {
    if (Caption[i] != '&') Result += Caption[i];
    else if (i + 1 < Caption.size() && Caption[i + 1] == '&') Result += Caption[++i];
  }
  return Result;
}

QIcon DrawIcon(int ImageIndex) {
  QPixmap Pixmap(16, 16);
  Pixmap.fill(Qt::transparent);
  QPainter P(&Pixmap);
  P.setRenderHint(QPainter::Antialiasing);
  const QColor Current(30, 160, 60), Library(40, 90, 210);
  switch (ImageIndex) {
    case 0:  // on the current path: a green dot
      P.setPen(Qt::NoPen);
      P.setBrush(Current);
      P.drawEllipse(QRectF(3, 3, 10, 10));
      break;
    case 1:  // from the library only: a blue ring
      P.setPen(QPen(Library, 2));
      P.setBrush(Qt::NoBrush);
      P.drawEllipse(QRectF(3, 3, 10, 10));
      break;
    case 2:  // both: the green dot inside the blue ring
      P.setPen(QPen(Library, 2));
      P.setBrush(Current);
      P.drawEllipse(QRectF(2, 2, 12, 12));
      break;
    default:  // leads to no puzzle: a grey cross
      P.setPen(QPen(QColor(150, 150, 150), 2.5));
      P.drawLine(QPointF(4, 4), QPointF(12, 12));
      P.drawLine(QPointF(12, 4), QPointF(4, 12));
      break;
  }
  P.end();
  return QIcon(Pixmap);
}

// The pieces of S between separators, as TUtils::Parse takes them; empty ones are skipped.
std::vector<std::string> SplitNonEmpty(std::string S, const std::string& Separator) {
  std::vector<std::string> Parts;
  while (!S.empty()) {
    std::string Part = TUtils::Parse(S, Separator);
    if (!Part.empty()) Parts.push_back(std::move(Part));
  }
  return Parts;
}

}  // namespace

int TMainForm::PuzzleMenuImageIndex(const QAction* Action) const {
  const auto It = FPuzzleMenuActions.find(Action);
  return It == FPuzzleMenuActions.end() ? -1 : It->second->ImageIndex;
}

void TMainForm::BuildPuzzleMenu() {
  const QScreen* Screen = screen() ? screen() : QGuiApplication::primaryScreen();
  const int ScreenHeight = Screen ? Screen->geometry().height() : 600;
  // A tiny screen or a tall bar must still leave at least one item per column.
  FPuzzleMenuPer = std::max(1, ScreenHeight / (menuBar()->sizeHint().height() + 2) - 1);
  for (int i = 0; i < 4; ++i)
    if (FPuzzleMenuIcons[i].isNull()) FPuzzleMenuIcons[i] = DrawIcon(i);
  setUpdatesEnabled(false);
  ClearPuzzleMenus();

  // Without a readable skeleton the library's own paths still give every puzzle a menu item.
  try {
    const TMenuNode Root = TMenuSkeleton::LoadFromFile(TLibrary::ProgramDir() + "Menu.xml");
    for (const TMenuNode& Top : Root.Children)
      AddMenuItems(AppendMenuItem(nullptr, QString::fromStdString(Top.Caption)), Top);
  } catch (const std::exception& E) {
    LogWarning(QString::fromUtf8(E.what()));
  }

  if (GlobalLibrary)
    for (int32_t i = 0; i < GlobalLibrary->Count(); ++i) {
      const TLibraryItem& Entry = *GlobalLibrary->Get(i);
      for (const std::string& Path : SplitNonEmpty(Entry.MenuString, ";"))
        AddLibraryPath(Entry, QString::fromStdString(Path));
    }

  for (const auto& Top : FPuzzleMenus) MarkEmptyMenus(Top.get());
  for (const auto& Top : FPuzzleMenus) CreateMenuActions(Top.get(), nullptr);
  setUpdatesEnabled(true);
}

void TMainForm::ClearPuzzleMenus() {
  // Deleting a top-level menu deletes its submenus and actions with it.
  for (const auto& Top : FPuzzleMenus)
    for (QAction* Action : Top->Actions) {
      if (QMenu* Menu = QMenu::menuInAction(Action)) delete Menu;
      else delete Action;
    }
  FPuzzleMenuActions.clear();
  FCheckedMenuItems.clear();
  FPuzzleMenus.clear();
}

TPuzzleMenuItem* TMainForm::AppendMenuItem(TPuzzleMenuItem* Parent, const QString& Caption) {
  auto Item = std::make_unique<TPuzzleMenuItem>();
  Item->Caption = Caption;
  Item->Parent = Parent;
  auto& Siblings = Parent ? Parent->Children : FPuzzleMenus;
  Siblings.push_back(std::move(Item));
  return Siblings.back().get();
}

void TMainForm::AddMenuItems(TPuzzleMenuItem* Item, const TMenuNode& Node) {
  if (!Node.Children.empty()) Item->Enabled = true;
  for (const TMenuNode& Child : Node.Children) {
    TPuzzleMenuItem* New = AppendMenuItem(Item, QString::fromStdString(Child.Caption));
    New->Enabled = false;
    AddMenuItems(New, Child);
  }
}

void TMainForm::AddLibraryPath(const TLibraryItem& LibraryItem, const QString& Path) {
  const std::vector<std::string> Captions = SplitNonEmpty(Path.toStdString(), "\\");
  TPuzzleMenuItem* Parent = nullptr;
  for (size_t i = 0; i < Captions.size(); ++i) {
    const QString Caption = QString::fromStdString(Captions[i]);
    TPuzzleMenuItem* Item = FindMenuItem(Parent, Caption);
    if (!Item) {
      Item = AppendMenuItem(Parent, Caption);
      MarkMenuItem(Item, kFromLibrary);
    }
    if (i + 1 < Captions.size()) {
      // A skeleton leaf is created disabled; once a puzzle lies below it, it must open.
      Item->Enabled = true;
      Parent = Item;
    } else {
      BindLibraryMenuItem(Item, LibraryItem);
    }
  }
}

void TMainForm::BindLibraryMenuItem(TPuzzleMenuItem* Item, const TLibraryItem& LibraryItem) {
  Item->Tag = LibraryItem.Id;
  Item->Enabled = true;
}

TPuzzleMenuItem* TMainForm::FindMenuItem(TPuzzleMenuItem* Parent, const QString& Caption) const {
  const auto& Children = Parent ? Parent->Children : FPuzzleMenus;
  for (const auto& Child : Children)
    if (StripHotkey(Child->Caption).compare(Caption, Qt::CaseInsensitive) == 0) return Child.get();
  return nullptr;
}

void TMainForm::MarkMenuItem(TPuzzleMenuItem* Item, int Mark) {
  for (TPuzzleMenuItem* It = Item; It; It = It->Parent) {
    if (Mark == kLeadsNowhere || It->ImageIndex == kLeadsNowhere) It->ImageIndex = kLeadsNowhere;
    else It->ImageIndex = (Mark | (It->ImageIndex + 1)) - 1;
    const auto Listed = std::find(FCheckedMenuItems.begin(), FCheckedMenuItems.end(), It);
    if (It->ImageIndex == -1) {
      if (Listed != FCheckedMenuItems.end()) FCheckedMenuItems.erase(Listed);
    } else if (Listed == FCheckedMenuItems.end()) {
      FCheckedMenuItems.push_back(It);
    }
    ShowMenuIcon(It);
  }
}

void TMainForm::UnmarkMenuItem(TPuzzleMenuItem* Item) {
  Item->ImageIndex = ((Item->ImageIndex + 1) & ~kOnCurrentPath) - 1;
  if (Item->ImageIndex == -1)
    FCheckedMenuItems.erase(std::find(FCheckedMenuItems.begin(), FCheckedMenuItems.end(), Item));
  ShowMenuIcon(Item);
}

bool TMainForm::MarkEmptyMenus(TPuzzleMenuItem* Item) {
  bool Fine = Item->Enabled || Item->Caption == "-";
  for (const auto& Child : Item->Children) Fine = MarkEmptyMenus(Child.get()) && Fine;
  if (!Fine) MarkMenuItem(Item, kLeadsNowhere);
  return Fine;
}

void TMainForm::CreateMenuActions(TPuzzleMenuItem* Item, QMenu* Menu) {
  QWidget* Owner = Menu ? static_cast<QWidget*>(Menu) : menuBar();
  // Under the menu bar, puzzle menus go in front of "Options".
  auto Place = [this, Menu](QAction* Action) {
    if (Menu) Menu->addAction(Action);
    else menuBar()->insertAction(FOptionsMenuAction, Action);
  };
  if (Item->Children.empty()) {
    QAction* Action = new QAction(Item->Caption, Owner);
    if (Item->Caption == "-") Action->setSeparator(true);
    Action->setEnabled(Item->Enabled);
    connect(Action, &QAction::triggered, this, [this, Item] { PuzzleMenuItemClick(Item); });
    Place(Action);
    Item->Actions.push_back(Action);
  } else {
    const int Count = static_cast<int>(Item->Children.size());
    for (int First = 0, Part = 1; First < Count; First += FPuzzleMenuPer, ++Part) {
      const QString Caption = Part == 1 ? Item->Caption : QString("%1 (%2)").arg(Item->Caption).arg(Part);
      QMenu* Sub = new QMenu(Caption, Owner);
      Sub->menuAction()->setEnabled(Item->Enabled);
      Place(Sub->menuAction());
      Item->Actions.push_back(Sub->menuAction());
      for (int i = First; i < std::min(Count, First + FPuzzleMenuPer); ++i)
        CreateMenuActions(Item->Children[i].get(), Sub);
    }
  }
  for (QAction* Action : Item->Actions) FPuzzleMenuActions[Action] = Item;
  ShowMenuIcon(Item);
}

void TMainForm::ShowMenuIcon(TPuzzleMenuItem* Item) {
  const QIcon Icon = Item->ImageIndex >= 0 && Item->ImageIndex < 4 ? FPuzzleMenuIcons[Item->ImageIndex] : QIcon();
  for (QAction* Action : Item->Actions) Action->setIcon(Icon);
}

void TMainForm::UpdateMenuMarks() {
  const Qt::WindowStates State = windowState();
  setUpdatesEnabled(false);
  for (size_t i = FCheckedMenuItems.size(); i-- > 0;) UnmarkMenuItem(FCheckedMenuItems[i]);
  const int32_t Index = GlobalLibrary && CurrentPuzzle ? GlobalLibrary->FindPuzzle(*CurrentPuzzle) : -1;
  if (Index >= 0)
    for (const std::string& Path : SplitNonEmpty(GlobalLibrary->Get(Index)->MenuString, ";")) {
      TPuzzleMenuItem* Item = nullptr;
      for (const std::string& Caption : SplitNonEmpty(Path, "\\")) {
        Item = FindMenuItem(Item, QString::fromStdString(Caption));
        if (!Item) break;
      }
      if (Item) MarkMenuItem(Item, kOnCurrentPath);
    }
  setUpdatesEnabled(true);
  if (windowState() != State) setWindowState(State);
}

void TMainForm::PuzzleMenuItemClick(const TPuzzleMenuItem* Item) {
  if (Item->Tag >= 0 && GlobalLibrary) LoadFromLibraryItem(GlobalLibrary->GetById(Item->Tag));
}
