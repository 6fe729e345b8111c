/*
 * Declares the descriptor that set-up code fills once and that products, file checks and views
 * then read. Public flags and spec lists are set directly, while bundles, dependencies and
 * categories go through methods that keep several members in step. The dependency table is a fixed
 * array whose rows point by index into shared text lists. Since the descriptor is also the
 * formatter, a list view gets its column texts from the same object through SPartitionViewInfo.
 */
#pragma once
// Partition descriptor of an instrument model: what one storage area accepts,
// which checks run on it, its dependencies, categories and location numbering,
// and the column formatting of its file lists.

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "kivo/filemanager/view/formatter/Formatter.h"
#include "kivo/filestream/MetaData.h"
#include "kivo/product/Check.h"
#include "kivo/product/AcceptedFiles.h"
#include "kivo/product/Services.h"
#include "kivo/widget/FileType.h"

namespace Kivo::Product {

using Kivo::FileManager::View::IFormatter;

// HasBundle reports the flag alone; a name or an extension does not imply it. The extension has no
// leading point, because it is compared with bare file extensions.
struct SBundleInfo {
    bool m_hasBundle = false;
    wxString m_name;       // "Program Bundle"
    wxString m_extension;  // "vs7pbundle"
};

// The indexes have meaning only together with the SDependencyInfo that holds the entry.
struct SDependencyEntry {
    int32_t m_nameIndex = 0;   // into SDependencyInfo::m_names
    int32_t m_labelIndex = 0;  // into SDependencyInfo::m_labels
    // Empty for an entry that stands for a single partition, whose name is then the entry name
    // itself.
    wxArrayString m_partitions;  // the partitions behind a joined name
};

struct SDependencyInfo {
    static constexpr uint32_t kMaxEntries = 8;
    // Only the first m_count elements of m_entries are in use; the others hold defaults, which
    // would read as name 0 and label 0.
    uint32_t m_count = 0;
    // Set once a slot layout or a non-empty label has been added. Unlabelled entries still refer
    // to an empty text in m_labels, so test this flag and not the size of that list.
    bool m_hasLabels = false;
    // Filled only by a layout of two or more slots and cleared by AddDependency.
    wxString m_slotLabel;
    wxArrayString m_names;
    wxArrayString m_labels;
    std::array<SDependencyEntry, kMaxEntries> m_entries;
};

class SPartition;

// Input of SetBundleAndDependencies. The partitions are not owned, and a null pointer is skipped,
// so the defaults describe a partition without dependencies.
struct SDependencyLayout {
    SPartition* m_first = nullptr;
    SPartition* m_second = nullptr;
    // Below 2 the entries get no labels, and m_slotLabel and m_letters are not used.
    int32_t m_slotCount = 1;
    // Matters only with two dependencies and one slot: 1 joins them into one entry, another value
    // keeps two entries.
    int32_t m_mode = 1;
    wxString m_slotLabel = wxS("Slot");
    int32_t m_letters = 1;  // 1: slot labels are letters

    SDependencyLayout() = default;
    SDependencyLayout(SPartition* first, SPartition* second, int32_t slotCount, int32_t mode,
                      const wxString& slotLabel, int32_t letters)
        : m_first(first), m_second(second), m_slotCount(slotCount), m_mode(mode), m_slotLabel(slotLabel),
          m_letters(letters)
    {
    }
};

// What a partition control of the file views needs to know.
struct SPartitionViewInfo {
    // Starts at a dummy so that a view info not yet filled by GetViewInfo still has a formatter to
    // call.
    const IFormatter* m_formatter = &Kivo::FileManager::View::g_formatDummy;
    bool m_categories = false;
    bool m_editCategories = false;
    bool m_ftVersion4 = false;
    bool m_descriptorThird = false;
    bool m_ftVersion5 = false;
    bool m_bankMode = false;
    bool m_callerFlag = false;  // preset by the caller
    bool m_registerIndex = false;
    bool m_listByLocation = false;
    bool m_dependencyColumn = false;
    wxString m_itemNoun = wxS("sound");
    wxString m_relatedNoun = wxS("sound");
    wxString m_relatedNounPlural = wxS("sounds");
    bool m_isSampLib = false;
    bool m_isPiano = false;
    bool m_isSong = false;
    bool m_descriptorFirst = false;
    // The opposite of m_isSong after GetViewInfo has run; before that both are false.
    bool m_notSong = false;
    bool m_descriptorSecond = false;
};

class SPartition : public IFormatter {
public:
    SPartition(int32_t kind, const wxString& name, const wxString& itemNoun);
    // Products hold partitions by pointer and view infos point back at them, so a partition is one
    // object with a fixed identity and cannot be copied.
    SPartition(const SPartition&) = delete;
    SPartition& operator=(const SPartition&) = delete;

    wxString FormatLocation(uint32_t index) const override;
    wxString FormatCategory(uint32_t code) const override;
    wxString FormatName(const wxString& name) const override;
    wxString FormatInfo(const wxString& name) const override;
    wxString FormatVersion(uint32_t version) const override;
    wxString FormatSize(uint64_t bytes) const override;
    ~SPartition() override = default;
    // 0 accepted; otherwise errorText says why (3). fullPath names the local file.
    virtual int ValidateFile(const Kivo::FileStream::CMetaData& meta, const wxString& fullPath,
                             wxString& errorText) const;
    virtual bool HasCategories() const;
    // SortCategories tests for 17 directly, so a class that overrides this must override the sort
    // as well to have its own code placed last.
    virtual int32_t GetNoneCategory() const { return 17; }
    virtual void SortCategories();

