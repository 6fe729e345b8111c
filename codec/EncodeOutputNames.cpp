/*
 * Works out where an encode writes its file and which names and version numbers go into it. Both
 * constructors reduce their input to a path without extension and pass it to Build, which parses
 * the last path component and appends the extension for the format.
 */
#include "codec/EncodeOutputNames.h"

#include <wx/filename.h>

#include "kivo/filemanager/names/VersionedName.h"
#include "project/ProjectManager.h"

namespace Codec {

EncodeOutputNames::EncodeOutputNames(const Kivo::Codec::CodecVersion& version, const wxString& folder,
                                     const Project::CProjectManager& manager)
    : m_version(&version)
{
    const wxString sep = wxFileName::GetPathSeparator();
    wxString base;
    if (manager.HasProjectFile()) {
        // GetName drops the folder and the extension, so "/p/Grand.x" gives the base "/p/Grand".
        const wxFileName file(manager.GetProjectName());
        base = file.GetPath() + sep + file.GetName();
    } else {
        base = folder + sep + manager.GetProjectName();
    }
    Build(base);
}

EncodeOutputNames::EncodeOutputNames(const Kivo::Codec::CodecVersion& version, const wxString& pathWithoutExtension)
    : m_version(&version)
{
    Build(pathWithoutExtension);
}

wxString EncodeOutputNames::GetExtension(const Kivo::Codec::CodecVersion& version)
{
    if (version.format == 4)
        return "vsmp4";
    if (version.format == 3)
        return "vsmp3";
    return "vsmp";
}

void EncodeOutputNames::Build(const wxString& pathWithoutExtension)
{
    // Without a separator AfterLast returns the whole string, so a bare name is parsed too.
    const wxString name = pathWithoutExtension.AfterLast(wxFileName::GetPathSeparator());
    m_versionMajor = 0;
    int32_t minor = 0;
    Kivo::FileManager::Util::ParseVersionedName(name.ToStdWstring(), m_mainName, m_subName, m_auxName, m_versionMajor, minor);
    m_versionMinor = static_cast<uint32_t>(minor);
    m_fileName = wxString::Format("%s.%s", pathWithoutExtension, GetExtension(*m_version));
}

}  // namespace Codec
