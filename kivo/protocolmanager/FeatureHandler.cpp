/*
 * Holds the features in a table of seven slots, slot i standing for mask bit 1 << i, and sits
 * between them and the protocol manager. CreateFeatures has the installed factory build a feature
 * for the enabled bits, and until then the slots are empty. Features report start and finish
 * through the IFeature methods, which switch their slot's active flag and tell the owner. Those
 * flags decide who receives queue errors and cancel. The start operations find their feature by
 * bit and type, and answer kFeatureMissing when there is none.
 */
#include "kivo/protocolmanager/FeatureHandler.h"

#include "kivo/app/Clock.h"
#include "kivo/app/Services.h"
#include "kivo/product/ProductFactory.h"

namespace Kivo::ProtocolManager {

using Kivo::FileManager::Feature::CFeatureBase;

namespace {

uint32_t BitOfSlot(int slot)
{
    return uint32_t(1) << slot;
}

// Matches a single bit only: 8 gives slot 3, while 0, 128 or a combination such as 6 gives -1.
int SlotOfBit(uint32_t bit)
{
    for (int i = 0; i < CFeatureHandler::kSlots; ++i)
        if (BitOfSlot(i) == bit)
            return i;
    return -1;
}

// Flag bytes of the file manager's partition descriptor that decide the preselection.
constexpr int32_t kEighthFlag = 7;
constexpr int32_t kTenthFlag = 9;

}  // namespace

wxString MakeDefaultArchiveName(const wxString& extension)
{
    return "Backup " + Kivo::GetClock().LocalTime().Format("%Y-%m-%d") + "." + extension;
}

SFeatureConfig MakeBackupConfig(IFeatureHost& host)
{
    const Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    SFeatureConfig config;
    config.m_uploadFolder = host.GetUploadFolder();
    config.m_backupExtension = product->GetBackupExtension();
    config.m_backupTitle = product->GetBackupTitle();
    config.m_defaultArchiveName = MakeDefaultArchiveName(config.m_backupExtension);
    // The count comes from the file manager and the partition from the product, so both must
    // number partitions alike. An index the product does not know is skipped, as is one not marked
    // for backup.
    const int32_t count = host.GetPartitionCount();
    for (int32_t i = 0; i < count; ++i) {
        const Kivo::Product::SPartition* partition = product->GetPartitionAt(static_cast<uint32_t>(i));
        if (!partition || !partition->m_backup)
            continue;
        // The eighth flag overrides the tenth: tenth 1 with eighth 0 stores 0, while 1 with 1, or
        // tenth 0 with either value, stores 1.
        const bool byName =
            host.GetPartitionFlagByte(i, kTenthFlag) != 0 && host.GetPartitionFlagByte(i, kEighthFlag) == 0;
        // The partition's own index is stored because the list may have gaps: when partition 1 is
        // skipped, the entries are for 0 and 2.
        config.m_partitions.emplace_back(i, byName ? 0u : 1u);
    }
    return config;
}

void CreateFeature(CFeatureHandler& handler, uint32_t bit, IFeatureHost& host)
{
    // Below 1 covers both -1, an unknown bit, and slot 0, whose bit 1 has no feature to build.
    if (SlotOfBit(bit) < 1)
        return;
    IFeatureFactory* factory = Kivo::TService<IFeatureFactory>::Get();
    if (!factory)
        return;
    SFeatureArgs args;
    args.m_command = host.GetCommand();
    args.m_handler = &handler;
    // Declared outside the backup branch because args only points to it. It lives until this
    // function returns, so a feature must copy what it needs later.
    SFeatureConfig config;
    if (bit == kFeatureBackup) {
        config = MakeBackupConfig(host);
        args.m_config = &config;
    }
    if (bit == kFeatureBundle)
        args.m_hasSoundPartitions = Kivo::Product::GetCurrentProduct()->HasSoundPartitions();
    // If the factory returns null the slot stays empty, and the operations of that bit answer
    // kFeatureMissing.
    handler.SetFeature(bit, factory->Create(bit, args));
}

CFeatureHandler::CFeatureHandler(uint32_t mask, IFeatureHandler* owner) : m_owner(owner), m_mask(mask) {}

CFeatureHandler::~CFeatureHandler()
{
    DeleteFeatures();
}

void CFeatureHandler::CreateFeatures(IFeatureHost& host)
{
    for (int i = 0; i < kSlots; ++i)
        if (IsEnabled(BitOfSlot(i)))
            CreateFeature(*this, BitOfSlot(i), host);
}

void CFeatureHandler::SetFeature(uint32_t bit, std::unique_ptr<CFeatureBase> feature)
{
    const int slot = SlotOfBit(bit);
    if (slot < 0)
        return;
    // A second synchronisation without a disconnection finds the slot filled.
    m_active[slot] = false;
    // The new feature was built before this call, so old and new exist side by side until the
    // assignment destroys the old one.
    m_features[slot] = std::move(feature);
}

// The owner gets no OnFeatureReady for a feature that was still active.
void CFeatureHandler::DeleteFeatures()
{
    for (int i = 0; i < kSlots; ++i) {
        if (!IsEnabled(BitOfSlot(i)) || !m_features[i])
            continue;
        m_active[i] = false;
        // Destroying a feature takes back its partition callbacks through the command interface,
        // which must therefore still exist. reset empties the slot before the destructor runs, so
        // a report sent from there finds no slot and is ignored.
        m_features[i].reset();
    }
}

CFeatureBase* CFeatureHandler::GetFeature(uint32_t bit) const
{
    const int slot = SlotOfBit(bit);
    return slot < 0 ? nullptr : m_features[slot].get();
}

bool CFeatureHandler::IsAnyActive() const
{
    for (int i = 0; i < kSlots; ++i)
        if (IsEnabled(BitOfSlot(i)) && m_active[i])
            return true;
    return false;
}

CFeatureBase* CFeatureHandler::GetActiveFeature() const
{
    // The lowest slot wins: with backup (slot 1) and bank (slot 6) both active, backup is
    // returned.
    for (int i = 0; i < kSlots; ++i)
        if (IsEnabled(BitOfSlot(i)) && m_active[i])
            return m_features[i].get();
    return nullptr;
}

void CFeatureHandler::CancelActive()
{
    // Cancel comes before deletion, while the feature is still in its slot and can report its
    // finish to the owner.
    if (CFeatureBase* active = GetActiveFeature())
        active->OnCancel();
    // Runs even when nothing was active; afterwards the start operations answer kFeatureMissing
    // until CreateFeatures runs again.
    DeleteFeatures();
}

void CFeatureHandler::ReportError(const SQueueError& error)
{
    // Unlike cancel, an error goes to every active feature. Flag and pointer are read anew for
    // each slot, so one that ended or was deleted during an earlier OnError is passed over.
    for (int i = 0; i < kSlots; ++i)
        if (IsEnabled(BitOfSlot(i)) && m_active[i] && m_features[i])
            m_features[i]->OnError(error);
}

// A null argument would match the first empty slot, so callers rule null out beforehand.
int CFeatureHandler::SlotOf(const CFeatureBase* feature) const
{
    for (int i = 0; i < kSlots; ++i)
        if (m_features[i].get() == feature)
            return i;
    return -1;
}

void CFeatureHandler::OnFeatureStarted(CFeatureBase* feature)
{
    // A feature the handler does not hold is ignored.
    const int slot = feature ? SlotOf(feature) : -1;
    if (slot < 0)
        return;
    // The owner is told before the flag is set, so during this call the starting feature does not
    // yet count as active.
    m_owner->OnFeatureStarting(BitOfSlot(slot));
    m_active[slot] = true;
}

int32_t CFeatureHandler::OnFeatureFinished(CFeatureBase* feature)
{
    const int slot = feature ? SlotOf(feature) : -1;
    if (slot < 0)
        return 0;
    // Cleared first, so that the owner's own broadcast reaches another active feature.
    m_active[slot] = false;
    return m_owner->OnFeatureReady(BitOfSlot(slot));
}

void CFeatureHandler::SetStatusText(CFeatureBase*, const wxString& text)
{
    m_owner->SetStatusText(text);
}

void CFeatureHandler::ShowError(CFeatureBase*, const wxString& text, const wxString& title)
{
    m_owner->ShowError(text, title);
}

// The owner's answer goes back to the feature, where true asks it to cancel. Like the other
// relays, this does not check that the sender is active.
bool CFeatureHandler::SetPercent(CFeatureBase*, const SProgressRecord& record)
{
    return m_owner->SetPercent(record);
}

void CFeatureHandler::EnableCancel(CFeatureBase*, bool enable)
{
    m_owner->EnableCancel(enable ? 1 : 0);
}

void CFeatureHandler::Reserved4(CFeatureBase*, int32_t value)
{
    m_owner->Reserved4(value);
}

template <class T>
T* CFeatureHandler::Typed(uint32_t bit) const
{
    // An empty slot and a feature of another type both give null, so callers need a single test.
    return dynamic_cast<T*>(GetFeature(bit));
}

int32_t CFeatureHandler::StartBackup()
{
    auto* backup = Typed<Kivo::FileManager::Feature::IBackupFeature>(kFeatureBackup);
    return backup ? backup->StartBackup() : kFeatureMissing;
}

int32_t CFeatureHandler::Restore()
{
    auto* backup = Typed<Kivo::FileManager::Feature::IBackupFeature>(kFeatureBackup);
    return backup ? backup->Restore() : kFeatureMissing;
}

int32_t CFeatureHandler::StartRestore(const wxString& archive)
{
    auto* backup = Typed<Kivo::FileManager::Feature::IBackupFeature>(kFeatureBackup);
    return backup ? backup->StartRestore(archive) : kFeatureMissing;
}

int32_t CFeatureHandler::ExportStart()
{
    auto* exporter = Typed<Kivo::FileManager::Feature::IExportFeature>(kFeatureExport);
    return exporter ? exporter->Start() : kFeatureMissing;
}

int32_t CFeatureHandler::ProgramConvertSynchronize(const std::vector<uint32_t>& partitions)
{
    auto* convert = Typed<Kivo::FileManager::Feature::IProgramConvertFeature>(kFeatureProgramConvert);
    return convert ? convert->Synchronize(partitions) : kFeatureMissing;
}

int32_t CFeatureHandler::BundleDownload(const Kivo::FileManager::CLocalFileRef& bundle,
                                        const Kivo::Protocol::FileTransfer::SFileLocation& location,
                                        Kivo::FileManager::CLocalFileCollection& files)
{
    auto* bundler = Typed<Kivo::FileManager::Feature::IBundleFeature>(kFeatureBundle);
    return bundler ? bundler->Download(bundle, location, files) : kFeatureMissing;
}

int32_t CFeatureHandler::BundleUpload(const Kivo::FileManager::TLocations& locations,
                                      const Kivo::FileManager::CLocalFileRef& bundle, int32_t sourceBank)
{
    auto* bundler = Typed<Kivo::FileManager::Feature::IBundleFeature>(kFeatureBundle);
    return bundler ? bundler->Upload(locations, bundle, sourceBank) : kFeatureMissing;
}

int32_t CFeatureHandler::RelinkOrSubstitute(const Kivo::Protocol::FileTransfer::SFileLocation& location)
{
    auto* replace = Typed<Kivo::FileManager::Feature::IReplaceFeature>(kFeatureReplace);
    return replace ? replace->RelinkOrSubstitute(location) : kFeatureMissing;
}

int32_t CFeatureHandler::Relink(const Kivo::FileManager::TLocations& locations, int32_t dependencyRow)
{
    auto* replace = Typed<Kivo::FileManager::Feature::IReplaceFeature>(kFeatureReplace);
    return replace ? replace->Relink(locations, dependencyRow) : kFeatureMissing;
}

int32_t CFeatureHandler::SubstituteFile(const Kivo::Protocol::FileTransfer::SFileLocation& location)
{
    auto* replace = Typed<Kivo::FileManager::Feature::IReplaceFeature>(kFeatureReplace);
    return replace ? replace->SubstituteFile(location) : kFeatureMissing;
}

int32_t CFeatureHandler::SubstituteWith(const Kivo::Protocol::FileTransfer::SFileLocation& location,
                                        const Kivo::FileManager::CLocalFileRef& file)
{
    auto* replace = Typed<Kivo::FileManager::Feature::IReplaceFeature>(kFeatureReplace);
    return replace ? replace->SubstituteWith(location, file) : kFeatureMissing;
}

int32_t CFeatureHandler::BankStart(const Kivo::FileManager::CLocalFileCollection& files,
                                   const Kivo::Protocol::FileTransfer::SFileLocation& location, int32_t& bank,
                                   Kivo::FileManager::CLocalFileCollection& bankFiles)
{
    auto* banker = Typed<Kivo::FileManager::Feature::IBankFeature>(kFeatureBank);
    if (!banker)
        return kFeatureMissing;
    // Any answer other than 1 is returned as it is, with bank and bankFiles unchanged. After a
    // start, bank 3 stays 3 and -2 becomes -1; CFTReqDownloadBank, by contrast, takes -2 for the
    // whole partition.
    const int32_t started = banker->Start(files, location);
    if (started != 1)
        return started;
    // The whole-partition choice is handed on as an unset bank.
    bank = banker->GetBank() == -2 ? -1 : banker->GetBank();
    // GetFiles only lends a reference into the feature, so the choice is assigned to the caller's
    // own collection.
    bankFiles = banker->GetFiles();
    return started;
}

}  // namespace Kivo::ProtocolManager
