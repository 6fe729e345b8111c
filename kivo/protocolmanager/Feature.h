#pragma once
// The file-manager features as the feature handler sees them: the base every feature
// derives from, the handler's interface the features report to, and the start
// operations the protocol manager reaches through the handler. The features themselves
// live in the features library, which installs their factory (FeatureHandler.h).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/Callback.h"
#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/protocolmanager/Progress.h"
#include "kivo/protocolmanager/Queue.h"
#include "kivo/protocolmanager/StepProgress.h"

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

// Every feature: a file-manager listener (the protocol manager hands the active feature the
// file manager's notifications) with the command interface, its handler and its step
// progress. Each handler checks the feature's own state first: a feature may also hear its
// partitions while idle.
class CFeatureBase : public Kivo::FileManager::ICallback {
public:
    explicit CFeatureBase(Kivo::FileManager::ICommandEx* command = nullptr, IFeature* handler = nullptr)
        : m_command(command), m_handler(handler), m_stepProgress(std::make_unique<CStepProgress>())
    {
    }
    ~CFeatureBase() override { UnwatchPartitions(); }
    CFeatureBase(const CFeatureBase&) = delete;
    CFeatureBase& operator=(const CFeatureBase&) = delete;

    // The protocol manager is idle again.
    virtual void OnProtocolManagerReady() = 0;
    // A queue was started while this feature is active.
    virtual void OnResume() = 0;
    virtual void OnCancel() = 0;
    virtual void OnError(const Kivo::ProtocolManager::SQueueError& error) = 0;

    Kivo::FileManager::ICommandEx* GetCommand() const { return m_command; }
    IFeature* GetHandler() const { return m_handler; }
    CStepProgress& GetStepProgress() { return *m_stepProgress; }

    // The partitions this feature listens to now.
    const std::vector<int32_t>& GetWatchedPartitions() const { return m_watched; }

protected:
    // Listens to the partitions for one run, so that they are watched and a refresh reads
    // them even when no view shows them. Partitions already listened to are skipped.
    void WatchPartitions(const std::vector<int32_t>& partitions)
    {
        if (!m_command)
            return;
        for (int32_t partition : partitions) {
            if (std::find(m_watched.begin(), m_watched.end(), partition) != m_watched.end())
                continue;
            if (m_command->AddCallback(partition, this) == 0)
                m_watched.push_back(partition);
        }
    }
    // Takes back what WatchPartitions registered; every ending of a run calls it.
    void UnwatchPartitions()
    {
        if (m_command)
            for (int32_t partition : m_watched)
                m_command->RemoveCallback(partition, this);
        m_watched.clear();
    }

    Kivo::FileManager::ICommandEx* m_command;  // not owned
    IFeature* m_handler;                       // not owned
    std::unique_ptr<CStepProgress> m_stepProgress;

private:
    std::vector<int32_t> m_watched;
};

// Start operations of the features that the protocol manager passes on.
class IBackupFeature : public CFeatureBase {
public:
    virtual int32_t StartBackup() = 0;
    // The user picks an archive, then the restore starts.
    virtual int32_t Restore() = 0;
    // Restores the given archive without asking.
    virtual int32_t StartRestore(const wxString& archive) = 0;
};

class IBundleFeature : public CFeatureBase {
public:
    // files receives what the bundle takes along.
    virtual int32_t Download(const CLocalFileRef& bundle, const Kivo::Protocol::FileTransfer::SFileLocation& location,
                             CLocalFileCollection& files) = 0;
    // sourceBank: the bank the selection was taken from, -1 for single files.
    virtual int32_t Upload(const TLocations& locations, const CLocalFileRef& bundle, int32_t sourceBank) = 0;
};

class IReplaceFeature : public CFeatureBase {
public:
    // A sound of a substitute-capable partition has its users relinked; a program has one of
    // its dependencies relinked.
    virtual int32_t RelinkOrSubstitute(const Kivo::Protocol::FileTransfer::SFileLocation& location) = 0;
    virtual int32_t Relink(const TLocations& locations, int32_t dependencyRow) = 0;
    virtual int32_t SubstituteFile(const Kivo::Protocol::FileTransfer::SFileLocation& location) = 0;
    virtual int32_t SubstituteWith(const Kivo::Protocol::FileTransfer::SFileLocation& location,
                                   const CLocalFileRef& file) = 0;
};

class IBankFeature : public CFeatureBase {
public:
    // 1 when it started; then the bank and files below are its choice.
    virtual int32_t Start(const CLocalFileCollection& files,
                          const Kivo::Protocol::FileTransfer::SFileLocation& location) = 0;
    // -2 stands for the whole partition.
    virtual int32_t GetBank() const = 0;
    virtual const CLocalFileCollection& GetFiles() const = 0;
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
