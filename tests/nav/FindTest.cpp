// Type to find: which entries a typed text leaves, the find field's keys, a new level.

#include "browse/FindField.h"
#include "browse/FindFilterModel.h"
#include "browse/ItemListModel.h"

#include <QApplication>
#include <QListView>
#include <QShortcut>
#include <QSignalSpy>
#include <QStringList>
#include <QStringListModel>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

using zd::FindField;
using zd::FindFilterModel;
using zd::ItemEntry;
using zd::ItemListModel;

namespace {

// Each label becomes an enabled entry with no icon, which is all the find filter needs.
std::vector<ItemEntry> entries(const QStringList& labels) {
    std::vector<ItemEntry> out;
    for (const QString& label : labels) {
        out.push_back({.label = label, .enabled = true, .iconUrl = {}, .icon = {}});
    }
    return out;
}

// Reads the display text of column 0 row by row, in the order the model shows them.
QStringList shown(const QAbstractItemModel& model) {
    QStringList labels;
    for (int row = 0; row < model.rowCount(); ++row) {
        labels << model.index(row, 0).data().toString();
    }
    return labels;
}

// The tests rely on these positions. Row 5, the accented-capital label, is the one that "olafur"
// and the arrow test map back to.
const QStringList kLevel = {
    QStringLiteral("Artists"),                          // a header row's label
    QStringLiteral("Bj\u00f6rk - Homogenic"),           // precomposed ö
    QStringLiteral("BJORK TRIBUTE BAND - "),            // upper case, no accent
    QStringLiteral("Cafe\u0301 del Mar - Chill"),       // decomposed é
    QStringLiteral("Sigur R\u00f3s - ( )"),             //
    QStringLiteral("\u00d3lafur Arnalds - re:member"),  // accented capital
    QStringLiteral("\ufb01ve o'clock - "),              // the ligature ﬁ
    QStringLiteral("\u0141\u00f3d\u017a Radio - Live"), // Ł has no decomposition
};

} // namespace

// The match is a substring test on folded text, covering case, precomposed and decomposed accents,
// and ligatures. "ł" typed in lower case finds the capital "Ł" through case alone. "r" leaves out
// only the ligature label, and trailing blanks are part of the text to find.
TEST(FindFilter, NarrowsToLabelsContainingTheTextWithoutCaseOrAccents) {
    struct Case {
        const char* typed;
        const char* expected; // first words of the labels left, joined by '|'
    };
    const std::vector<Case> cases = {
        {"", "Artists|Bj\u00f6rk|BJORK|Cafe\u0301|Sigur|\u00d3lafur|\ufb01ve|\u0141\u00f3d\u017a"},
        {"bjork", "Bj\u00f6rk|BJORK"},
        {"BJ\u00d6RK", "Bj\u00f6rk|BJORK"},
        {"bjo\u0308rk", "Bj\u00f6rk|BJORK"}, // typed decomposed
        {"caf\u00e9", "Cafe\u0301"},         // typed precomposed
        {"CAFE", "Cafe\u0301"},
        {"ros -", "Sigur"},
        {"olafur", "\u00d3lafur"},
        {"fi", "\ufb01ve"},
        {"\u0142odz", "\u0141\u00f3d\u017a"},
        {"homogenic", "Bj\u00f6rk"}, // the subtitle is part of the label
        {"r", "Artists|Bj\u00f6rk|BJORK|Cafe\u0301|Sigur|\u00d3lafur|\u0141\u00f3d\u017a"},
        {"xyz", ""},
        {"bjork  ", ""}, // blanks count
    };
    ItemListModel items;
    items.setEntries(entries(kLevel));
    FindFilterModel filter;
    filter.setSourceModel(&items);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The case texts are narrow literals, so they are read as UTF-8.
        filter.setFindText(QString::fromUtf8(c.typed));
        QStringList firstWords;
        for (const QString& label : shown(filter)) {
            // Only the first word of each label left is compared, joined by '|'.
            firstWords << label.section(QLatin1Char(' '), 0, 0);
        }
        EXPECT_EQ(firstWords.join(QLatin1Char('|')).toStdString(), c.expected);
    }
}

