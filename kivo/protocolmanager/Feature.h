#pragma once
// The file-manager features as the feature handler sees them: the base every feature
// derives from, the handler's interface the features report to, and the start
// operations the protocol manager reaches through the handler. The features themselves
// live in the features library, which installs their factory (FeatureHandler.h).

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "kivo/protocolmanager/Progress.h"
#include "kivo/protocolmanager/Queue.h"

namespace Kivo::FileManager::Feature {

class CFeatureBase;

// What a feature tells its handler; the feature passes itself first.
class IFeature {
public:
    virtual void OnFeatureStarted(CFeatureBase* feature) = 0;
    virtual int32_t OnFeatureFinished(CFeatureBase* feature) = 0;
    virtual void SetStatusText(CFeatureBase* feature, const wxString& text) = 0;
    virtual void ShowError(CFeatureBase* feature, const wxString& text, const wxString& title) = 0;
    // True asks the feature to cancel.
    virtual bool SetPercent(CFeatureBase* feature, const Kivo::ProtocolManager::SProgressRecord& record) = 0;
    virtual void EnableCancel(CFeatureBase* feature, bool enable) = 0;
    virtual void Reserved4(CFeatureBase* feature, int32_t value) = 0;

protected:
    // Never deleted through this interface.
    ~IFeature() = default;
};

class CFeatureBase {
public:
    virtual ~CFeatureBase() = default;
    virtual void OnCancel() = 0;
    virtual void OnError(const Kivo::ProtocolManager::SQueueError& error) = 0;
    // The protocol manager is idle again.
    virtual void OnProtocolManagerReady() = 0;
    // A queue was started while this feature is active.
    virtual void OnResume() = 0;
};

// Start operations of the features that the protocol manager passes on.
class IBackupFeature : public CFeatureBase {
public:
    virtual int32_t StartBackup() = 0;
    // The user picks an archive, then the restore starts.
    virtual int32_t Restore() = 0;
};

class IExportFeature : public CFeatureBase {
public:
    virtual int32_t Start() = 0;
};

class IProgramConvertFeature : public CFeatureBase {
public:
    virtual int32_t Synchronize(const std::vector<uint32_t>& partitions) = 0;
};

}  // namespace Kivo::FileManager::Feature
