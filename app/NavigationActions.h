#pragma once

// The main window's keyboard and mouse navigation: one shortcut per key of the keyboard map,
// Enter in the item list (keyboard only, so a double click sends nothing twice), the mouse's
// back button, the Tab order and the "Sneltoetsen" help window. Hands everything on to the
// window's own handlers, so a key does what the matching click does.

#include "app/Shortcuts.h"

#include <QList>
#include <QObject>

class QShortcut;
class TMainForm;

namespace zd {

class ShortcutsDialog;

class NavigationActions : public QObject {
    Q_OBJECT
public:
    // Becomes a child of `form` and installs everything on it.
    explicit NavigationActions(TMainForm& form);

    // Runs what `action` does (slot: the favourite slot of StoreFavorite).
    void trigger(ShortcutAction action, int slot = 0);
    // Opens the "Sneltoetsen" window (not modal); it stays for the next time.
    void showShortcuts();
    ShortcutsDialog* shortcutsDialog() const { return dialog_; }
    const QList<QShortcut*>& installed() const { return installed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void installShortcuts();
    void setTabOrder();
    void playPause();
    void mute();

    TMainForm& form_;
    QList<QShortcut*> installed_;
    ShortcutsDialog* dialog_ = nullptr;
    bool keyActivation_ = false; // an Enter key press in the item list is being handled
};

} // namespace zd
