#pragma once
// The dialogs the features show, reached through one interface that the GUI tier installs
// at start-up (Kivo::TService<IFeatureDialogs>); tests install scripted answers. Without an
// installed implementation every dialog answers Cancel.

#include <wx/defs.h>
#include <wx/string.h>

#include "kivo/app/Services.h"

namespace Kivo::FileManager::Feature {

class IFeatureDialogs {
public:
    // The backup contents dialog over an extracted archive: wxID_OK to restore, else
    // wxID_CANCEL.
    virtual int ShowBackupContents(const wxString& archive, const wxString& folder) = 0;

protected:
    ~IFeatureDialogs() = default;
};

// The installed dialogs' answer, or wxID_CANCEL when none are installed.
inline int ShowBackupContents(const wxString& archive, const wxString& folder)
{
    IFeatureDialogs* dialogs = Kivo::TService<IFeatureDialogs>::Get();
    return dialogs ? dialogs->ShowBackupContents(archive, folder) : wxID_CANCEL;
}

}  // namespace Kivo::FileManager::Feature
