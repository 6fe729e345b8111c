#pragma once
// A log target that keeps what the toolkit reports, for its lifetime; the previous target
// comes back after it. Messages logged on other threads arrive when the GUI thread flushes
// them (wxLog::FlushActive).
#include <vector>

#include <wx/log.h>

namespace VaskTest {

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

}  // namespace VaskTest
