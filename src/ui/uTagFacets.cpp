// The facet filters: kinds and values gathered from the library, the check lists, the choices.
#include "ui/uTagFacets.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>
#include <set>

#include "files/uLibrary.h"
#include "files/uTags.h"

namespace {

// The kinds every shipped document uses come first, in this order; free tags come last.
const char* const kKnownKinds[] = {"shape", "mechanism", "family", "difficulty"};

bool IsKnownKind(const QString& Kind) {
  return std::any_of(std::begin(kKnownKinds), std::end(kKnownKinds), [&](const char* K) { return Kind == K; });
}

// Number of entries carrying each value, by kind.
using TCounts = std::map<QString, std::map<QString, int>>;

// Goes entry by entry, so a value's figure is the number of entries that carry it, not the number
// of words. Kinds and values come out sorted, because both maps order their keys.
TCounts CountValues(const TLibrary& Library) {
  TCounts Counts;
  for (int i = 0; i < Library.Count(); ++i) {
    // A word written twice in one document counts once.
    std::set<std::pair<std::string, std::string>> Seen;
    for (const std::string& Word : Library.Get(i)->Tags) {
      const TTag Tag = TTags::Parse(Word);
      // An empty value is passed over before it can create a kind with nothing to list. The insert
      // reports false for a pair already seen in this entry: two words that both parse to shape
      // and cube raise that count by 1.
      if (Tag.Value.empty() || !Seen.insert({Tag.Kind, Tag.Value}).second) continue;
      ++Counts[QString::fromStdString(Tag.Kind)][QString::fromStdString(Tag.Value)];
    }
  }
  return Counts;
}

// Only kinds with a count get in. With counts for color, family, shape and the free kind, the
// result is shape, family, color, free kind.
QStringList OrderedKinds(const TCounts& Counts) {
  QStringList Kinds;
  for (const char* Kind : kKnownKinds)
    if (Counts.count(Kind)) Kinds << Kind;
  for (const auto& [Kind, Values] : Counts)
    if (!IsKnownKind(Kind) && Kind != kFreeTagKind) Kinds << Kind;
  if (Counts.count(kFreeTagKind)) Kinds << kFreeTagKind;
  return Kinds;
}

}  // namespace

QString FacetCaption(const QString& Kind) {
  if (Kind == kFreeTagKind) return "Others";
  if (!IsKnownKind(Kind)) return Kind;
  return Kind.left(1).toUpper() + Kind.mid(1);
}

TTagFacets::TTagFacets(QWidget* Parent) : QWidget(Parent), FRow(new QHBoxLayout(this)) {
  FRow->setContentsMargins(0, 0, 0, 0);
  FRow->setSpacing(2);
}

// Call it only for a kind without a facet, since it overwrites the stored pointers. The returned
// reference stays good while other kinds are added, as map nodes don't move.
TTagFacets::TFacet& TTagFacets::AddFacet(const QString& Kind) {
  TFacet& Facet = FFacets[Kind];
  Facet.Button = new QToolButton(this);
  Facet.Button->setPopupMode(QToolButton::InstantPopup);
  Facet.Button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto* Menu = new QMenu(Facet.Button);
  Facet.List = new QListWidget(Menu);
  Facet.List->setSelectionMode(QAbstractItemView::NoSelection);
  // A list inside the menu, not checkable actions: those would close the menu at every tick.
  auto* Action = new QWidgetAction(Menu);
  Action->setDefaultWidget(Facet.List);
  Menu->addAction(Action);
  Facet.Button->setMenu(Menu);
  // Kind is captured by value because the connection outlives this call.
  connect(Facet.List, &QListWidget::itemChanged, this, [this, Kind] { ItemChanged(Kind); });
  return Facet;
}

