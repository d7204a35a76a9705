#pragma once

// Type to find: narrows a list to the rows whose label contains the typed text, without regard
// to letter case or accents ("bjork" finds "Björk", "CAFE" finds "Café"). The folded label of
// every row is made once per level, when its first text is typed (a level nobody searches
// costs nothing), so that a keystroke only compares. A new level (the source model reset) clears
// the find text.

#include <QList>
#include <QSortFilterProxyModel>
#include <QString>
#include <vector>

namespace zd {

// The text as type to find compares it: compatibility-decomposed (NFKD), combining marks
// dropped, case-folded.
QString foldForFind(const QString& text);

class FindFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
    Q_PROPERTY(QString findText READ findText WRITE setFindText NOTIFY findTextChanged)
public:
    // Compares the source's `filterRole()` (the display text unless set otherwise).
    explicit FindFilterModel(QObject* parent = nullptr);

    // Does not take ownership of `model`. Clears the find text.
    void setSourceModel(QAbstractItemModel* model) override;

    // The text as typed; empty shows every row.
    QString findText() const { return text_; }
    // Narrows the rows to those whose folded label contains the folded `text`. Emits
    // findTextChanged when the text changes.
    void setFindText(const QString& text);

Q_SIGNALS:
    // Also when a new level cleared the text; emitted after the rows of the new level are in.
    void findTextChanged(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    // The keys are folded when the first text of a level is typed, so that a level nobody
    // searches costs nothing; dropKeys() forgets them when the rows change.
    void dropKeys();
    void foldAll();
    // Rows came, went or moved: the keys follow at once while a text narrows the list.
    void refold();
    void foldRows(int first, int last);
    QString foldedLabel(int sourceRow) const;

    QList<QMetaObject::Connection> sourceConnections_;
    std::vector<QString> keys_; // folded label per source row
    bool keysFolded_ = false;
    QString text_;
    QString needle_;
    bool clearedByReset_ = false;
};

} // namespace zd