    // Set-up, called by the model constructors.
    void SetBundle(const SBundleInfo& bundle);
    void SetBundleAndDependencies(const SBundleInfo& bundle, const SDependencyLayout& layout);
    // Unlike the layout call, this keeps the nouns gathered so far and takes one dependency at a
    // time.
    void AddDependency(SPartition& dependency, const wxString& label);
    void AddUser(SPartition& user);
    void AddCategory(int32_t code, const wxString& name);
    void SetRemapTable(const int32_t table[6]);
    void AddTranscodeSpecV2();
    void AddTranscodeSpecV3();

    // Queries.
    wxString GetName() const { return m_name; }
    // Besides selecting the image, the kind sets the view flags: 0 piano, 1 sample library, 7
    // song.
    int32_t GetKind() const { return m_kind; }
    wxString GetItemNoun() const { return m_itemNoun; }
    wxString GetDisplayName() const { return m_displayName; }
    wxString GetBundleName() const { return m_bundle.m_name; }
    wxString GetBundleExtension() const { return m_bundle.m_extension; }
    bool HasBundle() const { return m_bundle.m_hasBundle; }
    const SDependencyInfo& GetDependencyInfo() const { return m_dependencies; }
    const std::vector<std::pair<uint32_t, wxString>>& GetCategoryList() const { return m_categoryList; }
    // The content nouns come from the partitions that use this one, the file nouns below from the
    // partitions it uses. With several they are joined by "/".
    wxString GetContentNoun() const { return m_userNoun; }
    wxString GetContentNounPlural() const { return m_userNounPlural; }
    wxString GetFileNoun() const { return m_dependencyNoun; }
    wxString GetFileNounPlural() const { return m_dependencyNounPlural; }
    wxString LookupCategoryName(uint32_t code) const;
    int32_t GetImageIndex() const;
    // MapIndex and UnmapIndex return their argument unless SetRemapTable has been called.
    int32_t MapIndex(uint32_t index) const;
    int32_t UnmapIndex(int32_t value) const;
    // 0 accepted, 3 version outside every matching spec, 4 type or extension not accepted, 5 other.
    int32_t CheckFileExtension(const wxString& extension) const;
    int32_t CheckFileType(const CTag& type) const;
    int32_t CheckFileTypeVersion(const CTag& type, uint32_t version) const;
    bool NeedsTranscode(const wxString& extension) const;
    wxString GetFileExtension(const IInstrumentFile& file) const;
    Kivo::Widget::SFileType GetFileFilter() const;
    Kivo::Widget::SFileType GetBundleFileFilter() const;
    wxString GetWildcard() const;
    void GetViewInfo(const SDescriptorFlags& descriptor, int32_t fileTransferVersion, SPartitionViewInfo& out) const;

    // The CheckFile methods search this list only. An extension found just in m_transcodeSpecs is
    // reported by NeedsTranscode and is not accepted by them.
    CFileSpecList m_fileSpecs;
    CFileSpecList m_transcodeSpecs;
    CCheckList m_checks;
    bool m_anyFile = false;
    bool m_backup = false;
    bool m_hidden = true;
    bool m_registerIndex = false;
    // Guards the table below, whose initial zeros would otherwise send the first six indexes to 0.
    bool m_remap = false;
    std::array<int32_t, 6> m_remapTable{};
    bool m_listByLocation = true;
    bool m_bankMode = false;
    bool m_categories = true;
    bool m_mixedTypes = false;
    // Selects which nouns GetViewInfo hands out and is one of the conditions for the dependency
    // column.
    bool m_soundPartition = false;
    // Set by AddUser when another partition declares this one as a dependency.
    bool m_usedByOthers = false;
    // Its files are not read again when a partition they use received downloads.
    bool m_noRecheck = false;
    bool m_compareTimes = false;

protected:
    SBundleInfo m_bundle;
    SDependencyInfo m_dependencies;

public:
    int32_t m_convertBelowVersion = 0;
    // Makes HasCategories answer false, and with it category editing; GetViewInfo still passes on
    // m_categories as it is.
    bool m_categoriesOff = false;

protected:
    int32_t m_kind;
    wxString m_name;
    // Starts as a copy of the name; it heads the file filter text, while lookups and dependency
    // entries use m_name.
    wxString m_displayName;
    wxString m_itemNoun;
    wxString m_userNoun;
    wxString m_dependencyNoun;
    wxString m_userNounPlural;
    wxString m_dependencyNounPlural;
    // The list keeps the display order and the map serves lookups by code. AddCategory fills both,
    // so adding to one alone would leave them out of step.
    std::vector<std::pair<uint32_t, wxString>> m_categoryList;
    std::map<uint32_t, wxString> m_categoryMap;

private:
    // Does nothing once the table is full, but the callers still add the noun of that dependency.
    void AddDependencyEntry(const wxString& name, const wxString& label, const wxArrayString& partitions);
    void AddDependencyNoun(SPartition& dependency);
};

// The shared partition that stands for a missing one: kind 13, empty name, item noun "file".
SPartition* GetNullPartition();

}  // namespace Kivo::Product
