// The keyboard map: which key does what, installed the way the window installs it, and the
// "Sneltoetsen" help window.

#include "app/Shortcuts.h"

#include "app/ShortcutsDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <set>
#include <utility>
#include <vector>

using zd::ShortcutAction;

namespace {

// One activation as the action and slot it reports. The defaulted == lets the recorded list be
// compared with an expected list.
struct Fired {
    ShortcutAction action;
    int slot;
    bool operator==(const Fired&) const = default;
};

} // namespace

// Installed with one loop over the table, every key reaches its action.
TEST(Shortcuts, EveryKeyReachesItsAction) {
    QWidget window;
    std::vector<Fired> fired;
    // One QShortcut per key sequence, parented to the window. Each records its entry's action and
    // slot; actions without a slot report 0.
    for (const zd::Shortcut& s : zd::shortcuts()) {
        for (const QKeySequence& key : s.keys) {
            auto* shortcut = new QShortcut(key, &window);
            QObject::connect(shortcut, &QShortcut::activated, &window, [&fired, &s] {
                fired.push_back({s.action, s.slot});
            });
        }
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Window shortcuts fire only when their window is active.
    QApplication::setActiveWindow(&window);

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Fired expected;
    };
    const std::vector<Case> cases = {
        {Qt::Key_Backspace, Qt::NoModifier, {ShortcutAction::Back, 0}},
        {Qt::Key_Left, Qt::AltModifier, {ShortcutAction::Back, 0}},
        {Qt::Key_Space, Qt::NoModifier, {ShortcutAction::PlayPause, 0}},
        {Qt::Key_Up, Qt::ControlModifier, {ShortcutAction::VolumeUp, 0}},
        {Qt::Key_Down, Qt::ControlModifier, {ShortcutAction::VolumeDown, 0}},
        {Qt::Key_M, Qt::NoModifier, {ShortcutAction::Mute, 0}},
        {Qt::Key_F5, Qt::NoModifier, {ShortcutAction::LoadPlayers, 0}},
        {Qt::Key_Q, Qt::ControlModifier, {ShortcutAction::Quit, 0}},
        {Qt::Key_1, Qt::ControlModifier, {ShortcutAction::StoreFavorite, 1}},
        {Qt::Key_5, Qt::ControlModifier, {ShortcutAction::StoreFavorite, 5}},
        {Qt::Key_8, Qt::ControlModifier, {ShortcutAction::StoreFavorite, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString());
        fired.clear();
        QTest::keyClick(&window, c.key, c.modifiers);
        // Exactly one record per key, so a key bound twice would show up as two records.
        EXPECT_EQ(fired, std::vector<Fired>{c.expected});
    }
    // Keys of the lists are no window shortcuts.
    for (const auto& [key, modifiers] :
         std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{{Qt::Key_9, Qt::ControlModifier},
                                                                {Qt::Key_Up, Qt::NoModifier},
                                                                {Qt::Key_Return, Qt::NoModifier},
                                                                {Qt::Key_Escape, Qt::NoModifier}}) {
        fired.clear();
        QTest::keyClick(&window, key, modifiers);
        EXPECT_TRUE(fired.empty());
    }
}

TEST(Shortcuts, NoKeyIsUsedTwiceAndEveryEntryIsDescribed) {
    std::set<QString> keys;
    std::set<std::pair<int, int>> actions;
    for (const zd::Shortcut& s : zd::shortcuts()) {
        EXPECT_FALSE(s.keys.isEmpty());
        EXPECT_FALSE(s.keyText.isEmpty());
        EXPECT_FALSE(s.description.isEmpty());
        EXPECT_TRUE(actions.insert({static_cast<int>(s.action), s.slot}).second);
        for (const QKeySequence& k : s.keys) {
            // Keys are compared by their text form, so two entries bound to the same key fail
            // here.
            EXPECT_TRUE(keys.insert(k.toString()).second) << k.toString().toStdString();
        }
    }
    // Seven single actions plus StoreFavorite for slots 1 to 8 gives fifteen distinct entries.
    EXPECT_EQ(actions.size(), 7u + 8u);
}

TEST(Shortcuts, VolumeSteps) {
    struct Case {
        int level, delta, expected;
    };
    for (const Case& c : std::vector<Case>{
             {35, 5, 40}, {35, -5, 30}, {98, 5, 100}, {100, 5, 100}, {3, -5, 0}, {0, -5, 0}}) {
        EXPECT_EQ(zd::steppedVolume(c.level, c.delta), c.expected) << c.level << c.delta;
    }
    EXPECT_EQ(zd::kVolumeStep, 5);
}

TEST(ShortcutsDialog, ListsEveryKeyInDutch) {
    zd::ShortcutsDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sneltoetsen"));
    QTableWidget* table = dialog.table();
    // The table lists the shortcuts first, in table order, followed by the list keys.
    ASSERT_EQ(table->rowCount(), static_cast<int>(zd::shortcuts().size() + zd::listKeys().size()));
    int row = 0;
    for (const zd::Shortcut& s : zd::shortcuts()) {
        EXPECT_EQ(table->item(row, 0)->text(), s.keyText);
        EXPECT_EQ(table->item(row, 1)->text(), s.description);
        ++row;
    }
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("Backspace, Alt+Pijl links"));
    // Row 5 is the sixth shortcut entry, LoadPlayers.
    EXPECT_EQ(table->item(5, 1)->text(),
              QStringLiteral("Laad players: opnieuw naar players zoeken"));

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy finished(&dialog, &QDialog::finished);
    // The close button is found by its object name. One click must finish the dialog once and hide
    // it.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
}
