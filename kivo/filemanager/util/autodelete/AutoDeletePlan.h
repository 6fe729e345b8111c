#pragma once
// The auto delete plan around the suggested file list: which byte partitions are planned
// for before a download, the summary lines of what is missing, the words of the page, and
// the page's texts, icons and states recomputed from the plan (the page window applies them).
// GUI thread.

#include <cstdint>
#include <set>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/feature/BundleSpace.h"
#include "kivo/filemanager/util/autodelete/SuggestedFileList.h"

namespace Kivo::FileManager::Util {

// First character upper case, every other lower case.
wxString CapitalizeFirst(const wxString& text);
// Capitalised, then every piece between "/" and after that every piece between " "
// capitalised: "piano/sample lib" gives "Piano/sample Lib".
wxString CapitalizePieces(const wxString& text);

// One line "Name: %.1f MB" per short partition in ascending id order, the name the model's
// at the partition's index (ids mapped through the command's partitions; the list's own
// command when null). Empty when the plan has no entries.
wxString FormatShortfallLines(const CSuggestedFileList& plan, ICommandEx* command = nullptr);

// Byte partitions only: whose room is counted in bytes.
bool IsBytePartition(const CPartition& partition);
// Available bytes plus the used units' bytes.
int64_t PartitionSize(const CPartition& partition);

// Clears the plan, then analyses every byte partition the requirements name whose requirement
// exceeds its available space; names are never suggested.
void PrepareAutoDelete(CSuggestedFileList& plan, ICommandEx& command,
                       const Kivo::FileManager::Feature::CPartitionAmounts& required,
                       const std::set<wxString>& protectedNames);
// Builds every byte partition whose requirement exceeds its available space; a requirement
// at least the partition's size adds its problem text. Uses of the disregarded files do not count.
void PlanAutoDelete(CSuggestedFileList& plan, ICommandEx& command,
                    const Kivo::FileManager::Feature::CPartitionAmounts& required,
                    const std::set<const Kivo::Protocol::FileTransfer::CFile*>& disregard, wxArrayString& problems);

enum EAutoDeleteMode : int32_t { kAutoDeleteRestore = 0, kAutoDeleteWizard = 1 };

// Icon cache indices the page uses.
enum EAutoDeleteIcon : int { kIconBundle = 1, kIconWarning = 2, kIconHint = 3, kIconStorageWarning = 18 };

// What a recalculation gives the page.
struct SAutoDeleteView {
    bool m_changed = false;  // false: an empty plan, nothing changes
    wxString m_title;
    wxString m_amounts;
    wxString m_instruction;
    int m_icon = kIconHint;
    bool m_optionsEnabled = true;
    bool m_amountsShown = true;
    bool m_instructionShown = true;
    bool m_canProceed = false;
    int m_titleWrap = 0;        // for the title and amounts
    int m_instructionWrap = 0;  // for the instruction
};

class CAutoDeletePageModel {
public:
    CAutoDeletePageModel(int32_t mode, const wxString& itemNoun, const wxString& dependencyNoun);

    int32_t GetMode() const { return m_mode; }
    const wxString& GetItemWord() const { return m_item; }
    const wxString& GetDependencyWord() const { return m_dependency; }
    // The bold first line of the header.
    wxString GetHeading() const;
    wxString GetOptionLabel(int option) const;
    // A list of another kind than CSuggestedFileList reads as empty.
    SAutoDeleteView Recalculate(const ISuggestedFileList* plan, bool option1Selected, int pageWidth, int border,
                                ICommandEx* command = nullptr) const;
    bool IsDownloadOnlyChosen(bool option1Selected) const { return m_mode == kAutoDeleteWizard && option1Selected; }

private:
    int32_t m_mode;
    wxString m_item;
    wxString m_dependency;
};

}  // namespace Kivo::FileManager::Util