void TTagFacets::SetEntries(const TLibrary& Library) {
  const TCounts Counts = CountValues(Library);
  // Must be read before facets are erased: Choices looks up each kind in FKinds with at(), which
  // throws for an erased one until FKinds is replaced below.
  const std::vector<std::string> Before = Choices();
  for (auto It = FFacets.begin(); It != FFacets.end();) {
    if (Counts.count(It->first)) {
      ++It;
      continue;
    }
    // The menu is the button's child and the list goes with the menu, so this one delete frees the
    // whole facet.
    delete It->second.Button;
    It = FFacets.erase(It);
  }
  FKinds = OrderedKinds(Counts);
  for (const QString& Kind : FKinds) {
    TFacet& Facet = FFacets.count(Kind) ? FFacets[Kind] : AddFacet(Kind);
    // Ticks are gathered before clear() destroys the items, and by stored value, since the item
    // text changes with its count.
    QStringList Ticked;
    for (int i = 0; i < Facet.List->count(); ++i)
      if (Facet.List->item(i)->checkState() == Qt::Checked) Ticked << Facet.List->item(i)->data(Qt::UserRole).toString();
    // Filling the items would otherwise emit itemChanged, and so Changed, while the lists are half
    // built.
    const QSignalBlocker Block(Facet.List);
    Facet.List->clear();
    for (const auto& [Value, Count] : Counts.at(Kind)) {
      auto* Item = new QListWidgetItem(QString("%1 (%2)").arg(Value).arg(Count), Facet.List);
      Item->setData(Qt::UserRole, Value);
      Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      Item->setCheckState(Ticked.contains(Value) ? Qt::Checked : Qt::Unchecked);
    }
    Facet.List->setMinimumWidth(Facet.List->sizeHintForColumn(0) + 24);
    ShowTicked(Kind);
    // Taking the button out and appending it again leaves the row in FKinds order, even when a new
    // kind belongs between old ones.
    FRow->removeWidget(Facet.Button);
    FRow->addWidget(Facet.Button);
  }
  // A ticked value no entry carries any longer narrows nothing: the filter changed.
  if (Choices() != Before) emit Changed();
}

// Follows kind order, then list order, so equal ticks give equal vectors and SetEntries can
// compare them directly.
std::vector<std::string> TTagFacets::Choices() const {
  std::vector<std::string> Result;
  for (const QString& Kind : FKinds) {
    const QListWidget* List = FFacets.at(Kind).List;
    for (int i = 0; i < List->count(); ++i)
      if (List->item(i)->checkState() == Qt::Checked)
        Result.push_back((Kind + ':' + List->item(i)->data(Qt::UserRole).toString()).toStdString());
  }
  return Result;
}

void TTagFacets::Clear() {
  const std::vector<std::string> Before = Choices();
  for (const QString& Kind : FKinds) {
    QListWidget* List = FFacets.at(Kind).List;
    // With the list's signals blocked, the captions are refreshed by hand and Changed goes out
    // once at the end, or not at all if nothing was ticked.
    const QSignalBlocker Block(List);
    for (int i = 0; i < List->count(); ++i) List->item(i)->setCheckState(Qt::Unchecked);
    ShowTicked(Kind);
  }
  if (!Before.empty()) emit Changed();
}

QStringList TTagFacets::Kinds() const { return FKinds; }

// The pointer dies when SetEntries drops the kind.
QListWidget* TTagFacets::List(const QString& Kind) const {
  const auto It = FFacets.find(Kind);
  return It == FFacets.end() ? nullptr : It->second.List;
}

QToolButton* TTagFacets::Button(const QString& Kind) const {
  const auto It = FFacets.find(Kind);
  return It == FFacets.end() ? nullptr : It->second.Button;
}

// The button tells what its list narrows to without opening it.
void TTagFacets::ShowTicked(const QString& Kind) {
  const TFacet& Facet = FFacets.at(Kind);
  QStringList Ticked;
  for (int i = 0; i < Facet.List->count(); ++i)
    if (Facet.List->item(i)->checkState() == Qt::Checked) Ticked << Facet.List->item(i)->data(Qt::UserRole).toString();
  const QString Caption = FacetCaption(Kind);
  if (Ticked.isEmpty())
    Facet.Button->setText(Caption);
  else if (Ticked.size() == 1)
    Facet.Button->setText(Caption + ": " + Ticked.first());
  else
    Facet.Button->setText(QString("%1: %2 chosen").arg(Caption).arg(Ticked.size()));
  // The tooltip names every ticked value: with ball and cube ticked the button reads "Shape: 2
  // chosen" and the tooltip "ball, cube".
  Facet.Button->setToolTip(Ticked.isEmpty() ? QString("Filter by %1").arg(Caption.toLower()) : Ticked.join(", "));
}

// The caption is updated first, so slots connected to Changed find the button current.
void TTagFacets::ItemChanged(const QString& Kind) {
  ShowTicked(Kind);
  emit Changed();
}
