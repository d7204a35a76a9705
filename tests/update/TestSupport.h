/*
 * Helpers that stand in for a person and a log viewer: MessageBoxCloser dismisses modal message
 * boxes by polling, and LogCapture routes Qt log output into a shared list. Both act only while
 * the object lives, so tests create them just before the call whose boxes or log lines they
 * inspect.
 */
#pragma once

#include "tests/support/TempDir.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <string>
#include <unistd.h>

// Presses OK on every message box that comes up while it lives, and keeps their texts.
class MessageBoxCloser {
public:
    MessageBoxCloser() {
        // The 10 ms poll runs from the event loop, so it also fires inside a message box's own
        // modal loop and can close it from there.
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts.append(box->text());
            // A box without an OK button is rejected instead, so it is dismissed too.
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        });
        timer_.start();
    }

    QStringList texts;

private:
    QTimer timer_;
};

// Collects "category: message" of every log line while it lives.
class LogCapture {
public:
    LogCapture() {
        // The list is static and shared, so each new capture starts empty; the handler has to be a
        // plain function and cannot reach a member.
        lines().clear();
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    static QStringList& lines() {
        static QStringList all;
        return all;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        // A line without a category gets an empty prefix, e.g. ": text".
        lines().append(QString::fromLatin1(context.category ? context.category : "") +
                       QStringLiteral(": ") + message);
    }
    QtMessageHandler previous_ = nullptr;
};
