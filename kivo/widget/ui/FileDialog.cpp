/*
 * Builds the toolkit's file dialog from one file type and completes the path it answers. The
 * constructor keeps the type and whether the style asked for saving, and GetPath hands both to
 * CompleteDialogPath. Mode 1 of ShowModal wraps the plain call in a guard object whose destructor
 * resumes the pending events.
 */
#include "kivo/widget/ui/FileDialog.h"

#include <wx/app.h>

namespace Kivo::Widget {

namespace {
// Suspends the application's pending-event processing for its lifetime.
class CSuspendPendingEvents {
public:
    CSuspendPendingEvents()
    {
        if (wxTheApp)
            wxTheApp->SuspendProcessingOfPendingEvents();
    }
    ~CSuspendPendingEvents()
    {
        if (wxTheApp)
            wxTheApp->ResumeProcessingOfPendingEvents();
    }
    CSuspendPendingEvents(const CSuspendPendingEvents&) = delete;
    CSuspendPendingEvents& operator=(const CSuspendPendingEvents&) = delete;
};
}  // namespace

CFileDialog::CFileDialog(wxWindow* parent, const wxString& message, const wxString& defaultDir,
                         const wxString& defaultFile, const SFileType& type, long style, const wxPoint& pos)
    : wxFileDialog(parent, message, defaultDir, defaultFile, type.GetWildcard(), style, pos, wxDefaultSize,
                   wxS("filedlg")),
      m_type(type),
      m_saveMode((style & wxFD_SAVE) != 0)
{
    // GTK's dialog ignores the name given to its constructor.
    SetName(wxS("filedlg"));
}

int CFileDialog::ShowModal() { return wxFileDialog::ShowModal(); }

int CFileDialog::ShowModal(int mode)
{
    if (mode != 1)
        return ShowModal();
    CSuspendPendingEvents suspend;
    return ShowModal();
}

wxString CFileDialog::GetPath() const
{
    // The toolkit's own GetPath is not meant for a dialog with wxFD_MULTIPLE, so an empty string
    // goes in its place.
    const bool multiple = HasFlag(wxFD_MULTIPLE);
    return CompleteDialogPath(multiple ? wxString() : wxFileDialog::GetPath(), multiple, m_saveMode, m_type);
}

}  // namespace Kivo::Widget
