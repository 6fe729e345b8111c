// main() of the unit test binaries: a console wx application without a display.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "kivo/soundlibrary/Endpoint.h"
#include "tests/support/WxAssertToFailure.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The sound library made on first use fails at once, quietly, instead of reaching the network.
    static const Kivo::SoundLibrary::SLibraryEndpoint closed{"http://127.0.0.1:1/"};
    Kivo::TService<const Kivo::SoundLibrary::SLibraryEndpoint>::Install(&closed);
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    wxSetAssertHandler(VaskTestAssertHandler);
    return RUN_ALL_TESTS();
}
