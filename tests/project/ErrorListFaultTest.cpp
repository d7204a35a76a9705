// The error list when its file cannot be written: the caller hears nothing, the file keeps
// what it held, and the line goes out with the next write that succeeds.

#include "TestSupport.h"
#include "project/TDataModuleMRV.h"
#include "tests/support/FileFaults.h"

#include <gmock/gmock.h>

using namespace zd::project;
using namespace zd::project::test;

namespace {

using zd::test::WriteFault;

class ErrorListFault : public ::testing::TestWithParam<WriteFault> {};

TEST_P(ErrorListFault, AFailedWriteIsSilentAndTheLineComesLater) {
    TempDir dir;
    TDataModuleMRV dm(dir.path(), fixedClock());
    dm.ProjDir = dir.path();
    dm.SetErrorListFileName("Test");
    dm.AddErrorList("first");
    const std::string old = readFile(dm.ErrorListName);

    zd::FaultInjectingFileSystem faults;
    faults.add({GetParam().op, GetParam().error});
    {
        const zd::ScopedFileSystem scope(faults);
        EXPECT_NO_THROW(dm.AddErrorList("second"));
    }
    EXPECT_EQ(faults.failures(), 1);
    EXPECT_EQ(readFile(dm.ErrorListName), old);
    EXPECT_THAT(zd::test::leftovers(dir.path() / "LogList"), ::testing::IsEmpty());

    dm.AddErrorList("third");
    EXPECT_EQ(readFile(dm.ErrorListName),
              "first @ 14:05:09\nsecond @ 14:05:09\nthird @ 14:05:09\n");
}

INSTANTIATE_TEST_SUITE_P(EachFault, ErrorListFault, ::testing::ValuesIn(zd::test::kWriteFaults),
                         zd::test::faultName);

} // namespace
