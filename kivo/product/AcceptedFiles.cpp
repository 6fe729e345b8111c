/*
 * Decides whether a file's extension, type and version fit a list of specs, and which extension
 * such a file should get. The list's searches ask each spec in order, so the order of adding
 * settles which of several matching specs answers. Results are numeric codes in which 0 means a
 * match.
 */
#include "kivo/product/AcceptedFiles.h"

namespace Kivo::Product {

namespace {
bool IsAnyType(const CTag& type) { return type == CTag("*"); }
}  // namespace

const CTag& GetPianoType()
{
    static const CTag piano("vpno");
    return piano;
}

CFileSpec::CFileSpec(const wxString& extension, const CTag& type) : m_extension(extension), m_type(type) {}

CFileSpec::CFileSpec(const wxString& extension, const CTag& type, int32_t minVersion, int32_t maxVersion,
                     const wxString& displayName)
    : m_extension(extension), m_type(type), m_displayName(displayName), m_minVersion(minVersion),
      m_maxVersion(maxVersion)
{
}

CFileSpec::CFileSpec(const CTag& type) : m_extension(type.ToString()), m_type(type) {}

bool CFileSpec::IsVersionAccepted(uint32_t version) const
{
    // The test for -1 comes before the cast, which would turn it into the largest unsigned value.
    // With bounds 300 and -1, version 299 fails and 300 or anything above passes.
    const bool lowOk = m_minVersion == -1 || version >= static_cast<uint32_t>(m_minVersion);
    const bool highOk = m_maxVersion == -1 || version <= static_cast<uint32_t>(m_maxVersion);
    return lowOk && highOk;
}

bool CFileSpecSampLib::IsVersionAccepted(uint32_t version) const
{
    return version == 0xFFFFFFFFu || CFileSpec::IsVersionAccepted(version);
}

bool CFileSpec::MatchesExtension(const wxString& extension) const
{
    // The wildcard counts only in the argument; a spec whose own extension is "*" does not match
    // everything.
    return extension == wxS("*") || extension.IsSameAs(m_extension, false);
}

bool CFileSpec::MatchesType(const CTag& type) const { return IsAnyType(type) || type == m_type; }

bool CFileSpec::operator==(const CFileSpec& other) const
{
    // Version range and display name are left out, so Remove can delete a spec whose range differs
    // from the one given.
    return m_extension.IsSameAs(other.m_extension, false) && m_type == other.m_type;
}

int32_t CFileSpecList::FindByExtension(const wxString& extension) const
{
    for (const CFileSpec* spec : m_items)
        if (spec->MatchesExtension(extension)) return 0;
    return 1;
}

int32_t CFileSpecList::FindByType(const CTag& type) const
{
    for (const CFileSpec* spec : m_items)
        if (spec->MatchesType(type)) return 0;
    return 2;
}

int32_t CFileSpecList::FindByTypeVersion(const CTag& type, uint32_t version) const
{
    if (FindByType(type) != 0) return 2;
    int32_t answer = 4;
    for (const CFileSpec* spec : m_items) {
        if (!spec->MatchesType(type)) continue;
        // A refusal does not end the search, since a later spec of the same type may take the
        // version: with ranges 100 to 199 and 200 to 299, version 250 gives 3, then 0.
        answer = spec->IsVersionAccepted(version) ? 0 : 3;
        if (answer == 0) break;
    }
    return answer;
}

wxString CFileSpecList::GetExtensionFor(const CTag& type, uint32_t version) const
{
    // Falls back in steps: type and version, then type alone, then the first spec whatever its
    // type.
    for (const CFileSpec* spec : m_items)
        if (spec->MatchesType(type) && spec->IsVersionAccepted(version)) return spec->GetExtension();
    for (const CFileSpec* spec : m_items)
        if (spec->MatchesType(type)) return spec->GetExtension();
    if (!m_items.empty()) return m_items.front()->GetExtension();
    return wxS("none");
}

const CFileSpec& CFileSpecList::GetSpecByType(const CTag& type) const
{
    for (const CFileSpec* spec : m_items)
        if (spec->MatchesType(type)) return *spec;
    static const CFileSpec empty(wxS("xxxx"), CTag("xxxx"));
    return empty;
}

bool CFileSpecList::Remove(const CFileSpec& spec)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (**it == spec) {
            // The list owns its elements. If spec refers to this very element it is dangling from
            // here on, so it must not be read again.
            delete *it;
            m_items.erase(it);
            return true;
        }
    }
    return false;
}

CFileSpec MakeFileSpec(const Kivo::FileStream::SFileSpecLabel& label)
{
    // The extension keeps the whole code, even where the tag takes only part of it.
    return CFileSpec(label.code, CTag(label.code.Left(4)), label.minVersion, label.maxVersion, label.label);
}

CFileSpecSampLib MakeSampLibFileSpec(const Kivo::FileStream::SFileSpecLabel& label)
{
    return CFileSpecSampLib(label.code, CTag(label.code.Left(4)), label.minVersion, label.maxVersion, label.label);
}

}  // namespace Kivo::Product
