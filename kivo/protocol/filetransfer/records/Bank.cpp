/*
 * Keeps the bank's reported label untouched beside a name derived for paths: "A/B" gives "A_B".
 */
#include "kivo/protocol/filetransfer/records/Bank.h"

namespace Kivo::Protocol::FileTransfer {

void SanitizeBankName(wxString& text)
{
    text.Replace(wxS("/"), wxS("_"));
}

void SBank::SetName(const wxString& label)
{
    m_label = label;
    m_name = label;
    SanitizeBankName(m_name);
}

}  // namespace Kivo::Protocol::FileTransfer
