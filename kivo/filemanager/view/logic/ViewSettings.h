#pragma once
// How the lists of one partition look and what they offer, and the per-list options that
// a librarian hands to its file list.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/view/formatter/Formatter.h"

namespace Kivo::Product {
struct SPartitionViewInfo;
}

namespace Kivo::FileManager::View {

struct SViewSettings {
    // Positions (1-based) of the thirteen flags.
    enum EFlag : int {
        kDateColumn = 1,
        kInfoColumn = 2,
        kCategoryColumn = 3,
        kVersionColumn = 4,
        kEditCategories = 5,
        kSelectInInstrument = 6,
        kDependencyTexts = 7,
        kReportsProgress = 8,
        kIgnoreDropBank = 9,
        kCallerFlag = 10,
        kSpansLocations = 11,
        kSecondListAllowed = 12,
        kUsedByOthers = 13,
    };
    // Positions (1-based) of the six further flags.
    enum EExtra : int {
        kCategoriesByIndex = 1,
        kBankListLayout0 = 2,
        kMissingSoundTips = 3,
        kDuplicate = 4,
        kUploadDownload = 5,
        kExtraSix = 6,
    };

    const IFormatter* m_formatter = &g_formatDummy;
    std::array<bool, 13> m_flags{false, false, false, true, false, false, false, false, false, false, false, false, false};
    wxString m_itemNoun = wxS("sound");
    wxString m_relatedNoun = wxS("sound");
    wxString m_relatedNounPlural = wxS("sounds");
    std::array<bool, 6> m_extra{false, false, false, false, true, true};

    bool Flag(EFlag position) const { return m_flags[size_t(position) - 1]; }
    void SetFlag(EFlag position, bool on) { m_flags[size_t(position) - 1] = on; }
    bool Extra(EExtra position) const { return m_extra[size_t(position) - 1]; }
    void SetExtra(EExtra position, bool on) { m_extra[size_t(position) - 1] = on; }
    const IFormatter& Formatter() const { return m_formatter ? *m_formatter : g_formatDummy; }
};

// Completes the record from a descriptor's view information: its ten flags become flags 3
// and 5 to 13, its texts and six trailing flags map one to one; flags 1, 2 and 4 are kept.
void CompleteViewSettings(SViewSettings& settings, const Kivo::Product::SPartitionViewInfo& info);

struct SListOptions {
    // (bank, location count): the locations that organise mode fills with empty rows.
    std::vector<std::pair<int32_t, int32_t>> banks;
    bool canDelete = false;
    bool canRename = false;
    bool unused = false;
    bool showDate = false;
    bool preferCopy = false;
    bool hideSize = false;
    bool hideBank = false;
    int32_t value = 0;
};

}  // namespace Kivo::FileManager::View
