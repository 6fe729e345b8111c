/*
 * Plain linear searches by path over the entry vector, where the first match wins.
 */
#include "kivo/usb/DriverList.h"

#include <algorithm>

namespace Kivo::USB {

void CUSBDeviceDriverList::Remove(const std::string& path)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const SDriverEntry& e) { return e.path == path; });
    // Add keeps duplicates, so Contains can still be true after one Remove.
    if (it != m_entries.end())
        m_entries.erase(it);
}

bool CUSBDeviceDriverList::Contains(const std::string& path) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const SDriverEntry& e) { return e.path == path; });
}

uint32_t CUSBDeviceDriverList::IndexOf(const std::string& path) const
{
    for (uint32_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].path == path)
            return i;
    // Also the first entry's index; Contains tells the two apart.
    return 0;
}

}  // namespace Kivo::USB
