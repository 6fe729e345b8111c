#pragma once
// Identity of the running application: name, version, build and optional build tag.

#include <cstdint>
#include <wx/string.h>

namespace Kivo {

class CAppIdentity {
public:
    CAppIdentity();
    explicit CAppIdentity(const wxString& name);
    CAppIdentity(const wxString& name, uint32_t version, int32_t build, int32_t tagNumber);
    CAppIdentity(const wxString& name, uint32_t version, int32_t build, const wxString& buildText,
                 const wxString& buildTag);
    // buildTagText is "tag,number" or a plain build number (see ParseBuildTag).
    CAppIdentity(const wxString& name, uint32_t version, const wxString& buildTagText);
    virtual ~CAppIdentity() = default;

    wxString GetAppName() const { return m_name; }
    uint32_t GetVersion() const { return m_version; }
    int32_t GetBuild() const { return m_build; }
    wxString GetBuildTag() const { return m_buildTag; }
    int32_t GetTagNumber() const { return m_tagNumber; }
    bool HasBuildTag() const { return !m_buildTag.empty(); }

    // The build text when set, else the tag number (with a tag) or the build number.
    wxString GetBuildText() const;
    // "<name> v4.36 build 1616", or "... build beta_3" with a tag.
    wxString GetVersionText() const;

private:
    void ParseBuildTag(const wxString& text);

    wxString m_name;
    uint32_t m_version = 0;  // hundredths: 436 is 4.36
    int32_t m_build = 0;
    wxString m_buildText;
    wxString m_buildTag;
    int32_t m_tagNumber = 0;
};

}  // namespace Kivo
