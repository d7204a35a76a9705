/*
 * Routes keyboard and mouse input on the main window to the window's own click handlers, so a key
 * does what the matching click does. The constructor installs one window-wide QShortcut per key of
 * each shortcuts() entry, chains the Tab order, and sets this object as event filter on the form,
 * on both lists and on their viewports. Each shortcut calls trigger with its action and slot. The
 * filter sets keyActivation_ on Return or Enter in either list and clears it on any mouse press or
 * double click, so the lists' activated signals open an entry only when a key caused them.
 */
#include "app/NavigationActions.h"

#include "app/ClickArea.h"
#include "app/MainForm.h"
#include "app/PictureBox.h"
#include "app/PlayerStates.h"
#include "app/ShortcutsDialog.h"
#include "app/TrackBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>

namespace zd {

NavigationActions::NavigationActions(TMainForm& form) : QObject(&form), form_(form) {
    installShortcuts();
    setTabOrder();
    // Enter chooses the current entry; `activated` also comes with a double click, which the
    // click before it has already handled.
    connect(form_.lbChannels, &QAbstractItemView::activated, this, [this](const QModelIndex& i) {
        // The flag is cleared before the handler runs, so one Enter press opens at most one entry.
        if (keyActivation_) {
            keyActivation_ = false;
            form_.lbChannelsItemClick(form_.lbChannels, i);
        }
    });
    // Key presses arrive at the list itself and mouse presses at its viewport, so both are
    // watched.
    form_.lbChannels->installEventFilter(this);
    form_.lbChannels->viewport()->installEventFilter(this);
    form_.lbZones->viewport()->installEventFilter(this);
    // Watching the form itself lets the back mouse button work on presses the form receives.
    form_.installEventFilter(this);
    // Enter in the zone list opens the zone, as a click does.
    connect(form_.lbZones, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (keyActivation_) {
            keyActivation_ = false;
            form_.lbZonesItemClick(form_.lbZones, item);
        }
    });
    form_.lbZones->installEventFilter(this);
}

void NavigationActions::installShortcuts() {
    for (const Shortcut& s : shortcuts()) {
        for (const QKeySequence& key : s.keys) {
            // Parented to the form, which deletes it; a shortcut with several keys gets one
            // QShortcut per key, all named by the same keyText.
            auto* shortcut = new QShortcut(key, &form_);
            shortcut->setContext(Qt::WindowShortcut);
            shortcut->setObjectName(s.keyText);
            // Captured by value, so the lambda does not depend on `s`, which refers into the list
            // being iterated.
            const ShortcutAction action = s.action;
            const int slot = s.slot;
            connect(shortcut, &QShortcut::activated, this,
                    [this, action, slot] { trigger(action, slot); });
            installed_.append(shortcut);
        }
    }
}

// Zone list, source buttons, the back step and favourites above the list, the item list,
// transport, volume. Hidden controls are skipped by Tab.
void NavigationActions::setTabOrder() {
    TMainForm& f = form_;
    QList<QWidget*> order{f.btnReload,    f.lbZones,   f.btnLibrary, f.btnTuneIn,
                          f.btnBluetooth, f.btnLineIn, f.btnBack};
    for (QPushButton* b : f.btnFavorites) {
        order.append(b);
    }
    order.append({f.lbChannels, f.imgPlay, f.imgPause, f.imgStop, f.imgMuteOn, f.imgMuteOff,
                  f.tbVolume, f.imgNowPlaying});
    // Each neighbouring pair is linked in turn (btnReload to lbZones, lbZones to btnLibrary, and
    // so on), so the list order becomes the Tab order.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
    f.tbVolume->setAccessibleName(QStringLiteral("Volume"));
}

void NavigationActions::trigger(ShortcutAction action, int slot) {
    TMainForm& f = form_;
    // Volume keys act only while the transport panel is enabled; Back also needs the back button
    // enabled and the channel panel visible.
    const bool controls = f.panControls->isEnabled();
    switch (action) {
    case ShortcutAction::Back:
        if (f.btnBack->isEnabled() && f.panChannels->isVisible()) {
            f.btnBackClick(f.btnBack);
        }
        break;
    case ShortcutAction::PlayPause:
        playPause();
        break;
    case ShortcutAction::VolumeUp:
    case ShortcutAction::VolumeDown:
        if (controls) {
            f.stepVolume(action == ShortcutAction::VolumeUp ? kVolumeStep : -kVolumeStep);
        }
        break;
    case ShortcutAction::Mute:
        mute();
        break;
    case ShortcutAction::LoadPlayers:
        f.btnReloadClick(f.btnReload);
        break;
    case ShortcutAction::Quit:
        f.mAfsluitenClick(f.mAfsluiten);
        break;
    case ShortcutAction::StoreFavorite:
        // Only StoreFavorite uses the slot; the other actions ignore it.
        f.storeCurrentFavorite(slot);
        break;
    }
}

void NavigationActions::playPause() {
    // Space belongs to a focused button or text field first.
    QWidget* focus = QApplication::focusWidget();
    if (auto* button = qobject_cast<QAbstractButton*>(focus)) {
        // animateClick shows the press and then clicks, so Space acts as it would on the focused
        // button.
        button->animateClick();
        return;
    }
    // A ClickArea that is not clickable does not take Space, which then falls through to the
    // transport.
    if (auto* area = qobject_cast<ClickArea*>(focus); area && area->isClickable()) {
        Q_EMIT area->clicked();
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
        edit->insert(QStringLiteral(" "));
        return;
    }
    TMainForm& f = form_;
    if (!f.panControls->isEnabled()) {
        return;
    }
    // What the transport bar shows decides: pause while it offers pause, play otherwise.
    if (f.states().nowPlaying.pauseShown()) {
        f.imgPauseClick(f.imgPause);
    } else {
        f.imgPlayClick(f.imgPlay);
    }
}

void NavigationActions::mute() {
    TMainForm& f = form_;
    const NowPlayingState& playing = f.states().nowPlaying;
    // Without a known volume the mute state is unknown, so nothing is sent.
    if (!f.panControls->isEnabled() || !playing.volumeKnown()) {
        return;
    }
    // Muted: the mute-off image's handler unmutes; otherwise the mute-on image's handler mutes.
    if (playing.muted()) {
        f.imgMuteOffClick(f.imgMuteOff);
    } else {
        f.imgMuteOnClick(f.imgMuteOn);
    }
}

void NavigationActions::showShortcuts() {
    // Created once with the form as parent and kept; later calls only show it again and bring it
    // forward.
    if (dialog_ == nullptr) {
        dialog_ = new ShortcutsDialog(&form_);
        dialog_->setObjectName(QStringLiteral("ShortcutsDialog"));
    }
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

bool NavigationActions::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Only Return and Enter on the lists themselves set the flag; the activated handlers clear
        // it.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((watched == form_.lbChannels || watched == form_.lbZones) &&
            (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            keyActivation_ = true;
        }
        break;
    }
    case QEvent::KeyRelease:
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        keyActivation_ = false;
        // The back mouse button runs Back on any watched object and is consumed, so that object
        // never sees it.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::BackButton) {
            trigger(ShortcutAction::Back);
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zd
