/*
 * Turns file-system times into the metadata's millisecond count and back, and splits paths into
 * name and extension. The two functions that yield a time answer kTimeUnset when there is none to
 * give. GetBareName leaves its parsing to SplitFileName, which works on the string alone and never
 * looks at the disk.
 */
#include "kivo/filestream/FileTimes.h"

#include <wx/datetime.h>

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
    // Braces are needed: with parentheses this line would declare a function.
    const wxDateTime t{wxLongLong(time)};
    return Kivo::FileSystem::SetFileTimes(path, &t, &t, &t);
}

int64_t ModificationTimeFromSeconds(int64_t seconds)
{
    // Zero is a real time and stays 0; 2 becomes 2000.
    return seconds == -1 ? kTimeUnset : seconds * 1000;
}

wxString GetBareName(const wxString& path)
{
    wxString name;
    SplitFileName(path, &name, nullptr);
    return name;
}

void SplitFileName(const wxString& path, wxString* name, wxString* ext)
{
    const size_t slash = path.find_last_of('/');
    const size_t start = slash == wxString::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    // A dot in the folder part or at the start of the name is no extension.
    if (dot != wxString::npos && (dot == 0 || path[dot - 1] == '/'))
        dot = wxString::npos;
    // In "/a.b/c" the dot at 2 lies before the slash at 4, so the name is "c".
    if (dot != wxString::npos && slash != wxString::npos && dot < slash)
        dot = wxString::npos;
    if (name)
        *name = path.substr(start, dot == wxString::npos ? wxString::npos : dot - start);
    if (ext) {
        if (dot == wxString::npos)
            ext->clear();
        else
            *ext = path.substr(dot + 1);
    }
}

}  // namespace Kivo::FileStream
