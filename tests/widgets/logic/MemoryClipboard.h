#pragma once
// An in-memory clipboard for the text editor's tests; it can be made to refuse opening.
#include "kivo/app/Clipboard.h"

namespace WidgetsTest {

class CMemoryClipboard : public Kivo::IClipboard {
public:
    bool SetText(const wxString& text) override
    {
        ++m_sets;
        if (m_closed)
            return false;
        m_text = text;
        return true;
    }
    bool GetText(wxString& text) override
    {
        text = m_closed ? wxString() : m_text;
        return !m_closed;
    }

    wxString m_text;
    bool m_closed = false;
    int m_sets = 0;
};

}  // namespace WidgetsTest
