/*
 * Passes the toolkit's drag callbacks on to the drop logic: moves ask whether the point takes a
 * drop, and a drop first fetches the data into a composite of two formats, then hands over the
 * file paths.
 */
#include "keyboard/ui/DropTarget.h"

#include <wx/app.h>
#include <wx/frame.h>

#include "kivo/app/ui/Application.h"

namespace Kbd {

const wxArrayString& CWavFileDataObject::GetAudioFiles()
{
    m_audio = Kbd::GetAudioFiles(GetFilenames());
    return m_audio;
}

CDropTarget::CDropTarget(CEngine& engine, const CKeyboardPanelBase& geometry)
    : m_logic(engine, geometry), m_composite(new wxDataObjectComposite), m_files(new CWavFileDataObject)
{
    // The flag makes the file list the preferred format.
    m_composite->Add(m_files, true);
    m_composite->Add(new CStrokeDataObject);
    SetDataObject(m_composite);
}

wxDragResult CDropTarget::OnEnter(wxCoord x, wxCoord y, wxDragResult def) { return OnDragOver(x, y, def); }

wxDragResult CDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult)
{
    return m_logic.DragOver(SPoint{x, y}) ? wxDragCopy : wxDragNone;
}

void CDropTarget::OnLeave() { m_logic.Leave(); }

// True lets the toolkit go on to OnData, where the drop is really decided.
bool CDropTarget::OnDrop(wxCoord, wxCoord) { return true; }

wxDragResult CDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult)
{
    if (auto* frame = wxDynamicCast(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxFrame))
        Kivo::CApplication::RaiseWindow(frame);
    if (!GetData())
        return wxDragNone;
    return OnDataFetched(x, y);
}

wxDragResult CDropTarget::OnDataFetched(wxCoord x, wxCoord y)
{
    // GetData records which format arrived; for anything but files the drag is ended as if the
    // pointer had left.
    if (m_composite->GetReceivedFormat() != m_files->GetFormat()) {
        m_logic.Leave();
        return wxDragNone;
    }
    return m_logic.Data(SPoint{x, y}, m_files->GetFilenames()) ? wxDragCopy : wxDragNone;
}

}  // namespace Kbd
