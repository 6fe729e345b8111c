#pragma once
// The output file of an encode and the names stored in it, taken from the file name.

#include <cstdint>
#include <string>

#include <wx/string.h>

#include "kivo/codec/CodecTypes.h"

namespace Project {
class CProjectManager;
}

namespace Codec {

class EncodeOutputNames {
public:
    // Beside the project file when the project has one, else in folder under the
    // project's name. The version is the caller's and must outlive this object.
    EncodeOutputNames(const Kivo::Codec::CodecVersion& version, const wxString& folder,
                      const Project::CProjectManager& manager);
    // pathWithoutExtension as given.
    EncodeOutputNames(const Kivo::Codec::CodecVersion& version, const wxString& pathWithoutExtension);

    void Build(const wxString& pathWithoutExtension);

    // "vsmp4", "vsmp3" or "vsmp" by the version's format.
    static wxString GetExtension(const Kivo::Codec::CodecVersion& version);

    wxString GetFileName() const { return m_fileName; }
    const Kivo::Codec::CodecVersion& GetVersion() const { return *m_version; }
    const std::wstring& GetMainName() const { return m_mainName; }
    const std::wstring& GetSubName() const { return m_subName; }
    const std::wstring& GetAuxName() const { return m_auxName; }
    int32_t GetVersionMajor() const { return m_versionMajor; }
    uint32_t GetVersionMinor() const { return m_versionMinor; }

private:
    const Kivo::Codec::CodecVersion* m_version;
    wxString m_fileName;
    std::wstring m_mainName;
    std::wstring m_subName;
    std::wstring m_auxName;
    int32_t m_versionMajor = 0;
    uint32_t m_versionMinor = 0;
};

}  // namespace Codec
