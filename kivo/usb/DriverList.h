#pragma once
// The device paths the USB manager knows, each with the driver class it was listed under.
// Paths compare as exact, case-sensitive byte sequences. GUI thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace Kivo::USB {

struct SDriverEntry {
    std::string path;
    int32_t driverClass = 0;
};

class CUSBDeviceDriverList {
public:
    virtual ~CUSBDeviceDriverList() = default;

    void Add(const std::string& path) { m_entries.push_back({path, 0}); }
    // Removes the first entry with that path; nothing when absent.
    void Remove(const std::string& path);
    bool Contains(const std::string& path) const;
    // Position of the first entry with that path; 0 when absent.
    uint32_t IndexOf(const std::string& path) const;
    int32_t GetClass(uint32_t index) const { return m_entries.at(index).driverClass; }
    void SetClass(uint32_t index, int32_t driverClass) { m_entries.at(index).driverClass = driverClass; }
    const std::string& GetPath(uint32_t index) const { return m_entries.at(index).path; }
    uint32_t GetCount() const { return static_cast<uint32_t>(m_entries.size()); }
    void Clear() { m_entries.clear(); }

private:
    std::vector<SDriverEntry> m_entries;
};

}  // namespace Kivo::USB
