#pragma once
// The dialogs the features show, reached through one interface that the GUI tier installs
// at start-up (Kivo::TService<IFeatureDialogs>); tests install scripted answers. Without an
// installed implementation every dialog answers Cancel.

#include <cstdint>

#include <wx/defs.h>
#include <wx/string.h>

#include <vector>

#include "kivo/app/Services.h"
#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/protocol/filetransfer/records/FileLocation.h"

namespace Kivo::FileManager::Util {
class CRestore;
}

namespace Kivo::FileManager::Feature {

class CBankDownloadPlan;

// What the replacement dialog is asked: the partition whose files it offers, what it does
// and the sound being replaced.
struct SReplaceRequest {
    enum EMode : int32_t { kSubstitute = 0, kRelinkAll = 1, kRelinkDependency = 2 };
    Kivo::FileManager::ICommandEx* m_command = nullptr;
    uint32_t m_partition = 0;
    int32_t m_mode = kSubstitute;
    wxString m_sourceText;
    wxString m_noun;  // of the files whose dependency is relinked
    std::vector<uint32_t> m_partitions;  // offered by its partition choice; empty: none offered
};

// What the replacement dialog hands back after OK: a file on the instrument or a local file.
struct SReplaceResult {
    bool m_onInstrument = false;
    Kivo::Protocol::FileTransfer::SFileLocation m_location{-1, -1, -1};
    Kivo::FileManager::CLocalFileRef m_file = Kivo::FileManager::CLocalFile::GetEmpty();
};

class CBundleContent;

// What the bundle download wizard is shown with.
struct SBundleDownloadRequest {
    Util::CRestore* m_restore = nullptr;  // its suggestion list is the wizard's delete plan
    wxString m_bundlePath;
    wxString m_bundleName;
    wxString m_itemNoun;
    wxString m_dependencyNoun;
    CBundleContent* m_content = nullptr;
    int32_t m_contentVersion = -1;
    ICommandEx* m_command = nullptr;
    Kivo::Protocol::FileTransfer::SFileLocation m_destination;
    bool m_replace = false;  // the replace mode preselected
    bool m_hasSoundPartitions = false;
    bool m_hasNestedEntries = false;
};

// The wizard's choices after wxID_OK.
struct SBundleDownloadAnswer {
    bool m_replace = false;
    int32_t m_bank = -1;
    bool m_downloadOnly = false;
};

class IFeatureDialogs {
public:
    // The backup contents dialog over an extracted archive: wxID_OK to restore, else
    // wxID_CANCEL.
    virtual int ShowBackupContents(const wxString& archive, const wxString& folder) = 0;
    // The replacement dialog: wxID_OK with result filled, else wxID_CANCEL.
    virtual int ShowReplace(const SReplaceRequest&, SReplaceResult&) { return wxID_CANCEL; }
    // The dependency choice for the program at location: wxID_OK with the dependency index.
    virtual int ShowDepSelect(Kivo::FileManager::ICommandEx*, const Kivo::Protocol::FileTransfer::SFileLocation&,
                              int32_t&)
    {
        return wxID_CANCEL;
    }
    // The bank download dialog over a plan whose sources are set: wxID_OK to download.
    virtual int ShowBankDownload(CBankDownloadPlan&) { return wxID_CANCEL; }
    // Ends a shown replacement dialog as cancelled (the instrument went away).
    virtual void CancelReplace() {}
    // The bundle download wizard: wxID_OK with the answer filled, wxID_CANCEL, or
    // wxID_ABORT after it reported a bundle error itself.
    virtual int ShowBundleDownload(const SBundleDownloadRequest&, SBundleDownloadAnswer&) { return wxID_CANCEL; }

protected:
    ~IFeatureDialogs() = default;
};

// The installed dialogs' answer, or wxID_CANCEL when none are installed.
inline int ShowBackupContents(const wxString& archive, const wxString& folder)
{
    IFeatureDialogs* dialogs = Kivo::TService<IFeatureDialogs>::Get();
    return dialogs ? dialogs->ShowBackupContents(archive, folder) : wxID_CANCEL;
}

inline int ShowReplace(const SReplaceRequest& request, SReplaceResult& result)
{
    IFeatureDialogs* dialogs = Kivo::TService<IFeatureDialogs>::Get();
    return dialogs ? dialogs->ShowReplace(request, result) : wxID_CANCEL;
}

inline int ShowBankDownload(CBankDownloadPlan& plan)
{
    IFeatureDialogs* dialogs = Kivo::TService<IFeatureDialogs>::Get();
    return dialogs ? dialogs->ShowBankDownload(plan) : wxID_CANCEL;
}

inline int ShowDepSelect(Kivo::FileManager::ICommandEx* command,
                         const Kivo::Protocol::FileTransfer::SFileLocation& location, int32_t& index)
{
    IFeatureDialogs* dialogs = Kivo::TService<IFeatureDialogs>::Get();
    return dialogs ? dialogs->ShowDepSelect(command, location, index) : wxID_CANCEL;
}

inline int ShowBundleDownload(const SBundleDownloadRequest& request, SBundleDownloadAnswer& answer)
{
    IFeatureDialogs* dialogs = Kivo::TService<IFeatureDialogs>::Get();
    return dialogs ? dialogs->ShowBundleDownload(request, answer) : wxID_CANCEL;
}

}  // namespace Kivo::FileManager::Feature
