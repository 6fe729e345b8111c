#pragma once
// The planning behind the bank download dialog: which offered files still have to be
// sent, into one bank or into every bank, added or replacing, whether they fit in
// locations and in bytes, and the texts the dialog shows about it. The dialog is a thin
// window over CBankDownloadPlan; the plan keeps the state of the destination choice and
// of the replace radio button itself. GUI thread only (questions go through the prompt
// seam).

#include <cstdint>
#include <functional>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/feature/ProgramConversion.h"

namespace Kivo::FileManager {
class CPartition;
}

namespace Kivo::FileManager::Feature {

struct SSourceBanks {
    bool m_bankMode = false;  // the partition is in bank mode and there are sources
    int32_t m_bank = -1;      // the first definite bank of the sources' headers
    bool m_foldersMatchBanks = false;
};

struct SPlanResult {
    bool m_ok = true;
    wxString m_text;  // why not, when not ok
};

// The offered files and the ones that will be sent.
class CFileList {
public:
    CFileList(ICommandEx* command, uint32_t partition) : m_command(command), m_partition(partition) {}

    void Filter(bool allBanks, bool replace, int32_t bank);
    // 0 accepted, 1 refused (after a box).
    int32_t CheckFileTypes();
    // 0 accepted, 2 several banks, 3 a file could not be read (after a box).
    int32_t CheckSourceBanks(SSourceBanks& banks);
    bool FoldersMatchBanks();

    ICommandEx* m_command;
    uint32_t m_partition;
    CLocalFileCollection m_sources;
    CLocalFileCollection m_downloadList;
    CLocalFileCollection m_differing;
};

class CBankDownloadPlan {
public:
    static constexpr int32_t kAllBanks = -2;

    // Without a conversion the installed one is used, if any.
    CBankDownloadPlan(const wxString& noun, ICommandEx* command, uint32_t partition, int32_t initialBank,
                      bool replace, IProgramConversion* conversion = nullptr);
    virtual ~CBankDownloadPlan() = default;
    CBankDownloadPlan(const CBankDownloadPlan&) = delete;
    CBankDownloadPlan& operator=(const CBankDownloadPlan&) = delete;

    // Called after every refresh so that a window can follow.
    void SetListener(std::function<void()> listener) { m_listener = std::move(listener); }

    void SetSources(const CLocalFileCollection& files);
    void Refresh();
    void UpdateState();
    void CheckCapacity(SPlanResult& result);
    uint32_t CountFilesInBank(const CPartition& partition, int32_t bank) const;
    wxString GetSourceSummary() const;

    // -2 for all banks.
    int32_t GetSelectedBank() const;
    const CLocalFileCollection& GetFilesToDownload() const { return m_fileList.m_downloadList; }
    const CLocalFileCollection& GetSources() const { return m_fileList.m_sources; }
    const CLocalFileCollection& GetDiffering() const { return m_fileList.m_differing; }
    bool IsReplaceMode() const { return !m_addOnly && m_replace; }

    // The destination choice and the radio buttons as the dialog shows them.
    const std::vector<wxString>& GetEntries() const { return m_entries; }
    int32_t GetSelection() const { return m_selection; }
    bool IsChoiceEnabled() const { return m_choiceEnabled; }
    bool IsReplaceOn() const { return m_replace; }
    bool IsAllBanks() const { return m_allBanks; }
    bool IsAddOnly() const { return m_addOnly; }
    bool HasMixedBanks() const { return m_mixedBanks; }
    // The user picks a destination entry or a radio button; the plan is refreshed.
    void SelectEntry(int32_t entry);
    void SetReplace(bool replace);

    bool IsDownloadEnabled() const { return m_downloadEnabled; }
    const wxString& GetWarningText() const { return m_warning; }
    wxString GetInfoText() const;
    const SPlanResult& GetResult() const { return m_result; }
    const wxString& GetNoun() const { return m_noun; }
    uint32_t GetPartition() const { return m_partition; }
    ICommandEx* GetCommand() const { return m_command; }

    // The Download button: in replace mode the user confirms first ("Bank Download").
    bool ConfirmDownload() const;

private:
    const CPartition& Partition() const;
    void FillEntries();
    wxString EntryText(uint32_t entry) const;
    int32_t EntryOfBank(int32_t bank) const;
    uint32_t FirstBankLocations() const;

    ICommandEx* m_command;
    uint32_t m_partition;
    int32_t m_initialBank;
    wxString m_noun;
    IProgramConversion* m_conversion;
    CFileList m_fileList;
    uint32_t m_bankCount = 0;
    bool m_allBanks = false;
    bool m_mixedBanks = false;
    bool m_addOnly = false;
    bool m_replace = false;
    std::vector<wxString> m_entries;
    int32_t m_selection = 0;
    bool m_choiceEnabled = true;
    bool m_downloadEnabled = false;
    wxString m_warning;
    SPlanResult m_result;
    int m_depth = 0;  // nested refreshes of the all-banks decision
    std::function<void()> m_listener;
};

// The shortfall in megabytes of needed over available bytes; 0 when it fits.
double ShortfallMegabytes(uint64_t needed, uint64_t available);

}  // namespace Kivo::FileManager::Feature