// Giving the source model a new level must clear the find text, show every new row, and announce
// the empty text exactly once.
TEST(FindFilter, ANewLevelClearsTheTextAndShowsEveryEntry) {
    ItemListModel items;
    items.setEntries(entries(kLevel));
    FindFilterModel filter;
    filter.setSourceModel(&items);
    filter.setFindText(QStringLiteral("bjork"));
    ASSERT_EQ(filter.rowCount(), 2);

    QSignalSpy changed(&filter, &FindFilterModel::findTextChanged);
    int rowsWhenTold = -1;
    // Records the row count at the moment of the signal. This shows the text change is announced
    // after the new rows have replaced the old ones.
    QObject::connect(&filter, &FindFilterModel::findTextChanged,
                     [&] { rowsWhenTold = filter.rowCount(); });
    items.setEntries(entries({QStringLiteral("Homogenic - 1997"), QStringLiteral("Post - 1995"),
                              QStringLiteral("Debut - 1993")}));
    EXPECT_TRUE(filter.findText().isEmpty());
    EXPECT_EQ(filter.rowCount(), 3);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QString());
    EXPECT_EQ(rowsWhenTold, 3); // told once the new rows are in

    // The new level's labels are the ones searched.
    filter.setFindText(QStringLiteral("POST"));
    EXPECT_EQ(shown(filter), QStringList{QStringLiteral("Post - 1995")});
}

TEST(FindFilter, MapsShownEntriesToTheirPlaceInTheLevel) {
    // The play and browse requests carry the entry's place in the whole level, so a click on a
    // narrowed list must be mapped back.
    ItemListModel items;
    items.setEntries(entries(kLevel));
    FindFilterModel filter;
    filter.setSourceModel(&items);
    filter.setFindText(QStringLiteral("olafur"));
    ASSERT_EQ(filter.rowCount(), 1);
    // "olafur" leaves only row 5 of the level. Shown row 0 must map back to 5 and carry that
    // entry's flags.
    EXPECT_EQ(filter.mapToSource(filter.index(0, 0)).row(), 5);
    EXPECT_EQ(filter.flags(filter.index(0, 0)), items.flags(items.index(5, 0)));
}

TEST(FindFilter, IconArrivalsKeepTheNarrowing) {
    ItemListModel items;
    items.setEntries(entries(kLevel));
    FindFilterModel filter;
    filter.setSourceModel(&items);
    filter.setFindText(QStringLiteral("bjork"));
    QImage icon(4, 4, QImage::Format_RGB32);
    icon.fill(Qt::red);
    // Icon updates on rows, including the two that match, must not be treated like a new level.
    // The text and the narrowing stay.
    items.setIcon({0, 1, 2, 3}, icon);
    EXPECT_EQ(filter.rowCount(), 2);
    EXPECT_EQ(filter.findText(), QStringLiteral("bjork"));
}

// ---------------------------------------------------------------------------------------------
// The find field over a list

class FindFieldTest : public ::testing::Test {
protected:
    // The filter gets its source before the view gets the filter. The window is exposed and made
    // active, and the list is focused, so that typed keys reach the list as they do in use.
    void SetUp() override {
        items.setEntries(entries(kLevel));
        filter.setSourceModel(&items);
        list = new QListView(&window);
        list->setModel(&filter);
        list->setGeometry(0, 0, 400, 300);
        window.resize(400, 300);
        field = new FindField(list, &filter);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        list->setFocus();
        ASSERT_TRUE(list->hasFocus());
    }

    // Members are destroyed in reverse order, so the window and its list go before the filter and
    // items they show.
    ItemListModel items;
    FindFilterModel filter;
    QWidget window;
    QListView* list = nullptr;
    FindField* field = nullptr;
};

