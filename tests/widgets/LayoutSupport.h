#pragma once
// Shared by the layout tests: start-up registration once per process, and a log target that
// keeps what the toolkit reports.
#include <wx/xrc/xmlres.h>

#include "tests/support/LogCapture.h"
#include "widgets/LayoutRegistration.h"

namespace WidgetsTest {

inline void RegisterLayoutsOnce()
{
    static const bool registered = [] {
        // What the application object does before: the toolkit's own layout handlers.
        wxXmlResource::Get()->InitAllHandlers();
        Widgets::RegisterLayouts();
        return true;
    }();
    (void)registered;
}

// Collects log messages for its lifetime, then restores the previous target.
using CLogCapture = VaskTest::CLogCapture;

}  // namespace WidgetsTest
