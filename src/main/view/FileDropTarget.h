#pragma once
// Files dropped on the view: one sample or project file opens through the main frame,
// anything else goes to the import page. A drop never moves the user's files.

#include <functional>

#include <wx/dnd.h>

class CTabImport;

namespace Kivo::FileSystem {
class CFileCollection;
}

class CFileDropTarget : public wxFileDropTarget {
public:
    using ImportFn = std::function<bool(const wxArrayString& paths)>;

    explicit CFileDropTarget(CTabImport* importPage);

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override;
    // True when the collection was one sample or project file, handed to the frame.
    bool OpenSingleFile(const Kivo::FileSystem::CFileCollection& files);

    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;

    // Replaces the import page's AddFiles (tests).
    void SetImporter(ImportFn importer) { m_import = std::move(importer); }

private:
    CTabImport* m_importPage;
    ImportFn m_import;
};
