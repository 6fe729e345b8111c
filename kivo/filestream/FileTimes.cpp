#include "kivo/filestream/FileTimes.h"

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "kivo/filestream/MetaData.h"

namespace Kivo::FileStream {

int64_t GetFileModificationTime(const wxString& path)
{
    wxLogNull quiet;
    if (!wxFileName::FileExists(path))
        return kTimeUnset;
    const wxDateTime t = wxFileName(path).GetModificationTime();
    return t.IsValid() ? t.GetValue().GetValue() : kTimeUnset;
}

bool SetFileTimesTo(const wxString& path, int64_t time)
{
    wxLogNull quiet;
    const wxDateTime t{wxLongLong(time)};
    return wxFileName(path).SetTimes(&t, &t, &t);
}

wxString GetBareName(const wxString& path)
{
    return wxFileName(path).GetName();
}

}  // namespace Kivo::FileStream
