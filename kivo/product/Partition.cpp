/*
 * Fills and queries the description of one storage area of an instrument model. Set-up calls
 * gather bundle, dependency, category and remap data; the const queries then turn it into check
 * codes, file-dialog filters, column texts and view flags. Linking two partitions changes both:
 * the dependent one gets an entry and a noun, while the other is marked as used and takes the
 * user's noun. Nouns and entries only accumulate, so each link is meant to be made once, during
 * set-up.
 */
#include "kivo/product/Partition.h"

#include <algorithm>

#include "kivo/product/PartitionText.h"

namespace Kivo::Product {

namespace {

// Appends an item noun to a "/"-joined noun and its plural, unless the noun already holds it.
void AppendNoun(wxString& noun, wxString& plural, const wxString& itemNoun)
{
    // This is a substring test, so a noun that is contained in one already joined is skipped as
    // well. Adding "program" and then "sample" gives "program/sample" and "programs/samples";
    // adding "sample" again changes nothing.
    if (noun.Find(itemNoun) != wxNOT_FOUND) return;
    if (!noun.empty()) {
        noun += wxS("/");
        plural += wxS("/");
    }
    noun += itemNoun;
    plural += itemNoun + wxS("s");
}

// Index of the last element equal to text; appended when absent.
int32_t FindOrAdd(wxArrayString& array, const wxString& text)
{
    // The index is tested before it is decremented, so the unsigned counter is in range inside the
    // body and an empty array skips the loop.
    for (size_t i = array.size(); i-- > 0;)
        if (array[i] == text) return static_cast<int32_t>(i);
    array.Add(text);
    return static_cast<int32_t>(array.size() - 1);
}

// Turns the answers of the CFileSpecList searches into the codes that the Check methods promise.
// Answers 1 and 2 both end as 4, and a value with no case here becomes 5.
int32_t TranslateFindResult(int32_t answer)
{
    switch (answer) {
    case 0: return 0;
    case 1:
    case 2: return 4;
    case 3: return 3;
    default: return 5;
    }
}

}  // namespace

SPartition::SPartition(int32_t kind, const wxString& name, const wxString& itemNoun)
    : m_kind(kind), m_name(name), m_displayName(name), m_itemNoun(itemNoun)
{
}

// Locations are shown from one: index 0 reads "1". The unsigned sum wraps, so the unset marker
// 0xFFFFFFFF would read "0".
wxString SPartition::FormatLocation(uint32_t index) const { return wxString::Format(wxS("%u"), index + 1u); }

wxString SPartition::FormatCategory(uint32_t code) const { return LookupCategoryName(code); }

wxString SPartition::FormatName(const wxString& name) const { return name; }

wxString SPartition::FormatInfo(const wxString&) const { return wxString(); }

wxString SPartition::FormatVersion(uint32_t version) const { return FormatVersionText(version); }

wxString SPartition::FormatSize(uint64_t bytes) const { return FormatSizeText(bytes); }

int SPartition::ValidateFile(const Kivo::FileStream::CMetaData&, const wxString&, wxString&) const { return 0; }

// All three conditions count: m_categoriesOff overrules the other two, and a partition without
// listed categories has none even when m_categories is set.
bool SPartition::HasCategories() const { return !m_categoriesOff && !m_categoryList.empty() && m_categories; }

void SPartition::SortCategories()
{
    // Code 17, the "none" category, goes to the end whatever its name is; the rest sort by name
    // and equal names by code, which keeps the order strict as std::sort requires. The pairs (17,
    // "None"), (5, "Bass"), (3, "Bass") come out as 3, 5, 17.
    std::sort(m_categoryList.begin(), m_categoryList.end(), [](const auto& a, const auto& b) {
        const bool aNone = a.first == 17, bNone = b.first == 17;
        if (aNone != bNone) return bNone;
        const int byName = a.second.compare(b.second);
        if (byName != 0) return byName < 0;
        return a.first < b.first;
    });
}

// Empties the dependency nouns but leaves the dependency entries, so it belongs before
// AddDependency, whose nouns it would wipe.
void SPartition::SetBundle(const SBundleInfo& bundle)
{
    m_bundle = bundle;
    m_dependencyNoun.clear();
    m_dependencyNounPlural.clear();
}

void SPartition::AddDependencyEntry(const wxString& name, const wxString& label, const wxArrayString& partitions)
{
    // The entry table has room for eight; no model needs more, further ones are dropped.
    if (m_dependencies.m_count >= SDependencyInfo::kMaxEntries) return;
    // Names and labels are stored once and entries refer to them by index. Two dependencies in
    // slots A and B make four entries but only two names and two labels.
    SDependencyEntry& entry = m_dependencies.m_entries[m_dependencies.m_count];
    entry.m_nameIndex = FindOrAdd(m_dependencies.m_names, name);
    entry.m_labelIndex = FindOrAdd(m_dependencies.m_labels, label);
    entry.m_partitions = partitions;
    ++m_dependencies.m_count;
}

void SPartition::AddDependencyNoun(SPartition& dependency)
{
    // The back link is made here, so callers link from the dependent side only. AddUser does not
    // call back, which keeps the two from recursing.
    dependency.AddUser(*this);
    AppendNoun(m_dependencyNoun, m_dependencyNounPlural, dependency.m_itemNoun);
}

// Chooses between one joined entry, one unlabelled entry for each dependency, and one labelled
// entry for each slot and dependency. New entries are added to those already present, whereas the
// nouns are rebuilt.
void SPartition::SetBundleAndDependencies(const SBundleInfo& bundle, const SDependencyLayout& layout)
{
    m_bundle = bundle;
    std::vector<SPartition*> deps;
    if (layout.m_first) deps.push_back(layout.m_first);
    if (layout.m_second) deps.push_back(layout.m_second);

    // One slot that can hold a file of either partition becomes a single entry named
    // "first/second"; its partition list keeps the two real names, which the joined text alone
    // would not give.
    if (deps.size() == 2 && layout.m_mode == 1 && layout.m_slotCount == 1) {
        wxArrayString parts;
        parts.Add(deps[0]->m_name);
        parts.Add(deps[1]->m_name);
        AddDependencyEntry(deps[0]->m_name + wxS("/") + deps[1]->m_name, wxString(), parts);
    } else if (layout.m_slotCount < 2) {
        for (SPartition* dep : deps) AddDependencyEntry(dep->m_name, wxString(), wxArrayString());
    } else {
        m_dependencies.m_slotLabel = layout.m_slotLabel;
        for (int32_t slot = 1; slot <= layout.m_slotCount; ++slot) {
            // Slot 1 plus 64 is the character code of "A", so slots read A, B, C; any m_letters
            // value other than 1 gives 1, 2, 3.
            const wxString label = layout.m_letters == 1 ? wxString::Format(wxS("%c"), static_cast<int>(slot + 64))
                                                         : wxString::Format(wxS("%d"), slot);
            // Entries are grouped by slot: A with the first dependency, A with the second, then B.
            // Two dependencies fill the eight entries at four slots, and AddDependencyEntry
            // ignores what a fifth would add.
            for (SPartition* dep : deps) {
                AddDependencyEntry(dep->m_name, label, wxArrayString());
                m_dependencies.m_hasLabels = true;
            }
        }
    }

    m_dependencyNoun.clear();
    m_dependencyNounPlural.clear();
    // Nouns are added once for each dependency and not for each slot.
    for (SPartition* dep : deps) AddDependencyNoun(*dep);
}

void SPartition::AddDependency(SPartition& dependency, const wxString& label)
{
    // Drops a slot title left by SetBundleAndDependencies. The label flag is only ever switched
    // on, so an unlabelled dependency added later does not hide earlier labels.
    m_dependencies.m_slotLabel.clear();
    if (!label.empty()) m_dependencies.m_hasLabels = true;
    AddDependencyEntry(dependency.m_name, label, wxArrayString());
    AddDependencyNoun(dependency);
}

void SPartition::AddUser(SPartition& user)
{
    m_usedByOthers = true;
    AppendNoun(m_userNoun, m_userNounPlural, user.m_itemNoun);
}

void SPartition::AddCategory(int32_t code, const wxString& name)
{
    // A repeated code gets another row in the list, though not in the map that FormatCategory
    // reads. Sorting on every call means the list is in order after each addition, with no closing
    // set-up step.
    const uint32_t key = static_cast<uint32_t>(code);
    m_categoryList.emplace_back(key, name);
    m_categoryMap.emplace(key, name);  // the first name of a code wins
    SortCategories();
}

void SPartition::SetRemapTable(const int32_t table[6])
{
    // The parameter is really a pointer, so the compiler does not check its length: the caller
    // must pass at least six values.
    std::copy(table, table + 6, m_remapTable.begin());
    m_remap = true;
}

void SPartition::AddTranscodeSpecV2() { m_transcodeSpecs.Add(CFileSpec(wxS("vsmp"), CTag("vsmp"))); }

// Carries the same type tag as the V2 spec; the two differ only in their extension, so the tag
// cannot tell them apart.
void SPartition::AddTranscodeSpecV3() { m_transcodeSpecs.Add(CFileSpec(wxS("vsmp3"), CTag("vsmp"))); }

wxString SPartition::LookupCategoryName(uint32_t code) const
{
    const auto it = m_categoryMap.find(code);
    return it == m_categoryMap.end() ? wxString(wxS("Undefined")) : it->second;
}

int32_t SPartition::GetImageIndex() const
{
    // Kinds without a case, such as 13 of the null partition, get image 0.
    switch (m_kind) {
    case 0: return 6;
    case 1: return 7;
    case 2: return 10;
    case 3: return 11;
    case 4: return 12;
    case 7: return 13;
    case 9: return 5;
    case 11: return 14;
    default: return 0;
    }
}

int32_t SPartition::MapIndex(uint32_t index) const
{
    // -1 and -2 are the unset markers; the table has six entries, larger indexes stay as they are.
    if (m_remap && index != 0xFFFFFFFFu && index != 0xFFFFFFFEu && index < m_remapTable.size())
        return m_remapTable[index];
    return static_cast<int32_t>(index);
}

// Reverses MapIndex by searching the table. With {0, 2, 1, 3, 4, 5}, index 1 maps to 2 and 2 comes
// back as 1. If two places hold the same value the lower index is returned, and a value not in the
// table is returned unchanged.
int32_t SPartition::UnmapIndex(int32_t value) const
{
    if (m_remap)
        for (int32_t j = 0; j < 6; ++j)
            if (m_remapTable[static_cast<size_t>(j)] == value) return j;
    return value;
}

int32_t SPartition::CheckFileExtension(const wxString& extension) const
{
    return TranslateFindResult(m_fileSpecs.FindByExtension(extension));
}

int32_t SPartition::CheckFileType(const CTag& type) const { return TranslateFindResult(m_fileSpecs.FindByType(type)); }

int32_t SPartition::CheckFileTypeVersion(const CTag& type, uint32_t version) const
{
    return TranslateFindResult(m_fileSpecs.FindByTypeVersion(type, version));
}

bool SPartition::NeedsTranscode(const wxString& extension) const
{
    // The comparison ignores case, so "VSMP3" matches a "vsmp3" spec.
    for (uint32_t i = 0; i < m_transcodeSpecs.GetCount(); ++i)
        if (m_transcodeSpecs.At(i).GetExtension().IsSameAs(extension, false)) return true;
    return false;
}

wxString SPartition::GetFileExtension(const IInstrumentFile& file) const
{
    return m_fileSpecs.GetExtensionFor(file.GetType(), file.GetVersion());
}

Kivo::Widget::SFileType SPartition::GetFileFilter() const
{
    Kivo::Widget::SFileType type;
    type.m_description = m_displayName + wxS(" files");
    for (uint32_t i = 0; i < m_fileSpecs.GetCount(); ++i) type.AddExtension(m_fileSpecs.At(i).GetExtension());
    // Files that need transcoding are offered beside the directly accepted ones, since the user
    // could not pick them otherwise.
    for (uint32_t i = 0; i < m_transcodeSpecs.GetCount(); ++i) type.AddExtension(m_transcodeSpecs.At(i).GetExtension());
    return type;
}

Kivo::Widget::SFileType SPartition::GetBundleFileFilter() const
{
    Kivo::Widget::SFileType type;
    type.m_description = m_bundle.m_name + wxS(" files");
    type.AddExtension(m_bundle.m_extension);
    return type;
}

wxString SPartition::GetWildcard() const
{
    wxArrayString parts;
    for (uint32_t i = 0; i < m_fileSpecs.GetCount(); ++i) parts.Add(wxS("*.") + m_fileSpecs.At(i).GetExtension());
    for (uint32_t i = 0; i < m_transcodeSpecs.GetCount(); ++i)
        parts.Add(wxS("*.") + m_transcodeSpecs.At(i).GetExtension());
    // Escape character 0 turns escaping off, so the result is a plain list such as
    // "*.vsmp;*.vsmp3".
    return wxJoin(parts, ';', 0);
}

// Copies the partition's state into out, except m_callerFlag, which keeps the caller's value. The
// formatter is this object itself, so the partition must outlive the view info.
void SPartition::GetViewInfo(const SDescriptorFlags& descriptor, int32_t version, SPartitionViewInfo& out) const
{
    out.m_formatter = this;
    out.m_categories = m_categories;
    out.m_editCategories = version >= 4 && HasCategories();
    out.m_ftVersion4 = version >= 4;
    out.m_descriptorThird = descriptor.m_third;
    out.m_ftVersion5 = version >= 5;
    out.m_bankMode = m_bankMode;
    out.m_registerIndex = m_registerIndex;
    out.m_listByLocation = m_listByLocation;
    out.m_dependencyColumn = version >= 6 && !descriptor.m_third && m_soundPartition;
    out.m_itemNoun = m_itemNoun;
    // A sound partition names the items that use it; other partitions name the items they depend
    // on.
    out.m_relatedNoun = m_soundPartition ? m_userNoun : m_dependencyNoun;
    out.m_relatedNounPlural = m_soundPartition ? m_userNounPlural : m_dependencyNounPlural;
    out.m_isSampLib = m_kind == 1;
    out.m_isPiano = m_kind == 0;
    out.m_isSong = m_kind == 7;
    out.m_descriptorFirst = descriptor.m_first;
    out.m_notSong = m_kind != 7;
    out.m_descriptorSecond = descriptor.m_second;
}

// Callers share this one object, so a set-up call made through it would show wherever a partition
// is missing.
SPartition* GetNullPartition()
{
    // Lives for the whole run; never deleted so that no caller can hold a dangling pointer at exit.
    static SPartition* const null = new SPartition(13, wxString(), wxS("file"));
    return null;
}

}  // namespace Kivo::Product
