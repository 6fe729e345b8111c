#pragma once
// File specs: one kind of instrument file a partition takes (extension, type
// tag, version family and format-version range), and the owning lists of
// specs and checks.

#include <cstdint>
#include <stdexcept>
#include <vector>

#include <wx/string.h>

#include "kivo/filestream/SharedConstants.h"
#include "kivo/filestream/Tag.h"

namespace Kivo::Product {

using Kivo::FileStream::CTag;

// Version family names shown with file specs (the shared file-spec labels).
inline const wxString& kVersion1x = Kivo::FileStream::kFileSpecSampLibV1.label;
inline const wxString& kVersion1or2x = Kivo::FileStream::kFileSpecSampLibV2.label;
inline const wxString& kVersion3x = Kivo::FileStream::kFileSpecSampLibV3.label;
inline const wxString& kVersion4x = Kivo::FileStream::kFileSpecSampLibV4.label;
inline const wxString& kVersion5x = Kivo::FileStream::kFileSpecPianoV5.label;
inline const wxString& kVersion6x = Kivo::FileStream::kFileSpecPianoV6.label;

// The type tag of piano-library files ("vpno").
const CTag& GetPianoType();

class CFileSpec {
public:
    // No display name, open range.
    CFileSpec(const wxString& extension, const CTag& type);
    CFileSpec(const wxString& extension, const CTag& type, int32_t minVersion, int32_t maxVersion,
              const wxString& displayName);
    // The extension is the tag's text.
    explicit CFileSpec(const CTag& type);
    CFileSpec(const CFileSpec&) = default;
    CFileSpec& operator=(const CFileSpec&) = default;
    virtual ~CFileSpec() = default;

    virtual CFileSpec* Clone() const { return new CFileSpec(*this); }
    // Unsigned comparison; a bound of -1 is open, so version -1 passes only an open upper bound.
    virtual bool IsVersionAccepted(uint32_t version) const;

    const wxString& GetExtension() const { return m_extension; }
    const CTag& GetType() const { return m_type; }
    wxString GetDisplayName() const { return m_displayName; }
    int32_t GetMinVersion() const { return m_minVersion; }
    int32_t GetMaxVersion() const { return m_maxVersion; }

    // "*" matches every spec; extensions compare case-insensitively.
    bool MatchesExtension(const wxString& extension) const;
    bool MatchesType(const CTag& type) const;
    // Same extension (case-insensitive) and same type tag.
    bool operator==(const CFileSpec& other) const;

private:
    wxString m_extension;
    CTag m_type;
    wxString m_displayName;
    int32_t m_minVersion = -1;
    int32_t m_maxVersion = -1;
};

// Sample-library spec of the first two formats: also accepts version -1 (unset).
class CFileSpecSampLib : public CFileSpec {
public:
    using CFileSpec::CFileSpec;
    CFileSpec* Clone() const override { return new CFileSpecSampLib(*this); }
    bool IsVersionAccepted(uint32_t version) const override;
};

// Owning list of polymorphic elements; Add stores a clone.
template <class T>
class CListBase {
public:
    CListBase() = default;
    CListBase(const CListBase& other) { CopyFrom(other); }
    CListBase& operator=(const CListBase& other)
    {
        if (this != &other) {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }
    virtual ~CListBase() { Clear(); }

    void Add(const T& element) { m_items.push_back(element.Clone()); }
    // A clone goes before all other elements.
    void InsertFront(const T& element) { m_items.insert(m_items.begin(), element.Clone()); }
    T& At(uint32_t index) const
    {
        if (index >= m_items.size()) throw std::out_of_range("CListBase::At");
        return *m_items[index];
    }
    uint32_t GetCount() const { return static_cast<uint32_t>(m_items.size()); }
    void Clear()
    {
        for (T* item : m_items) delete item;
        m_items.clear();
    }

protected:
    std::vector<T*> m_items;

private:
    void CopyFrom(const CListBase& other)
    {
        for (const T* item : other.m_items) m_items.push_back(item->Clone());
    }
};

class CFileSpecList : public CListBase<CFileSpec> {
public:
    // 0 when a spec matches, 1 when none does.
    int32_t FindByExtension(const wxString& extension) const;
    // 0 when a spec's type matches, 2 when none does.
    int32_t FindByType(const CTag& type) const;
    // 0 some spec of that type accepts the version, 3 none does, 2 no spec of that type.
    int32_t FindByTypeVersion(const CTag& type, uint32_t version) const;
    // The extension to give a file of that type and version; "none" for an empty list.
    wxString GetExtensionFor(const CTag& type, uint32_t version) const;
    // The first spec of that type, else a shared empty spec ("xxxx").
    const CFileSpec& GetSpecByType(const CTag& type) const;
    // Deletes the first element equal to spec.
    bool Remove(const CFileSpec& spec);
};

// A spec from a shared label record; its type tag is the code's first four characters.
CFileSpec MakeFileSpec(const Kivo::FileStream::SFileSpecLabel& label);
CFileSpecSampLib MakeSampLibFileSpec(const Kivo::FileStream::SFileSpecLabel& label);

}  // namespace Kivo::Product
