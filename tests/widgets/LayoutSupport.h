#pragma once
// Shared by the layout tests: start-up registration once per process, and a log target that
// keeps what the toolkit reports.
#include <vector>
#include <wx/log.h>
#include <wx/xrc/xmlres.h>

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
class CLogCapture : public wxLog {
public:
    CLogCapture() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~CLogCapture() override { wxLog::SetActiveTarget(m_previous); }
    bool Contains(const wxString& part) const
    {
        for (const wxString& message : m_messages)
            if (message.Contains(part))
                return true;
        return false;
    }
    std::vector<wxString> m_messages;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& message) override { m_messages.push_back(message); }

private:
    wxLog* m_previous;
};

}  // namespace WidgetsTest
