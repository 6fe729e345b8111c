#pragma once
// Room left on the file system that holds a folder. The program asks the system; tests
// install a stand-in (Kivo::TService<IFreeSpace>) to fake a nearly full disk.

#include <cstdint>

#include <wx/string.h>

namespace Kivo::FileSystem {

class IFreeSpace {
public:
    virtual ~IFreeSpace() = default;
    // Bytes an unprivileged writer may still use below path (a folder that may not exist
    // yet: its nearest existing parent is asked). False when the system cannot tell.
    virtual bool GetFreeBytes(const wxString& path, uint64_t& bytes) = 0;
};

// The installed service, or the one that asks the system (statvfs).
IFreeSpace& GetFreeSpace();

}  // namespace Kivo::FileSystem
