#pragma once

// The favourites row of the window: the filled slots of the chosen zone, slot order. Written
// by FavoritesController only; the window shows one button per entry.

#include <QList>
#include <QObject>
#include <QString>

namespace zd {

struct FavoriteButton {
    int slot = 0; // 1..8
    QString title;
    bool operator==(const FavoriteButton&) const = default;
};

class FavoritesState : public QObject {
    Q_OBJECT
public:
    explicit FavoritesState(QObject* parent = nullptr) : QObject(parent) {}

    const QList<FavoriteButton>& shown() const { return shown_; }
    void setShown(QList<FavoriteButton> shown) {
        if (shown == shown_) {
            return;
        }
        shown_ = std::move(shown);
        Q_EMIT shownChanged();
    }

Q_SIGNALS:
    void shownChanged();

private:
    QList<FavoriteButton> shown_;
};

} // namespace zd
