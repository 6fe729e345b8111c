/*
 * Carries file locations between lists as one encoded block, and sorts an incoming drop into
 * locations or desktop files. A drag source fills an IDListDataObject through AddLocation; on the
 * receiving side FetchData makes the toolkit call SetData, after which OnData picks the receiver's
 * method.
 */
#include "kivo/filemanager/view/ui/DragDrop.h"

namespace Kivo::FileManager::View {

const wxDataFormat& GetIDListFormat()
{
    static const wxDataFormat format(wxString::FromAscii(kIDListFormatName));
    return format;
}

IDListDataObject::IDListDataObject() : wxDataObjectSimple(GetIDListFormat()) {}

IDListDataObject::IDListDataObject(int32_t partition) : wxDataObjectSimple(GetIDListFormat()), m_partition(partition)
{
}

void IDListDataObject::AddLocation(int32_t bank, int32_t location) { m_locations.emplace_back(m_partition, bank, location); }

bool IDListDataObject::TakeReceived()
{
    const bool was = m_received;
    m_received = false;
    return was;
}

size_t IDListDataObject::GetDataSize() const { return GetIDListSize(m_locations.size()); }

bool IDListDataObject::GetDataHere(void* buffer) const
{
    EncodeIDList(m_partition, m_locations, static_cast<uint8_t*>(buffer));
    return true;
}

bool IDListDataObject::SetData(size_t size, const void* buffer)
{
    if (!DecodeIDList(static_cast<const uint8_t*>(buffer), size, m_partition, m_locations))
        return false;
    m_received = true;
    return true;
}

CLibrarianDropTarget::CLibrarianDropTarget(IRecvDropControl* receiver)
    : m_receiver(receiver),
      m_composite(new wxDataObjectComposite()),
      m_locations(new IDListDataObject()),
      m_files(new wxFileDataObject())
{
    m_composite->Add(m_files, true);
    m_composite->Add(m_locations);
    // The drop target now owns the composite, and the composite owns the two objects added to it,
    // so the member pointers are only borrowed and must not be deleted here.
    SetDataObject(m_composite);
}

wxDragResult CLibrarianDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult proposed)
{
    return m_receiver->OnDragOver(x, y, proposed);
}

void CLibrarianDropTarget::OnLeave() { m_receiver->OnDragLeave(); }

wxDragResult CLibrarianDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult proposed)
{
    if (!FetchData())
        return wxDragNone;
    // Only a successful SetData sets the flag, and taking it resets it, so a later drop of desktop
    // files is not mistaken for locations.
    if (m_locations->TakeReceived())
        return m_receiver->OnDropLocations(x, y, *m_locations, proposed);
    return m_receiver->OnDropFiles(x, y, *m_files, proposed);
}

}  // namespace Kivo::FileManager::View
