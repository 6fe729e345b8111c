#pragma once
// The dialogs the features show, reached through one interface that the GUI tier installs
// at start-up (Kivo::TService<IFeatureDialogs>); tests install scripted answers. Without an
// installed implementation every dialog answers Cancel.

#include <wx/defs.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

#include "kivo/app/Services.h"
#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/LocalFile.h"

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

}  // namespace Kivo::FileManager::Feature
