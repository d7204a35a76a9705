/*
 * Fills a read-only two-column table with the rows of shortcuts() and then listKeys(), in that
 * order. The table is then sized so all rows and both columns show without scrolling, up to a
 * height cap. The Sluiten button accepts the dialog.
 */
#include "app/ShortcutsDialog.h"

#include "app/Shortcuts.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace zd {

namespace {

// Appends a row at the end; the table takes ownership of both new items.
void addRow(QTableWidget& table, const QString& keys, const QString& description) {
    const int row = table.rowCount();
    table.insertRow(row);
    table.setItem(row, 0, new QTableWidgetItem(keys));
    table.setItem(row, 1, new QTableWidgetItem(description));
}

} // namespace

ShortcutsDialog::ShortcutsDialog(QWidget* parent)
    : QDialog(parent), table_(new QTableWidget(0, 2, this)) {
    setObjectName(QStringLiteral("ShortcutsDialog"));
    setWindowTitle(QStringLiteral("Sneltoetsen"));
    table_->setObjectName(QStringLiteral("shortcutTable"));
    table_->setAccessibleName(QStringLiteral("Sneltoetsen"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Toets"), QStringLiteral("Wat het doet")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(false);
    for (const Shortcut& s : shortcuts()) {
        addRow(*table_, s.keyText, s.description);
    }
    for (const KeyHelp& k : listKeys()) {
        addRow(*table_, k.keyText, k.description);
    }
    // Columns are fitted to their content before the last one stretches, so the minimum width
    // below is computed from the content widths.
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every row in sight: the list is short, and a help window that scrolls hides its end.
    int height = table_->horizontalHeader()->height() + 2 * table_->frameWidth();
    for (int row = 0; row < table_->rowCount(); ++row) {
        height += table_->rowHeight(row);
    }
    // Capped at 720 pixels; a taller list scrolls vertically, since only the horizontal bar is
    // turned off.
    table_->setMinimumHeight(std::min(height, 720));
    // Both content columns, the frame on either side, and 4 pixels of slack.
    table_->setMinimumWidth(table_->columnWidth(0) + table_->columnWidth(1) +
                            2 * table_->frameWidth() + 4);

    auto* close = new QPushButton(QStringLiteral("Sluiten"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    // As the default button, Enter closes the dialog.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(close, 0, Qt::AlignRight);
}

} // namespace zd
