#include "kivo/filestream/FileTimes.h"

#include <wx/datetime.h>
#include <wx/filename.h>

#include "kivo/filestream/MetaData.h"
#include "kivo/filesystem/File.h"
#include "kivo/filesystem/Folder.h"

namespace Kivo::FileStream {

int64_t GetFileModificationTime(const wxString& path)
{
    if (!Kivo::FileSystem::FileExists(path))
        return kTimeUnset;
    const wxDateTime t = Kivo::FileSystem::GetModificationTime(path);
    return t.IsValid() ? t.GetValue().GetValue() : kTimeUnset;
}

bool SetFileTimesTo(const wxString& path, int64_t time)
{
    const wxDateTime t{wxLongLong(time)};
    return Kivo::FileSystem::SetFileTimes(path, &t, &t, &t);
}

wxString GetBareName(const wxString& path)
{
    return wxFileName(path).GetName();
}

}  // namespace Kivo::FileStream
