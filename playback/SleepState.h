#pragma once

// The inactivity countdown as the window shows it: the configured length, the seconds left,
// the label text and whether it counts. The one owner of these values; the countdown's
// controller drives SleepTimer from `running` and calls tick() once per second.

#include "playback/SleepCountdown.h"

#include <QObject>
#include <QString>

namespace zd {

class SleepState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString SleepTimerValue READ SleepTimerValue NOTIFY configured)
    Q_PROPERTY(int SleepTimerVar READ SleepTimerVar NOTIFY countChanged)
    Q_PROPERTY(QString label READ label NOTIFY labelChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
public:
    // Counting from the default "300" until configure() gives the setting.
    explicit SleepState(QObject* parent = nullptr);

    const QString& SleepTimerValue() const { return value_; }
    int SleepTimerVar() const { return countdown_.SleepTimerVar(); }
    // "SleepTimer" until the first tick, then the seconds left, "SLEEP" once asleep.
    const QString& label() const { return label_; }
    bool running() const { return countdown_.running(); }

    // The setting [AutoRefresh] Timer as read (not a whole number: 120 seconds); the count
    // starts from it, running.
    void configure(const QString& SleepTimerValue);
    // One second less. True when the count ran out: the sleep step is due, the countdown is
    // reloaded and stopped; the label reads "SLEEP" once the caller has called asleep().
    bool tick();
    // RestartSleepTimer: the full count again, running.
    void restart();
    // The countdown's part of the sleep step: reloaded, stopped.
    void sleep();
    // The sleep step is done: the label reads "SLEEP".
    void asleep();

Q_SIGNALS:
    void configured();
    void countChanged(int SleepTimerVar);
    void labelChanged(const QString& label);
    void runningChanged(bool running);

private:
    void setLabel(const QString& label);
    // Runs `change` on the countdown and announces what it changed.
    template <typename Change> void update(Change change);

    QString value_;
    SleepCountdown countdown_;
    QString label_ = QStringLiteral("SleepTimer");
};

} // namespace zd
