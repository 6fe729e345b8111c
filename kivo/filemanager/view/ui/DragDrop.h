#pragma once
// Drag and drop of instrument files: the "IDListFormat" data object, the drag source, the
// receiving side's interface and the drop target that the file list installs. GUI thread.

#include <cstdint>
#include <vector>

#include <wx/dataobj.h>
#include <wx/dnd.h>

#include "kivo/filemanager/view/logic/IDListFormat.h"

namespace Kivo::FileManager::View {

// The registered format "IDListFormat".
const wxDataFormat& GetIDListFormat();

class IDListDataObject : public wxDataObjectSimple {
public:
    IDListDataObject();
    explicit IDListDataObject(int32_t partition);

    void AddLocation(int32_t bank, int32_t location);
    int32_t GetPartition() const { return m_partition; }
    const std::vector<SFileLocation>& GetLocations() const { return m_locations; }
    // True once after data arrived through SetData.
    bool TakeReceived();

    size_t GetDataSize() const override;
    bool GetDataHere(void* buffer) const override;
    // Exactly 8 + 8N bytes are accepted.
    bool SetData(size_t size, const void* buffer) override;

    // wxDataObjectSimple's format-taking overloads.
    size_t GetDataSize(const wxDataFormat&) const override { return GetDataSize(); }
    bool GetDataHere(const wxDataFormat&, void* buffer) const override { return GetDataHere(buffer); }
    bool SetData(const wxDataFormat&, size_t size, const void* buffer) override { return SetData(size, buffer); }

private:
    int32_t m_partition = -1;
    std::vector<SFileLocation> m_locations;
    bool m_received = false;
};

// Standard drag cursors.
class CDropSource : public wxDropSource {
public:
    CDropSource(wxWindow* window, wxDataObject& data) : wxDropSource(data, window) {}
    bool GiveFeedback(wxDragResult) override { return false; }
};

// The receiving side of a file list.
class IRecvDropControl {
public:
    virtual wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult proposed) = 0;
    virtual void OnDragLeave() = 0;
    virtual wxDragResult OnDropFiles(wxCoord x, wxCoord y, wxFileDataObject& files, wxDragResult proposed) = 0;
    virtual wxDragResult OnDropLocations(wxCoord x, wxCoord y, IDListDataObject& data, wxDragResult proposed) = 0;
    virtual ~IRecvDropControl() = default;
};

// What a list asks the partition panel about a drag of its own rows.
class IParentDragDrop {
public:
    virtual bool IsDragging() = 0;
    virtual int32_t GetDragCount() = 0;
    virtual ~IParentDragDrop() = default;
};

// Accepts desktop files and list locations and hands them to the receiver.
class CLibrarianDropTarget : public wxDropTarget {
public:
    explicit CLibrarianDropTarget(IRecvDropControl* receiver);

    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult proposed) override;
    void OnLeave() override;
    bool OnDrop(wxCoord x, wxCoord y) override { return true; }
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult proposed) override;

    wxDataObjectComposite& GetComposite() { return *m_composite; }
    IDListDataObject& GetLocationObject() { return *m_locations; }
    wxFileDataObject& GetFileObject() { return *m_files; }

protected:
    // Copies the dropped data into the composite (the toolkit's GetData).
    virtual bool FetchData() { return GetData(); }

private:
    IRecvDropControl* m_receiver;
    wxDataObjectComposite* m_composite;
    IDListDataObject* m_locations;
    wxFileDataObject* m_files;
};

}  // namespace Kivo::FileManager::View