TEST_F(FindFieldTest, TypingInTheListOpensTheFieldAndNarrows) {
    // The first letters go to the list and open the field. The third goes to whatever now has
    // focus, which must be the field, or the text would not be "bjo".
    QTest::keyClicks(list, QStringLiteral("bj"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("o"));
    EXPECT_TRUE(field->isVisible());
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), QStringLiteral("bjo"));
    EXPECT_EQ(filter.rowCount(), 2);
    // The field lies over the list's top right.
    EXPECT_TRUE(list->rect().contains(field->geometry()));
    // Lying inside the list with its left edge past a third of the width places the field toward
    // the top right.
    EXPECT_GT(field->geometry().left(), list->width() / 3);
}

TEST_F(FindFieldTest, KeysThatDoNotStartFinding) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Each of these keys is a shortcut or a list navigation key. None may open the field, and the
    // list stays whole.
    const std::vector<Case> cases = {
        {"space (play/pause)", Qt::Key_Space, Qt::NoModifier},
        {"Ctrl+1 (store a favourite)", Qt::Key_1, Qt::ControlModifier},
        {"Alt+Left (back)", Qt::Key_Left, Qt::AltModifier},
        {"Backspace (back)", Qt::Key_Backspace, Qt::NoModifier},
        {"Down", Qt::Key_Down, Qt::NoModifier},
        {"F5", Qt::Key_F5, Qt::NoModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::keyClick(list, c.key, c.modifiers);
        EXPECT_FALSE(field->isVisible());
        EXPECT_EQ(filter.rowCount(), kLevel.size());
    }
}

TEST_F(FindFieldTest, EscapeClearsAndGivesTheFocusBack) {
    // "c" typed in the list opens the field, and the rest is typed into the field itself. "cafe"
    // leaves one row.
    QTest::keyClicks(list, QStringLiteral("c"));
    QTest::keyClicks(field, QStringLiteral("afe"));
    ASSERT_EQ(filter.rowCount(), 1);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(field->isVisible());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(filter.rowCount(), kLevel.size());
    EXPECT_TRUE(list->hasFocus());
}

TEST_F(FindFieldTest, DeletingTheLastCharacterClosesTheField) {
    // No label contains "x", so the list is empty. Deleting the only character closes the field
    // instead of leaving it empty and open.
    QTest::keyClicks(list, QStringLiteral("x"));
    ASSERT_EQ(filter.rowCount(), 0);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(filter.rowCount(), kLevel.size());
    EXPECT_TRUE(list->hasFocus());
}

TEST_F(FindFieldTest, ArrowsAndEnterChooseAmongTheMatches) {
    QSignalSpy activated(list, &QAbstractItemView::activated);
    // "ar" leaves the header, "del Mar" and "Arnalds". A current entry is set on the first match,
    // so two Downs pressed in the field reach the third row while focus stays in the field. Return
    // then activates that row, which maps to row 5 of the level.
    QTest::keyClicks(list, QStringLiteral("ar"));
    ASSERT_EQ(shown(filter),
              (QStringList{QStringLiteral("Artists"), QStringLiteral("Cafe\u0301 del Mar - Chill"),
                           QStringLiteral("\u00d3lafur Arnalds - re:member")}));
    EXPECT_EQ(list->currentIndex().row(), 0); // a current entry among the matches
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(activated.count(), 1);
    const auto chosen = activated.at(0).at(0).value<QModelIndex>();
    EXPECT_EQ(filter.mapToSource(chosen).row(), 5);
}

TEST_F(FindFieldTest, ANewLevelClosesTheField) {
    QTest::keyClicks(list, QStringLiteral("bj"));
    ASSERT_TRUE(field->isVisible());
    // A new level while the field is open closes it, clears it, and hands the focus back to the
    // list.
    items.setEntries(entries({QStringLiteral("Homogenic - 1997"), QStringLiteral("Post - 1995")}));
    EXPECT_FALSE(field->isVisible());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(filter.rowCount(), 2);
    EXPECT_TRUE(list->hasFocus());
}

