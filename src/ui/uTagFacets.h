// TTagFacets: the library window's facet filters, one drop-down check list per tag kind (shape,
// mechanism, family, difficulty, then any other kinds the documents use, free tags last as
// "Others"). Each value is listed with the number of entries that carry it. The choices are
// handed to the library as "kind:value" words: within a kind any ticked value admits an entry,
// across kinds all must (TLibrary::SetTagFilter). The lists stay open while values are ticked.
// Holds no entries: SetEntries reads the values from a library, keeping the ticks of values
// that are still there.
#pragma once

#include <QStringList>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QHBoxLayout;
class QToolButton;
class TLibrary;

class TTagFacets : public QWidget {
  Q_OBJECT
 public:
  explicit TTagFacets(QWidget* Parent = nullptr);

  // One list per kind of the library's entries' tags.
  void SetEntries(const TLibrary& Library);
  // The ticked values, as "kind:value".
  std::vector<std::string> Choices() const;
  // Unticks every value.
  void Clear();

  // The kinds shown, in order.
  QStringList Kinds() const;
  // The check list of a kind; null when it is not shown. Each item's data (Qt::UserRole) is its value.
  QListWidget* List(const QString& Kind) const;
  QToolButton* Button(const QString& Kind) const;

 signals:
  // A value was ticked or unticked.
  void Changed();

 private:
  struct TFacet {
    QToolButton* Button = nullptr;
    QListWidget* List = nullptr;
  };
  TFacet& AddFacet(const QString& Kind);
  void ShowTicked(const QString& Kind);
  void ItemChanged(const QString& Kind);

  QHBoxLayout* FRow;
  std::map<QString, TFacet> FFacets;
  QStringList FKinds;
};

// The caption of a kind's button: "Shape", "Others" for free tags, a new kind as written.
QString FacetCaption(const QString& Kind);
