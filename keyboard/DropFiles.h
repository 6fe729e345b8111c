#pragma once
// Audio files dropped on a key: the filter over the dropped paths and the drop target's
// answers as plain logic over the engine and a panel's key geometry. GUI thread only.
#include <wx/arrstr.h>

#include "keyboard/KeyTypes.h"

namespace Kbd {

class CEngine;
class CKeyboardPanelBase;

// The supported audio files among paths (folders walked without entering links to folders),
// grouped by extension in the order "wav", "aiff", "aif"; the comparison is exact, so
// "X.WAV" is not taken.
wxArrayString GetAudioFiles(const wxArrayString& paths);

class CDropLogic {
public:
    CDropLogic(CEngine& engine, const CKeyboardPanelBase& geometry) : m_engine(engine), m_geometry(geometry) {}

    // True (copy) when a key lies under the point: the file-drop preview shows there.
    bool DragOver(SPoint point);
    void Leave();
    // The audio files of the dropped paths posted to the view for the key under the point;
    // false (none) with no key or no audio file.
    bool Data(SPoint point, const wxArrayString& paths);
    const wxArrayString& GetLastFiles() const { return m_files; }

private:
    CEngine& m_engine;
    const CKeyboardPanelBase& m_geometry;
    wxArrayString m_files;
};

}  // namespace Kbd
