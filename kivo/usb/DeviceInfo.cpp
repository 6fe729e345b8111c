/*
 * Implements the record's copying and its protocol table, and turns kind numbers into names.
 * Presence and version lie in two parallel arrays indexed by protocol id and are set separately,
 * so a version can be stored for a protocol that is not marked present.
 */
#include "kivo/usb/DeviceInfo.h"

#include "kivo/usb/DeviceFilter.h"

namespace Kivo::USB {

namespace {

wxString KindName(int32_t kind, std::initializer_list<std::pair<int32_t, const char*>> names)
{
    for (const auto& [value, name] : names)
        if (value == kind)
            return name;
    // Gaps in a list end here as well: image kind 3 gives "Unknown (3)".
    return wxString::Format("Unknown (%d)", kind);
}

bool ValidId(int id)
{
    return id >= 0 && id < kProtocolCount;
}

}  // namespace

wxString ProcessorKindName(int32_t kind)
{
    return KindName(kind, {{0, "Main"}, {1, "Trace"}, {2, "DSP Monitor"}});
}

wxString ImageKindName(int32_t kind)
{
    return KindName(kind, {{0, "OS"}, {1, "Test"}, {4, "Update"}});
}

wxString BuildKindName(int32_t kind)
{
    return KindName(kind, {{0, "Release"}, {1, "Debug"}, {2, "Checked"}});
}

SDeviceInfo::SDeviceInfo(uint8_t deviceIndex) : m_deviceIndex(deviceIndex) {}

const SDeviceInfo& SDeviceInfo::Empty()
{
    // Built at the first call and shared by all callers afterwards, hence the const reference.
    static const SDeviceInfo empty(kNoDevice);
    return empty;
}

void SDeviceInfo::Assign(const SDeviceInfo& other)
{
    *this = other;
    // The assignment above copied the protocol arrays as well, so they are wiped after it; the
    // slot index stays as copied.
    for (int id = 0; id < kProtocolCount; ++id) {
        m_present[id] = false;
        m_protocolVersion[id] = 0;
    }
}

bool SDeviceInfo::Matches(const CDeviceFilter& filter) const
{
    return filter.Accepts(*this);
}

bool SDeviceInfo::HasProtocol(int id) const
{
    return ValidId(id) && m_present[id];
}

int32_t SDeviceInfo::GetProtocolVersion(int id) const
{
    return ValidId(id) ? m_protocolVersion[id] : 0;
}

void SDeviceInfo::SetHasProtocol(int id, bool present)
{
    if (ValidId(id))
        m_present[id] = present;
}

void SDeviceInfo::SetProtocolVersion(int id, int32_t version)
{
    if (ValidId(id))
        m_protocolVersion[id] = version;
}

}  // namespace Kivo::USB
