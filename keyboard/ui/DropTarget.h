#pragma once
// The keyboard panel's drop target: audio files (and folders of them) dragged from other
// programs are previewed on the key under the pointer and posted to the view at the drop.
// A dragged "CStrokeDataObject" is refused. GUI thread only.
#include <wx/dataobj.h>
#include <wx/dnd.h>

#include "keyboard/DropFiles.h"

namespace Kbd {

// The toolkit's file list plus the audio files found among the dropped paths.
class CWavFileDataObject : public wxFileDataObject {
public:
    // Fills the list anew from the dropped paths and returns it.
    const wxArrayString& GetAudioFiles();

private:
    wxArrayString m_audio;
};

// A format of its own with no content; it only exists to be refused.
class CStrokeDataObject : public wxDataObjectSimple {
public:
    static constexpr const char* kFormat = "CStrokeDataObject";
    CStrokeDataObject() : wxDataObjectSimple(wxDataFormat(kFormat)) {}
    size_t GetDataSize() const override { return 0; }
    bool GetDataHere(void*) const override { return true; }
    bool SetData(size_t, const void*) override { return true; }
};

class CDropTarget : public wxDropTarget {
public:
    CDropTarget(CEngine& engine, const CKeyboardPanelBase& geometry);

    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    void OnLeave() override;
    bool OnDrop(wxCoord x, wxCoord y) override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;

    // The answer for data already fetched into the composite object (OnData after GetData).
    wxDragResult OnDataFetched(wxCoord x, wxCoord y);

    wxDataObjectComposite& GetComposite() { return *m_composite; }
    CWavFileDataObject& GetFileObject() { return *m_files; }

private:
    CDropLogic m_logic;
    wxDataObjectComposite* m_composite;  // owned by the toolkit's drop target
    CWavFileDataObject* m_files;         // owned by the composite
};

}  // namespace Kbd
