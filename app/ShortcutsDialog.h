#pragma once

// The "Sneltoetsen" help window: every keyboard shortcut of the main window and the keys of
// the lists, each with what it does, in Dutch.

#include <QDialog>

class QTableWidget;

namespace zd {

class ShortcutsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShortcutsDialog(QWidget* parent = nullptr);

    // The table of keys (two columns: key, what it does), for tests.
    QTableWidget* table() const { return table_; }

private:
    QTableWidget* table_;
};

} // namespace zd
