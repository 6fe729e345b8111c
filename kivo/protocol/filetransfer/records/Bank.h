#pragma once
// One bank of an instrument partition as the bank list reports it.

#include <cstdint>

#include <wx/string.h>

namespace Kivo::Protocol::FileTransfer {

// Makes a bank name fit for folder and file names: every "/" becomes "_".
void SanitizeBankName(wxString& text);

class SBank {
public:
    uint32_t GetLocationCount() const { return m_locationCount; }
    void SetLocationCount(uint32_t count) { m_locationCount = count; }
    // The label made fit for folder and file names.
    const wxString& GetName() const { return m_name; }
    // The name exactly as the instrument reports it.
    const wxString& GetLabel() const { return m_label; }
    // Stores the label and derives the name from it.
    void SetName(const wxString& label);
    // Stores the label only; the name stays.
    void SetLabel(const wxString& label) { m_label = label; }

private:
    uint32_t m_locationCount = 0;
    wxString m_name = wxS("Undefined");
    wxString m_label = wxS("Undefined");
};

}  // namespace Kivo::Protocol::FileTransfer
