#pragma once
// The features the protocol manager offers, one per bit of its feature mask: made after
// each synchronisation, followed in their active state, given queue errors and cancel,
// and relaying their status, error, progress and cancel-button requests to the protocol
// manager. A mask of 0 holds nothing. GUI thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "kivo/protocolmanager/Feature.h"

namespace Kivo::FileManager {
class ICommandEx;
}

namespace Kivo::ProtocolManager {

// Feature bits.
enum EFeatureBit : uint32_t {
    kFeatureBackup = 2,
    kFeatureBundle = 4,
    kFeatureReplace = 8,
    kFeatureExport = 16,
    kFeatureProgramConvert = 32,
    kFeatureBank = 64,
};

// "Operation is not allowed": the answer of a pass-through whose feature does not exist.
constexpr int32_t kFeatureMissing = 18;

// The protocol manager's side of the handler.
class IFeatureHandler {
public:
    virtual void OnFeatureStarting(uint32_t bit) = 0;
    virtual int32_t OnFeatureReady(uint32_t bit) = 0;
    virtual void SetStatusText(const wxString& text) = 0;
    virtual void ShowError(const wxString& text, const wxString& title) = 0;
    virtual void EnableCancel(uint8_t enable) = 0;
    virtual void Reserved4(int32_t value) = 0;
    virtual bool SetPercent(const SProgressRecord& record) = 0;
    virtual ~IFeatureHandler() = default;
};

// The backup feature's construction record.
struct SFeatureConfig {
    wxString m_uploadFolder;
    wxString m_backupExtension;
    wxString m_backupTitle;
    wxString m_defaultArchiveName;
    // (partition, whole): 1 when the partition is replaced as a whole (its tenth descriptor
    // flag byte clear or its eighth set), 0 when its files are matched by name.
    std::vector<std::pair<int32_t, uint32_t>> m_partitions;
};

// What making the features needs of the protocol manager.
class IFeatureHost {
public:
    // The command interface every feature is given.
    virtual Kivo::FileManager::ICommandEx* GetCommand() = 0;
    virtual wxString GetUploadFolder() = 0;
    virtual int32_t GetPartitionCount() = 0;
    // Flag byte index (0 to 13) of the file manager's descriptor of a partition.
    virtual uint8_t GetPartitionFlagByte(int32_t partition, int32_t index) = 0;
    virtual ~IFeatureHost() = default;
};

// What the factory gets for one feature.
struct SFeatureArgs {
    Kivo::FileManager::ICommandEx* m_command = nullptr;
    Kivo::FileManager::Feature::IFeature* m_handler = nullptr;
    const SFeatureConfig* m_config = nullptr;  // backup only
    bool m_hasSoundPartitions = false;         // bundle only: a "Piano" or "Samp Lib" partition
};

// Made by the features library and installed in the services registry.
class IFeatureFactory {
public:
    virtual std::unique_ptr<Kivo::FileManager::Feature::CFeatureBase> Create(uint32_t bit,
                                                                             const SFeatureArgs& args) = 0;
    virtual ~IFeatureFactory() = default;
};

// "Backup " + the local date of the clock seam as "%Y-%m-%d" + "." + the extension.
wxString MakeDefaultArchiveName(const wxString& extension);
// The backup record from the current model and the file manager's partitions.
SFeatureConfig MakeBackupConfig(IFeatureHost& host);

class CFeatureHandler final : public Kivo::FileManager::Feature::IFeature {
public:
    static constexpr int kSlots = 7;

    CFeatureHandler(uint32_t mask, IFeatureHandler* owner);
    ~CFeatureHandler();
    CFeatureHandler(const CFeatureHandler&) = delete;
    CFeatureHandler& operator=(const CFeatureHandler&) = delete;

    void CreateFeatures(IFeatureHost& host);
    void DeleteFeatures();
    bool IsEnabled(uint32_t bit) const { return (m_mask & bit) != 0; }
    // For tools that run the program with features: the mask the next CreateFeatures uses.
    void SetMask(uint32_t mask) { m_mask = mask; }
    Kivo::FileManager::Feature::CFeatureBase* GetFeature(uint32_t bit) const;
    bool IsAnyActive() const;
    Kivo::FileManager::Feature::CFeatureBase* GetActiveFeature() const;
    // Cancels the first active feature, then deletes every feature.
    void CancelActive();
    void ReportError(const SQueueError& error);
    // Stores a feature in the slot of its bit; a feature still held there is deleted first.
    void SetFeature(uint32_t bit, std::unique_ptr<Kivo::FileManager::Feature::CFeatureBase> feature);

    // Pass-through operations; 18 with nothing called when the bit's feature is absent.
    int32_t StartBackup();
    int32_t Restore();
    int32_t StartRestore(const wxString& archive);
    int32_t ExportStart();
    int32_t ProgramConvertSynchronize(const std::vector<uint32_t>& partitions);

    int32_t BundleDownload(const Kivo::FileManager::CLocalFileRef& bundle,
                           const Kivo::Protocol::FileTransfer::SFileLocation& location,
                           Kivo::FileManager::CLocalFileCollection& files);
    int32_t BundleUpload(const Kivo::FileManager::TLocations& locations,
                         const Kivo::FileManager::CLocalFileRef& bundle, int32_t sourceBank);
    int32_t RelinkOrSubstitute(const Kivo::Protocol::FileTransfer::SFileLocation& location);
    int32_t Relink(const Kivo::FileManager::TLocations& locations, int32_t dependencyRow);
    int32_t SubstituteFile(const Kivo::Protocol::FileTransfer::SFileLocation& location);
    int32_t SubstituteWith(const Kivo::Protocol::FileTransfer::SFileLocation& location,
                           const Kivo::FileManager::CLocalFileRef& file);
    // The bank feature's answer (1: started, then bank and files are its choice, -2 read as
    // -1); 18 without the feature. bank and files are untouched unless it started.
    int32_t BankStart(const Kivo::FileManager::CLocalFileCollection& files,
                      const Kivo::Protocol::FileTransfer::SFileLocation& location, int32_t& bank,
                      Kivo::FileManager::CLocalFileCollection& bankFiles);

    void OnFeatureStarted(Kivo::FileManager::Feature::CFeatureBase* feature) override;
    int32_t OnFeatureFinished(Kivo::FileManager::Feature::CFeatureBase* feature) override;
    void SetStatusText(Kivo::FileManager::Feature::CFeatureBase*, const wxString& text) override;
    void ShowError(Kivo::FileManager::Feature::CFeatureBase*, const wxString& text, const wxString& title) override;
    bool SetPercent(Kivo::FileManager::Feature::CFeatureBase*, const SProgressRecord& record) override;
    void EnableCancel(Kivo::FileManager::Feature::CFeatureBase*, bool enable) override;
    void Reserved4(Kivo::FileManager::Feature::CFeatureBase*, int32_t value) override;

private:
    // The slot holding the feature, or -1.
    int SlotOf(const Kivo::FileManager::Feature::CFeatureBase* feature) const;
    template <class T>
    T* Typed(uint32_t bit) const;

    IFeatureHandler* m_owner;  // not owned
    uint32_t m_mask;
    std::array<bool, kSlots> m_active{};
    std::array<std::unique_ptr<Kivo::FileManager::Feature::CFeatureBase>, kSlots> m_features;
};

// Builds the feature of one bit through the installed factory and stores it in its slot.
// Bits other than 2 to 64, or no factory installed, create nothing.
void CreateFeature(CFeatureHandler& handler, uint32_t bit, IFeatureHost& host);

}  // namespace Kivo::ProtocolManager
