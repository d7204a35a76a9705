/*
 * Ties the remembered file to the live window and zone list. The constructor reads the file once;
 * restore() applies the remembered place before the window shows, and save() writes the current
 * place and zone. A newly found zone that matches the remembered one starts a single-shot settle
 * timer. When the timer fires, the zone is looked up again and chosen through the callback, unless
 * a zone was selected first. Any selection marks a zone as chosen for the rest of the run, stores
 * it and saves the file.
 */
#include "app/WindowMemory.h"

#include "discovery/ZoneList.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <exception>

namespace zd {

namespace {

// The window's title bar must be this much on a screen for the place to be used.
constexpr int kVisibleWidth = 60;
constexpr int kVisibleHeight = 20;

// A strip kVisibleHeight tall along the frame's top must meet one screen's available area at least
// 60 pixels wide (or across the whole width of a narrower frame) and over its full height. An
// 800-wide frame at x = -780 shows only 20 pixels, so it is refused.
bool onSomeScreen(const QRect& frame) {
    const QRect titleBar(frame.topLeft(), QSize(frame.width(), kVisibleHeight));
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect seen = screen->availableGeometry().intersected(titleBar);
        if (seen.width() >= std::min(kVisibleWidth, frame.width()) &&
            seen.height() >= kVisibleHeight) {
            return true;
        }
    }
    return false;
}

} // namespace

WindowMemory::WindowMemory(QWidget& window, ZoneList& zones,
                           std::function<void(int row)> chooseZone, std::filesystem::path file,
                           QObject* parent)
    : QObject(parent), window_(window), zones_(zones), chooseZone_(std::move(chooseZone)),
      file_(std::move(file)), remembered_(readRememberedWindow(file_)) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &WindowMemory::chooseRemembered);
    connect(&zones_, &ZoneList::zoneAdded, this, &WindowMemory::zoneAdded);
    connect(&zones_, &ZoneList::selectionChanged, this, &WindowMemory::selectionChanged);
}

void WindowMemory::restore() {
    if (!remembered_.place) {
        return;
    }
    const WindowPlace& p = *remembered_.place;
    // The size is applied even when the position is refused, so the window keeps its remembered
    // size at the default spot.
    window_.resize(p.width, p.height);
    if (onSomeScreen(QRect(p.left, p.top, p.width, p.height))) {
        window_.move(p.left, p.top);
    }
    if (remembered_.maximized) {
        // Maximized is added to the state after resize, so the remembered size stays as the size
        // to restore to.
        window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
    }
}

void WindowMemory::save() {
    // A window never shown has no place of its own yet: the remembered one stays.
    if (window_.windowHandle() != nullptr) {
        remembered_.maximized = window_.isMaximized();
        // While maximized or minimized, the window's current geometry is not its normal place;
        // normalGeometry() gives the restored one, and an invalid one keeps the old place.
        if (remembered_.maximized || window_.isMinimized()) {
            const QRect normal = window_.normalGeometry();
            if (normal.isValid()) {
                remembered_.place =
                    WindowPlace{normal.x(), normal.y(), normal.width(), normal.height()};
            }
        } else {
            remembered_.place =
                WindowPlace{window_.x(), window_.y(), window_.width(), window_.height()};
        }
    }
    // The file is written even for a window never shown, so a zone change is still kept.
    try {
        writeRememberedWindow(file_, remembered_);
    } catch (const std::exception&) {
        // Remembering is a convenience: a folder that cannot be written only loses it.
    }
}

void WindowMemory::zoneAdded(int index) {
    // Only the first match starts the timer; later matches, and zones added after a selection,
    // change nothing.
    if (zoneChosen_ || settle_.isActive()) {
        return;
    }
    if (isRememberedZone(remembered_, zones_.MacList().value(index).toStdString(),
                         zones_.IPList().value(index).toStdString())) {
        settle_.start();
    }
}

void WindowMemory::chooseRemembered() {
    // The list may have been searched again meanwhile: look the zone up afresh.
    const int row = rememberedRow();
    // A selection made while the timer ran, or a zone that has left the list, cancels the choice.
    if (zoneChosen_ || row < 0) {
        return;
    }
    chooseZone_(row);
}

void WindowMemory::selectionChanged() {
    const int row = zones_.selected();
    if (row < 0) {
        return;
    }
    // From here on no settle timeout chooses a zone, even if the timer is started again.
    zoneChosen_ = true;
    settle_.stop();
    remembered_.zoneMac = zones_.MacList().value(row).toStdString();
    remembered_.zoneIp = zones_.IPList().value(row).toStdString();
    save();
}

int WindowMemory::rememberedRow() const {
    // The first matching row wins.
    for (int i = 0; i < zones_.count(); ++i) {
        if (isRememberedZone(remembered_, zones_.MacList().value(i).toStdString(),
                             zones_.IPList().value(i).toStdString())) {
            return i;
        }
    }
    return -1;
}

} // namespace zd
