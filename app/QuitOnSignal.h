#pragma once

#include <QObject>

class QSocketNotifier;

namespace zd {

// Ends the event loop on SIGINT or SIGTERM, so a program stopped from a terminal or by the
// session still closes its store and deletes the files of the run, as a normal close does.
// The signal handler only writes a byte to a socket pair; the quit happens on the UI thread.
// One instance per process; it restores the default handlers when it goes, so it should
// outlive everything the close still has to do.
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace zd
