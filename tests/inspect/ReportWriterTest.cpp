#include "projectserver/tool/ReportWriter.h"

#include <gtest/gtest.h>
