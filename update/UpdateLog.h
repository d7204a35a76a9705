#pragma once

#include <QLoggingCategory>

namespace zd {

// The program's diagnostic category ("zonedeck"); the update check writes its one line
// about the installer download here.
Q_DECLARE_LOGGING_CATEGORY(updateLog)

} // namespace zd
