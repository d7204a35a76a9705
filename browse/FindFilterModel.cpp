/*
 * Narrows a list to the rows whose folded label contains the folded find text, where folding
 * applies compatibility decomposition, drops combining marks and case folds. The folded label of
 * each top-level source row is cached in keys_. foldAll builds that cache only while a needle is
 * set, and the source connections made in setSourceModel drop or refresh it whenever the rows
 * change. When the source resets, the find text is cleared, and findTextChanged is sent only after
 * the proxy's own reset has filtered the new rows. filterAcceptsRow reads the cached key and falls
 * back to folding the label on the spot for rows past the cache.
 */
#include "browse/FindFilterModel.h"

#include <algorithm>

namespace zd {

namespace {

// The whole rule, for any text.
QString foldSlowly(const QString& text) {
    // Decomposition splits an accented letter into its base letter and a combining mark, so é
    // becomes e followed by a combining acute. Dropping the marks below then leaves e.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            break;
        default:
            bare.append(c);
        }
    }
    return std::move(bare).toCaseFolded();
}

// The rule works character by character (decomposition, dropping marks and simple case
// folding all do), so the Latin characters labels mostly hold are folded once, ahead.
constexpr char16_t kTableEnd = 0x0370; // Latin, IPA, spacing modifiers, combining marks

const std::vector<QString>& latinFolds() {
    static const std::vector<QString> table = [] {
        // Entries are indexed by UTF-16 code unit. An entry may hold no characters or several,
        // since decomposition can expand a character or a dropped mark can leave nothing.
        std::vector<QString> folds(kTableEnd);
        for (char16_t u = 0; u < kTableEnd; ++u) {
            folds[u] = foldSlowly(QString(QChar(u)));
        }
        return folds;
    }();
    return table;
}

} // namespace

QString foldForFind(const QString& text) {
    // A single code unit at or above the table end, a surrogate half included, sends the whole
    // text to the slow path.
    const bool latin =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < kTableEnd; });
    if (!latin) {
        return foldSlowly(text);
    }
    const std::vector<QString>& folds = latinFolds();
    QString folded;
    folded.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // In ASCII only A to Z change, by adding 32, so Q (0x51) becomes q (0x71). This equals the
        // full rule without a table lookup.
        if (u < 0x80) {
            folded.append(QChar(u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + 32) : u));
        } else {
            folded.append(folds[u]);
        }
    }
    return folded;
}

FindFilterModel::FindFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {
    // Our own reset is over once the rows of the new level are filtered: only then is it safe
    // for listeners to look at the rows.
    connect(this, &QAbstractItemModel::modelReset, this, [this] {
        // The flag is set only when a source reset cleared a text that was not empty, so listeners
        // hear of that clearing once the proxy's rows are ready.
        if (clearedByReset_) {
            clearedByReset_ = false;
            Q_EMIT findTextChanged(text_);
        }
    });
}

