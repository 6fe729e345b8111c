// main() of the unit test binaries: a console wx application without a display.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "tests/support/WxAssertToFailure.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    wxSetAssertHandler(VaskTestAssertHandler);
    return RUN_ALL_TESTS();
}
