#pragma once
// The dialogs the features show, reached through one interface that the GUI tier installs
// at start-up (Kivo::TService<IFeatureDialogs>); tests install scripted answers. Without an
// installed implementation every dialog answers Cancel.

#include <cstdint>

#include <wx/defs.h>
#include <wx/string.h>

#include "kivo/app/Services.h"
#include "kivo/filemanager/Command.h"
#include "kivo/protocol/filetransfer/records/FileLocation.h"

namespace Kivo::FileManager::Util {
class CRestore;
}

namespace Kivo::FileManager::Feature {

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

inline int ShowBundleDownload(const SBundleDownloadRequest& request, SBundleDownloadAnswer& answer)
{
    IFeatureDialogs* dialogs = Kivo::TService<IFeatureDialogs>::Get();
    return dialogs ? dialogs->ShowBundleDownload(request, answer) : wxID_CANCEL;
}

}  // namespace Kivo::FileManager::Feature
