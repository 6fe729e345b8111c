#pragma once
// A nearly full disk as the free-space service reports it: every folder has the same few
// bytes free. Install with Kivo::TScopedService<Kivo::FileSystem::IFreeSpace>.

#include <cstdint>

#include <wx/string.h>

#include "kivo/filesystem/FreeSpace.h"

namespace VaskTest {

class CFixedFreeSpace : public Kivo::FileSystem::IFreeSpace {
public:
    explicit CFixedFreeSpace(uint64_t bytes) : m_bytes(bytes) {}
    bool GetFreeBytes(const wxString&, uint64_t& bytes) override
    {
        bytes = m_bytes;
        return true;
    }

private:
    uint64_t m_bytes;
};

}  // namespace VaskTest