void FindFilterModel::setSourceModel(QAbstractItemModel* model) {
    // The connections to the previous source go first, so an old model's signals no longer touch
    // the keys.
    for (const QMetaObject::Connection& c : sourceConnections_) {
        disconnect(c);
    }
    sourceConnections_.clear();
    // Connected before the proxy's own connections, so the keys are fresh (and the text
    // cleared) when the proxy filters the changed rows.
    if (model != nullptr) {
        sourceConnections_ << connect(model, &QAbstractItemModel::modelReset, this, [this] {
            dropKeys();
            // An empty text needs no clearing and no signal.
            if (!text_.isEmpty()) {
                text_.clear();
                needle_.clear();
                clearedByReset_ = true;
            }
        });
        sourceConnections_ << connect(model, &QAbstractItemModel::rowsInserted, this,
                                      [this](const QModelIndex& parent, int, int) {
                                          // Only top-level rows have keys, so changes below them
                                          // leave the cache alone.
                                          if (!parent.isValid()) {
                                              refold();
                                          }
                                      });
        sourceConnections_ << connect(model, &QAbstractItemModel::rowsRemoved, this,
                                      [this](const QModelIndex& parent, int, int) {
                                          if (!parent.isValid()) {
                                              refold();
                                          }
                                      });
        sourceConnections_ << connect(model, &QAbstractItemModel::rowsMoved, this,
                                      [this] { refold(); });
        sourceConnections_ << connect(model, &QAbstractItemModel::layoutChanged, this,
                                      [this] { refold(); });
        sourceConnections_ << connect(model, &QAbstractItemModel::dataChanged, this,
                                      [this](const QModelIndex& topLeft,
                                             const QModelIndex& bottomRight,
                                             const QList<int>& roles) {
                                          // A change to other roles cannot alter a label, so the
                                          // cache is refreshed only when the filter role, or an
                                          // unnamed set of roles, changed.
                                          if (!topLeft.parent().isValid() &&
                                              (roles.isEmpty() || roles.contains(filterRole()))) {
                                              foldRows(topLeft.row(), bottomRight.row());
                                          }
                                      });
    }
    // Listeners are told only when a text was actually dropped.
    const bool hadText = !text_.isEmpty();
    text_.clear();
    needle_.clear();
    dropKeys();
    QSortFilterProxyModel::setSourceModel(model);
    invalidateRowsFilter();
    if (hadText) {
        Q_EMIT findTextChanged(text_);
    }
}

void FindFilterModel::setFindText(const QString& text) {
    // The same text returns without a signal.
    if (text == text_) {
        return;
    }
    // Different texts can fold to the same needle, for example É and e. In that case nothing is
    // filtered again, but the signal below is still sent.
    const QString needle = foldForFind(text);
    text_ = text;
    // Keys are built only when a needle will read them.
    if (!needle.isEmpty()) {
        foldAll();
    }
    if (needle != needle_) {
        // A longer text only removes rows; a shorter one brings many back, which one layout
        // change does far faster than a row insertion for every gap.
        const bool narrower = needle.contains(needle_);
        needle_ = needle;
        if (narrower) {
            invalidateRowsFilter();
        } else {
            invalidate();
        }
    }
    Q_EMIT findTextChanged(text_);
}

bool FindFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    // An empty needle shows every row, and rows below the top level are never filtered.
    if (needle_.isEmpty() || sourceParent.isValid()) {
        return true;
    }
    const auto row = static_cast<std::size_t>(sourceRow);
    // A row past the cache, or any row while the keys are unbuilt, is folded on the spot.
    if (row < keys_.size()) {
        return keys_[row].contains(needle_);
    }
    return foldedLabel(sourceRow).contains(needle_);
}

void FindFilterModel::dropKeys() {
    keys_.clear();
    keysFolded_ = false;
}

void FindFilterModel::refold() {
    dropKeys();
    if (!needle_.isEmpty()) {
        foldAll();
    }
}

void FindFilterModel::foldAll() {
    // The keys are built at most once until dropKeys clears keysFolded_.
    if (keysFolded_) {
        return;
    }
    keysFolded_ = true;
    keys_.clear();
    const QAbstractItemModel* model = sourceModel();
    const int rows = model != nullptr ? model->rowCount() : 0;
    keys_.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        keys_.push_back(foldedLabel(row));
    }
}

void FindFilterModel::foldRows(int first, int last) {
    // Unbuilt keys need no refresh; foldAll will fold these rows when it runs.
    if (!keysFolded_) {
        return;
    }
    // A negative first row is clamped to 0, and rows past the cache are skipped.
    for (int row = std::max(first, 0); row <= last; ++row) {
        const auto at = static_cast<std::size_t>(row);
        if (at < keys_.size()) {
            keys_[at] = foldedLabel(row);
        }
    }
}

// This needs a source model, since model is used without a null check.
QString FindFilterModel::foldedLabel(int sourceRow) const {
    const QAbstractItemModel* model = sourceModel();
    return foldForFind(
        model->data(model->index(sourceRow, filterKeyColumn()), filterRole()).toString());
}

} // namespace zd
