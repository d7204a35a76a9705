#pragma once

// The find field of type to find: a small line edit over the top right of a list. Typing a
// printable character while the list has focus opens it with that character and moves the
// focus into it; what it holds narrows the list through a FindFilterModel. Up, Down, Page Up,
// Page Down, Enter and Return still reach the list, so a match can be chosen without the
// mouse. Escape, or deleting the last character, clears it, hides it and gives the focus back
// to the list; so does a new level (the filter clearing its text). A letter typed in the list
// goes to the find field even when a window shortcut uses that letter without modifiers.

#include <QLineEdit>

class QAbstractItemView;

namespace zd {

class FindFilterModel;

class FindField : public QLineEdit {
    Q_OBJECT
public:
    // Becomes a child of `view` and watches its keys and size. `filter` is the view's model
    // (or the model the view shows through); neither is owned, and both must outlive the field
    // or destroy it with them (the view does, as its parent).
    FindField(QAbstractItemView* view, FindFilterModel* filter);

    // Starts finding with `text` as if it had been typed into the list.
    void start(const QString& text);
    // Clears the text, hides the field and gives the focus back to the list when it had it.
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Hides the field (keeping its text) and gives the focus back to the list when it had it.
    void hideField();
    void place();
    void followFilter(const QString& text);
    void narrow(const QString& text);

    QAbstractItemView* view_;
    FindFilterModel* filter_;
};

// True for a key press that starts type to find in a list: it types a printable character
// other than a blank, without Control, Alt or Meta.
bool startsFind(const QKeyEvent& event);

} // namespace zd
