#include "browse/FindField.h"

#include "browse/FindFilterModel.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <algorithm>

namespace zd {

namespace {

constexpr int kMargin = 6;
constexpr int kMinWidth = 160;

} // namespace

bool startsFind(const QKeyEvent& event) {
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    const QString text = event.text();
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (!c.isPrint() || c.isSpace()) {
            return false;
        }
    }
    return true;
}

FindField::FindField(QAbstractItemView* view, FindFilterModel* filter)
    : QLineEdit(view), view_(view), filter_(filter) {
    setObjectName(QStringLiteral("findField"));
    setAccessibleName(QStringLiteral("Zoeken in de lijst"));
    setPlaceholderText(QStringLiteral("Zoeken"));
    setClearButtonEnabled(true);
    hide();
    view_->installEventFilter(this);
    connect(this, &QLineEdit::textChanged, this, &FindField::narrow);
    connect(filter_, &FindFilterModel::findTextChanged, this, &FindField::followFilter);
}

void FindField::start(const QString& text) {
    place();
    show();
    raise();
    setFocus(Qt::ShortcutFocusReason);
    setText(text);
}

void FindField::dismiss() {
    if (!text().isEmpty()) {
        clear(); // narrows back to every entry and closes through narrow()
        return;
    }
    hideField();
}

void FindField::hideField() {
    const bool hadFocus = hasFocus();
    hide();
    if (hadFocus) {
        view_->setFocus(Qt::OtherFocusReason);
    }
}

bool FindField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_) {
        if (event->type() == QEvent::Resize) {
            place();
        } else if (event->type() == QEvent::ShortcutOverride &&
                   startsFind(*static_cast<QKeyEvent*>(event))) {
            // A letter typed in the list is for finding, even when a window shortcut (M for
            // mute) uses that letter.
            event->accept();
            return true;
        } else if (event->type() == QEvent::KeyPress &&
                   startsFind(*static_cast<QKeyEvent*>(event))) {
            start(text() + static_cast<QKeyEvent*>(event)->text());
            return true;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

void FindField::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        dismiss();
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        QCoreApplication::sendEvent(view_, event);
        // The list handled it; it must not travel on to the list again as our parent.
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void FindField::place() {
    const QRect area = view_->viewport()->geometry();
    const int width = std::max(kMinWidth, area.width() * 2 / 5);
    const int height = sizeHint().height();
    setGeometry(area.right() - width - kMargin + 1, area.top() + kMargin, width, height);
}

// The filter changed its text by itself (a new level cleared it).
void FindField::followFilter(const QString& text) {
    if (text == this->text()) {
        return;
    }
    if (text.isEmpty()) {
        dismiss();
    } else {
        setText(text);
    }
}

void FindField::narrow(const QString& text) {
    filter_->setFindText(text);
    if (text.isEmpty()) {
        hideField();
        return;
    }
    // Keep a current entry among the matches, so Enter has something to choose.
    if (!view_->currentIndex().isValid() && view_->model() != nullptr &&
        view_->model()->rowCount(view_->rootIndex()) > 0) {
        view_->setCurrentIndex(view_->model()->index(0, 0, view_->rootIndex()));
    }
}

} // namespace zd
