/*
 * Holds the application's name, version and build, and formats them for display. The constructors
 * fill the fields directly or through ParseBuildTag. GetBuildText then picks which build value to
 * show, and GetVersionText puts it after the name, version and optional tag.
 */
#include "kivo/app/AppIdentity.h"

#include <climits>

namespace Kivo {

namespace {
// Whole decimal number or 0 (an optional sign, then digits only, within 32 bits).
int32_t DecimalOrZero(const wxString& text)
{
    long value = 0;
    // ToLong fails on empty text, trailing characters and overflow, so "12a" gives 0. Where long
    // has 64 bits, the explicit range check rejects values such as 3000000000.
    if (!text.ToLong(&value, 10) || value < INT32_MIN || value > INT32_MAX)
        return 0;
    return static_cast<int32_t>(value);
}
}  // namespace

CAppIdentity::CAppIdentity() : m_name("Application") {}

CAppIdentity::CAppIdentity(const wxString& name) : m_name(name) {}

// Sets no tag, so GetBuildText shows build, not tagNumber.
CAppIdentity::CAppIdentity(const wxString& name, uint32_t version, int32_t build, int32_t tagNumber)
    : m_name(name), m_version(version), m_build(build), m_tagNumber(tagNumber)
{
}

CAppIdentity::CAppIdentity(const wxString& name, uint32_t version, int32_t build,
                           const wxString& buildText, const wxString& buildTag)
    : m_name(name), m_version(version), m_build(build), m_buildText(buildText), m_buildTag(buildTag)
{
}

CAppIdentity::CAppIdentity(const wxString& name, uint32_t version, const wxString& buildTagText)
    : m_name(name), m_version(version)
{
    ParseBuildTag(buildTagText);
}

// "tag,...,n": tag before the first comma, number after the last one.
// "n": a plain build number. "": nothing.
void CAppIdentity::ParseBuildTag(const wxString& text)
{
    // With "beta,x,3" the tag is "beta", the number is 3 and the middle part is dropped.
    const int lastComma = text.Find(',', true);
    if (lastComma != wxNOT_FOUND) {
        m_tagNumber = DecimalOrZero(text.Mid(static_cast<size_t>(lastComma) + 1));
        m_buildTag = text.BeforeFirst(',');
    } else if (!text.empty()) {
        m_build = DecimalOrZero(text);
        m_buildTag.clear();
    }
}

wxString CAppIdentity::GetBuildText() const
{
    if (!m_buildText.empty())
        return m_buildText;
    return wxString::Format("%d", HasBuildTag() ? m_tagNumber : m_build);
}

wxString CAppIdentity::GetVersionText() const
{
    const wxString tag = HasBuildTag() ? m_buildTag + "_" : wxString();
    // Dividing by 100.0 keeps the fraction: 405 prints as 4.05.
    return wxString::Format("%s v%.02f build %s%s", m_name, m_version / 100.0, tag, GetBuildText());
}

}  // namespace Kivo
