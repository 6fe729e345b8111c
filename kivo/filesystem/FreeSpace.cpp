/*
 * Finds the free bytes at a path with statvfs, climbing through the parents until one answers;
 * GetFreeSpace prefers an installed service over this system one.
 */
#include "kivo/filesystem/FreeSpace.h"

#include <sys/statvfs.h>

#include <wx/filename.h>

#include "kivo/app/Services.h"

namespace Kivo::FileSystem {

namespace {

class CSystemFreeSpace : public IFreeSpace {
public:
    bool GetFreeBytes(const wxString& path, uint64_t& bytes) override
    {
        wxString folder = path.empty() ? wxString(wxS(".")) : path;
        // Walk up to a folder that exists: the destination is often made later.
        for (int depth = 0; depth < 256; ++depth) {
            struct statvfs info {};
            if (::statvfs(folder.fn_str(), &info) == 0) {
                // f_bavail counts blocks of f_frsize bytes: 1000 blocks of 4096 give 4096000.
                // Widening first keeps the product from overflowing a narrower type.
                bytes = uint64_t(info.f_bavail) * uint64_t(info.f_frsize);
                return true;
            }
            const wxString parent = wxFileName(folder).GetPath();
            // The root is its own parent, so the climb ends there.
            if (parent.empty() || parent == folder)
                break;
            folder = parent;
        }
        return false;
    }
};

}  // namespace

IFreeSpace& GetFreeSpace()
{
    static CSystemFreeSpace system;
    return TService<IFreeSpace>::GetOr(system);
}

}  // namespace Kivo::FileSystem
