#pragma once

// A command that could not be done: the message names the zone and the step.

#include <QString>
#include <stdexcept>

namespace zd::ctl {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;    // not found, refused, no answer in time
inline constexpr int kExitArguments = 2; // wrong arguments

class CtlFailure : public std::runtime_error {
public:
    // `zone` as the user knows it ("Woonkamer (127.0.0.2)", or the address alone), `step` the
    // part of the command that failed ("search", "connect", "pause", "browse Library"...).
    CtlFailure(QString zone, QString step, QString what)
        : std::runtime_error(what.toStdString()), zone_(std::move(zone)), step_(std::move(step)),
          what_(std::move(what)) {}

    const QString& zone() const { return zone_; }
    const QString& step() const { return step_; }
    const QString& reason() const { return what_; }
    // "ZONE: STEP: REASON", without the zone part when there is none.
    QString message() const {
        return (zone_.isEmpty() ? QString() : zone_ + QStringLiteral(": ")) + step_ +
               QStringLiteral(": ") + what_;
    }

private:
    QString zone_;
    QString step_;
    QString what_;
};

} // namespace zd::ctl
