#pragma once

#include <QLayout>
#include <QMargins>
#include <QPointF>
#include <QSizeF>
#include <vector>

namespace zd {

// Where a child sits in its parent, as the window's designer placed it.
enum class Align {
    None,     // at its design position and size
    Top,      // across the top of what is left, design height
    Bottom,   // across the bottom of what is left, design height
    Left,     // down the left of what is left, design width
    Right,    // down the right of what is left, design width
    Client,   // fills what is left
    Center,   // design size, centred in what is left
    Contents, // fills the whole parent, whatever the others take
};

// Docks children against the edges of their parent in the order they were added: first the
// Top and Bottom children, then Left and Right, each taking its strip (margins included) from
// the area still free; Client, Center and Contents children are placed last. Hidden children
// take no room. The minimum size counts the sizes children were added with, so a child that is
// widened to fill its strip never keeps the parent from shrinking again. Sizes are kept as real
// numbers and each edge is rounded on its own, so children that share a strip fill it without gaps.
class AlignLayout : public QLayout {
public:
    // Installs itself on `parent`, with no margins and no spacing of its own.
    explicit AlignLayout(QWidget* parent);
    ~AlignLayout() override;

    // Makes `child` a child of the layout's widget and places it. `margins` are left, top,
    // right, bottom; `size` is the design size (which parts of it count depends on `placement`);
    // `pos` is used by Align::None only.
    void add(QWidget* child, Align placement, QMargins margins = {}, QSizeF size = {},
             QPointF pos = {});

    // Changes a child's alignment or design width and lays out again at once. Children not
    // in this layout are ignored.
    void setAlign(QWidget* child, Align placement);
    void setWidth(QWidget* child, qreal width);
    Align alignOf(const QWidget* child) const;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override;

private:
    struct Entry {
        QLayoutItem* item = nullptr;
        Align align = Align::None;
        QMargins margins;
        QSizeF size;   // current size (setWidth changes it)
        QSizeF design; // size as added: what the minimum size counts
        QPointF pos;
    };

    Entry* find(const QWidget* child);
    const Entry* find(const QWidget* child) const;
    void relayout();

    std::vector<Entry> entries_;
};

} // namespace zd
