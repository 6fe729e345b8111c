// The stand-ins of the prompt, progress and settings seams.

#include <wx/defs.h>

#include "kivo/app/DlgMsgStyle.h"
#include "kivo/app/ProjectSettings.h"
#include "kivo/app/Progress.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"

namespace Kivo {

int CNullUserPrompt::MessageBox(const wxString&, const wxString&, long style)
{
    // Cancel is tested first, so wxYES_NO with wxCANCEL answers wxCANCEL; wxYES_NO alone answers
    // wxNO, and a box with neither answers wxOK.
    if (style & wxCANCEL)
        return wxCANCEL;
    return (style & wxYES_NO) ? wxNO : wxOK;
}

wxString SLabelledBox::LabelOf(int answer) const
{
    // By EDlgMsgButton: OK, Yes, No, Cancel.
    const int answers[kDlgMsgButtonCount] = {wxOK, wxYES, wxNO, wxCANCEL};
    const wxString* labels[kDlgMsgButtonCount] = {&m_okLabel, &m_yesLabel, &m_noLabel, &m_cancelLabel};
    for (int i = 0; i < kDlgMsgButtonCount; ++i) {
        if (answers[i] == answer)
            return labels[i]->empty() ? wxString(kDlgMsgButtonLabels[i]) : *labels[i];
    }
    return wxString();
}

IUserPrompt& GetUserPrompt()
{
    // Built on the first call and shared from then on; the slot is read on each call, so a prompt
    // installed later takes over at once.
    static CNullUserPrompt standIn;
    return TService<IUserPrompt>::GetOr(standIn);
}

bool SProgressRange::Report(int64_t done, int64_t total) const
{
    if (m_progress == nullptr || total <= 0)
        return false;
    // Multiplies in 64 bits before dividing, so small steps are not lost: from 20 to 60 with 1 of
    // 4 done gives 20 + 40 * 1 / 4 = 30.
    return m_progress->SetProgress(static_cast<int32_t>(m_first + (int64_t(m_last) - m_first) * done / total));
}

IProgress& GetProgress()
{
    static CNullProgress standIn;
    return TService<IProgress>::GetOr(standIn);
}

IProjectSettings& GetProjectSettings()
{
    static CMemoryProjectSettings standIn;
    return TService<IProjectSettings>::GetOr(standIn);
}

}  // namespace Kivo
