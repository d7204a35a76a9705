#include "update/UpdateLog.h"

namespace zd {

Q_LOGGING_CATEGORY(updateLog, "zonedeck")

} // namespace zd