TEST_F(FindFieldTest, ALetterTypedInTheListIsNotAWindowShortcut) {
    QShortcut mute(QKeySequence(Qt::Key_M), &window);
    QShortcut playPause(QKeySequence(Qt::Key_Space), &window);
    QSignalSpy muted(&mute, &QShortcut::activated);
    QSignalSpy played(&playPause, &QShortcut::activated);
    // The letter typed in the list goes to the field, and the window shortcut on M does not fire.
    QTest::keyClick(list, Qt::Key_M);
    EXPECT_EQ(muted.count(), 0);
    EXPECT_EQ(field->text(), QStringLiteral("m"));
    // Escape closes the field and returns focus to the list before Space is tried there.
    QTest::keyClick(field, Qt::Key_Escape);
    // Outside the list the letter is the shortcut; a blank in the list is too.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(played.count(), 1);
    EXPECT_FALSE(field->isVisible());
}

// A plain string list model as source shows the filter works on any model, not only ItemListModel.
TEST(FindFilter, RowsThatComeAndGoWhileNarrowedAreFoundByTheirOwnLabels) {
    QStringListModel labels({QStringLiteral("Bj\u00f6rk - Post"), QStringLiteral("Debut - "),
                             QStringLiteral("BJORK - Vespertine")});
    FindFilterModel filter;
    filter.setSourceModel(&labels);
    filter.setFindText(QStringLiteral("bjork"));
    ASSERT_EQ(filter.rowCount(), 2);

    // Two empty rows are inserted at the top and then named. Only the one that matches appears, in
    // source order, ahead of the old matches.
    labels.insertRows(0, 2);
    labels.setData(labels.index(0), QStringLiteral("Homogenic - "));
    labels.setData(labels.index(1), QStringLiteral("Bj\u00f6rk Gu\u00f0mundsd\u00f3ttir - "));
    EXPECT_EQ(shown(filter), (QStringList{QStringLiteral("Bj\u00f6rk Gu\u00f0mundsd\u00f3ttir - "),
                                          QStringLiteral("Bj\u00f6rk - Post"),
                                          QStringLiteral("BJORK - Vespertine")}));

    // Removes the row just named and the original "Post" row, leaving "Homogenic", "Debut" and
    // "Vespertine". Renaming row 0 then brings it into the narrowed list.
    labels.removeRows(1, 2);
    EXPECT_EQ(shown(filter), QStringList{QStringLiteral("BJORK - Vespertine")});
    labels.setData(labels.index(0), QStringLiteral("Bjork remixed - "));
    EXPECT_EQ(shown(filter), (QStringList{QStringLiteral("Bjork remixed - "),
                                          QStringLiteral("BJORK - Vespertine")}));
}

// Labels of Latin letters take a faster road through the folding; it must end where the
// general one does. A CJK character (which folds to itself) sends a text down the general road.
TEST(FindFilter, LatinLabelsFoldAsAnyOtherText) {
    const QString cjk = QStringLiteral("\u4e00");
    QStringList texts = {QStringLiteral("Bj\u00f6rk Gu\u00f0mundsd\u00f3ttir"),
                         QStringLiteral("Cafe\u0301 \u00c6ON \u0132sselmeer \u017fs \u1e9e"),
                         QStringLiteral("\u01c4 \u01f1 \u02b0 \u0345")};
    // Each code unit below 0x0370 alone, covering the Latin blocks and combining marks. Appending
    // the CJK character must change nothing but add its own fold to the end.
    for (char16_t u = 0; u < 0x0370; ++u) {
        texts << QString(QChar(u));
    }
    for (const QString& text : texts) {
        EXPECT_EQ(zd::foldForFind(text) + cjk, zd::foldForFind(text + cjk)) << text.toStdString();
    }
}
