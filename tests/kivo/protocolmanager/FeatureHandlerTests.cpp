// The feature handler with fake features from an installed factory and a real model of
// the catalogue.
#include <gtest/gtest.h>

#include <map>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/protocolmanager/FeatureHandler.h"
#include "tests/support/QuietFeature.h"

using namespace Kivo::ProtocolManager;
using namespace Kivo::FileManager::Feature;

namespace {

using Log = std::vector<std::string>;

// The log is held by reference, so it must outlive the feature. Here it belongs to the fixture's
// factory, while the handlers that own the features are locals of the test bodies and go first.
template <class Base>
class TFakeFeature : public VaskTest::TQuietFeature<Base> {
public:
    TFakeFeature(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}
    // The destructor leaves a line too, so a test can see when a handler drops a feature and in
    // what order, as in "~2#1" before "~16#2".
    ~TFakeFeature() override { m_log.push_back("~" + m_name); }
    void OnCancel() override { m_log.push_back("cancel " + m_name); }
    void OnError(const SQueueError& e) override { m_log.push_back("error " + m_name + " " + e.m_text.ToStdString()); }
    void OnProtocolManagerReady() override {}
    void OnResume() override {}

protected:
    std::string m_name;
    Log& m_log;
};

// The calls answer different numbers (7, 5 and 0), so a pass-through that reached the wrong method
// would show in its result as well as in the log.
class CFakeBackup : public TFakeFeature<IBackupFeature> {
public:
    using TFakeFeature::TFakeFeature;
    int32_t StartBackup() override { return Note("backup", 7); }
    int32_t Restore() override { return Note("restore", 5); }
    int32_t StartRestore(const wxString& archive) override { return Note("restore " + archive.ToStdString(), 0); }

private:
    // Logs the call and hands the answer through, which lets an override be a single return.
    int32_t Note(const std::string& what, int32_t answer)
    {
        m_log.push_back(what);
        return answer;
    }
};

class CFakeExport : public TFakeFeature<IExportFeature> {
public:
    using TFakeFeature::TFakeFeature;
    int32_t Start() override
    {
        m_log.push_back("export");
        return 0;
    }
};

class CFakeConvert : public TFakeFeature<IProgramConvertFeature> {
public:
    using TFakeFeature::TFakeFeature;
    // Notes only how many partitions came in: {0, 3} gives "synchronize 2".
    int32_t Synchronize(const std::vector<uint32_t>& partitions) override
    {
        m_log.push_back("synchronize " + std::to_string(partitions.size()));
        return 3;
    }
};

// Unset parts stay visible as -1, so {1, 2, -1} reads "1.2.-1" and a location changed on its way
// through the handler would be noticed.
std::string LocText(const Kivo::Protocol::FileTransfer::SFileLocation& l)
{
    return std::to_string(l.m_partition) + "." + std::to_string(l.m_bank) + "." + std::to_string(l.m_location);
}

class CFakeBundle : public TFakeFeature<IBundleFeature> {
public:
    using TFakeFeature::TFakeFeature;
    // Adds a file to the caller's collection, which shows whether the handler passes the
    // collection itself on and not a copy.
    int32_t Download(const Kivo::FileManager::CLocalFileRef&, const Kivo::Protocol::FileTransfer::SFileLocation& l,
                     Kivo::FileManager::CLocalFileCollection& files) override
    {
        files.Add("/bundle/Piano.wav");
        m_log.push_back("bundle down " + LocText(l));
        return 0;
    }
    int32_t Upload(const Kivo::FileManager::TLocations& l, const Kivo::FileManager::CLocalFileRef&,
                   int32_t mode) override
    {
        m_log.push_back("bundle up " + std::to_string(l.size()) + " " + std::to_string(mode));
        return 2;
    }
};

class CFakeReplace : public TFakeFeature<IReplaceFeature> {
public:
    using TFakeFeature::TFakeFeature;
    int32_t RelinkOrSubstitute(const Kivo::Protocol::FileTransfer::SFileLocation& l) override
    {
        return Note("relink or substitute " + LocText(l), 0);
    }
    int32_t Relink(const Kivo::FileManager::TLocations& l, int32_t row) override
    {
        return Note("relink " + std::to_string(l.size()) + " row " + std::to_string(row), 3);
    }
    int32_t SubstituteFile(const Kivo::Protocol::FileTransfer::SFileLocation& l) override
    {
        return Note("substitute " + LocText(l), 4);
    }
    int32_t SubstituteWith(const Kivo::Protocol::FileTransfer::SFileLocation& l,
                           const Kivo::FileManager::CLocalFileRef&) override
    {
        return Note("substitute with " + LocText(l), 6);
    }

private:
    // Same helper as in the backup fake; the distinct answers 0, 3, 4 and 6 tell the four replace
    // calls apart.
    int32_t Note(const std::string& what, int32_t answer)
    {
        m_log.push_back(what);
        return answer;
    }
};

class CFakeBank : public TFakeFeature<IBankFeature> {
public:
    using TFakeFeature::TFakeFeature;
    // Keeps its own list, the files received plus one more, and leaves the caller's alone. One
    // file in gives two in m_files, so the size of the caller's list tells whether the handler
    // fetched the result through GetFiles.
    int32_t Start(const Kivo::FileManager::CLocalFileCollection& files,
                  const Kivo::Protocol::FileTransfer::SFileLocation& l) override
    {
        m_log.push_back("bank " + std::to_string(files.Size()) + " " + LocText(l));
        m_files = files;
        m_files.Add("/bank/extra.wav");
        return m_answer;
    }
    int32_t GetBank() const override { return m_bank; }
    const Kivo::FileManager::CLocalFileCollection& GetFiles() const override { return m_files; }
    // Tests set the answer and the bank before the call. The default 1 is the answer on which
    // BankStart hands over bank and files; with 0 or 3 it leaves the caller's values as they were.
    int32_t m_answer = 1;
    int32_t m_bank = 4;
    Kivo::FileManager::CLocalFileCollection m_files;
};

class CFakeFactory : public IFeatureFactory {
public:
    // Records what the handler asked for before making the fake, so m_bits also shows the order of
    // the requests.
    std::unique_ptr<CFeatureBase> Create(uint32_t bit, const SFeatureArgs& args) override
    {
        m_bits.push_back(bit);
        m_handlers.push_back(args.m_handler);
        // The record is copied, so a test can read it after the call. A request without one leaves
        // the earlier copy in place.
        if (args.m_config)
            m_config = *args.m_config;
        m_hasSound = args.m_hasSoundPartitions;
        // The name joins the bit and a running count over the factory's whole life. With backup
        // and export the first round makes "2#1" and "16#2", the second "2#3" and "16#4", so a log
        // line tells the generations apart.
        const std::string name = std::to_string(bit) + "#" + std::to_string(++m_made);
        switch (bit) {
        case kFeatureBackup: return std::make_unique<CFakeBackup>(name, m_log);
        case kFeatureExport: return std::make_unique<CFakeExport>(name, m_log);
        case kFeatureProgramConvert: return std::make_unique<CFakeConvert>(name, m_log);
        case kFeatureBundle: return std::make_unique<CFakeBundle>(name, m_log);
        case kFeatureReplace: return std::make_unique<CFakeReplace>(name, m_log);
        case kFeatureBank: return std::make_unique<CFakeBank>(name, m_log);
        // Any other bit still gets a working plain fake, so a request that should not have been
        // made shows up in m_bits and not as a null feature.
        default: return std::make_unique<TFakeFeature<CFeatureBase>>(name, m_log);
        }
    }
    Log m_log;
    std::vector<uint32_t> m_bits;
    std::vector<IFeature*> m_handlers;
    SFeatureConfig m_config;
    bool m_hasSound = false;
    int m_made = 0;
};

// Stands in for the manager's side: the upload folder, the partition count and the flag bytes from
// which the backup record is built.
class CFakeHost : public IFeatureHost {
public:
    Kivo::FileManager::ICommandEx* GetCommand() override { return nullptr; }
    wxString GetUploadFolder() override { return "/home/user/Uploads"; }
    int32_t GetPartitionCount() override { return m_count; }
    // The map's operator[] adds a missing entry as 0, so a flag byte that no test has set reads as
    // clear. The index counts from 0: the tenth byte is index 9, the eighth index 7.
    uint8_t GetPartitionFlagByte(int32_t partition, int32_t index) override { return m_flags[{partition, index}]; }
    int32_t m_count = 5;
    std::map<std::pair<int32_t, int32_t>, uint8_t> m_flags;
};

// The listener behind the handler. It writes down what reaches it, so a test can check both the
// content and the order of the notices.
class CFeatureOwner : public IFeatureHandler {
public:
    explicit CFeatureOwner(Log& log) : m_log(log) {}
    void OnFeatureStarting(uint32_t bit) override { m_log.push_back("starting " + std::to_string(bit)); }
    // Asks the handler, from inside the notice, which feature is active. That makes the handler's
    // state at this very moment part of the log. Without m_handler the line ends in "none active".
    // The 9 is there to be found again as the result of OnFeatureFinished.
    int32_t OnFeatureReady(uint32_t bit) override
    {
        const CFeatureBase* active = m_handler ? m_handler->GetActiveFeature() : nullptr;
        m_log.push_back("ready " + std::to_string(bit) + (active ? " another active" : " none active"));
        return 9;
    }
    void SetStatusText(const wxString& text) override { m_log.push_back("status " + text.ToStdString()); }
    void ShowError(const wxString& text, const wxString& title) override
    {
        m_log.push_back("box " + text.ToStdString() + "|" + title.ToStdString());
    }
    // to_string promotes the uint8_t to int, so an enable of 1 is logged as the digit 1 and not as
    // a character.
    void EnableCancel(uint8_t enable) override { m_log.push_back("cancel button " + std::to_string(enable)); }
    void Reserved4(int32_t value) override { m_log.push_back("reserved " + std::to_string(value)); }
    // The cast cuts off the fraction, so 42.7 is logged as 42.
    bool SetPercent(const SProgressRecord& record) override
    {
        m_log.push_back("percent " + std::to_string(int(record.m_percent)));
        return true;
    }
    CFeatureHandler* m_handler = nullptr;

private:
    Log& m_log;
};

// A real model whose instrument partitions 0 ("Piano") and 3 ("Samp Lib") go into backups;
// 1 is a native partition and 2 unknown to the model.
class CModel : public Kivo::Product::IPartitionList {
public:
    // The product must be set before it can be given the partition list. A gtest fatal assertion
    // cannot be used in a constructor, so the result is kept in m_result and the test asserts that
    // it is 0.
    CModel()
    {
        Kivo::Product::SCaps caps;
        caps.m_modelId = 40;
        caps.m_osVersion = Kivo::Product::kOpenVersion;
        caps.m_build = Kivo::Product::kOpenVersion;
        caps.m_ftVersion = 10;
        caps.m_keyboardVariant = 1;
        m_result = m_factory.SetCurrentProduct(caps);
        if (m_result == 0)
            m_factory.GetProduct()->OnPartitionList(*this);
    }
    // Must match the number of names below, as GetPartitionName indexes the array without a check
    // of its own.
    int32_t GetPartitionCount() const override { return 4; }
    wxString GetPartitionName(int32_t index) const override
    {
        static const char* names[] = {"Piano", "Piano (Native)", "Nowhere", "Samp Lib"};
        return names[index];
    }
    void SetPostInfoHook(int32_t, Kivo::Product::IPostInfoHook*) const override {}

    Kivo::Product::CProductFactory m_factory;
    // Declared after m_factory, so the factory exists when it is installed and is still alive when
    // the guard is destroyed.
    Kivo::TScopedService<Kivo::Product::CProductFactory> m_guard{m_factory};
    // Stays at -1 only until the constructor body has run; 0 means that the product was accepted.
    int m_result = -1;
};

// The order of the members matters: a clock, factory or log is declared before the guard or owner
// that refers to it, and so is destroyed after it. The test bodies create the handlers themselves,
// with the mask that they need.
class FeatureHandler : public testing::Test {
protected:
    // At noon the date is the same in time zones less than twelve hours from UTC.
    Kivo::CManualClock m_clock{1715947200000LL};  // 2024-05-17 12:00 UTC
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    CFakeFactory m_factory;
    Kivo::TScopedService<IFeatureFactory> m_factoryGuard{m_factory};
    CFakeHost m_host;
    Log m_ownerLog;
    CFeatureOwner m_owner{m_ownerLog};
};

}  // namespace

TEST_F(FeatureHandler, MaskZeroHoldsNothing)
{
    CFeatureHandler handler(0, &m_owner);
    handler.CreateFeatures(m_host);
    EXPECT_TRUE(m_factory.m_bits.empty());
    EXPECT_FALSE(handler.IsAnyActive());
    EXPECT_EQ(nullptr, handler.GetActiveFeature());
    // With no feature held, cancelling and reporting an error must simply do nothing; the empty
    // logs at the end confirm it.
    handler.CancelActive();
    handler.ReportError({"failed", "", ""});
    // Every pass-through answers "Operation is not allowed" and reaches nothing.
    EXPECT_EQ(kFeatureMissing, handler.StartBackup());
    EXPECT_EQ(kFeatureMissing, handler.Restore());
    EXPECT_EQ(kFeatureMissing, handler.ExportStart());
    EXPECT_EQ(kFeatureMissing, handler.ProgramConvertSynchronize({1, 2}));
    const Kivo::FileManager::CLocalFileRef file = Kivo::FileManager::CLocalFile::Create("/x/Song.bnd");
    Kivo::FileManager::CLocalFileCollection files;
    EXPECT_EQ(kFeatureMissing, handler.BundleDownload(file, {1, -1, -1}, files));
    EXPECT_EQ(kFeatureMissing, handler.BundleUpload({{1, 0, 0}}, file, 0));
    EXPECT_EQ(kFeatureMissing, handler.RelinkOrSubstitute({1, 0, 0}));
    EXPECT_EQ(kFeatureMissing, handler.Relink({{1, 0, 0}}, 0));
    EXPECT_EQ(kFeatureMissing, handler.SubstituteFile({1, 0, 0}));
    EXPECT_EQ(kFeatureMissing, handler.SubstituteWith({1, 0, 0}, file));
    int32_t bank = 9;
    // The same collection serves as input and output here. On kFeatureMissing neither it nor the
    // bank is written, so the 9 survives.
    EXPECT_EQ(kFeatureMissing, handler.BankStart(files, {1, -1, -1}, bank, files));
    EXPECT_EQ(9, bank);
    EXPECT_EQ(0u, files.Size());
    EXPECT_TRUE(m_factory.m_log.empty());
    EXPECT_TRUE(m_ownerLog.empty());
}

TEST_F(FeatureHandler, OnlyTheFeatureBitsAreMade)
{
    // 0xFF sets the bits 1 to 128. Only 2, 4, 8, 16, 32 and 64 lead to a request, in rising order;
    // 1 and 128 are passed over.
    CFeatureHandler handler(0xFF, &m_owner);
    handler.CreateFeatures(m_host);
    EXPECT_EQ((std::vector<uint32_t>{2, 4, 8, 16, 32, 64}), m_factory.m_bits);
    // Features get the handler itself as the object to report back to.
    for (IFeature* h : m_factory.m_handlers)
        EXPECT_EQ(&handler, h);
    // Asking for the two left-out bits directly does not get past the check either: the factory
    // still counts six requests.
    CreateFeature(handler, 1, m_host);
    CreateFeature(handler, 128, m_host);
    EXPECT_EQ(6u, m_factory.m_bits.size());
    EXPECT_EQ(nullptr, handler.GetFeature(1));
}

TEST_F(FeatureHandler, BackupRecordFromTheModelAndTheFlagBytes)
{
    // The model has to exist before CreateFeatures, because the backup record takes its extension,
    // title and partitions from the current product.
    CModel model;
    ASSERT_EQ(0, model.m_result);
    Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    // Checks the model first. If these flags came out otherwise, the partition list expected below
    // would prove nothing.
    ASSERT_TRUE(product->GetPartitionAt(0)->m_backup);
    ASSERT_FALSE(product->GetPartitionAt(1)->m_backup);
    ASSERT_FALSE(product->GetPartitionAt(2)->m_backup);
    ASSERT_TRUE(product->GetPartitionAt(3)->m_backup);
    // Partition 3: tenth byte set, eighth clear, so not preselected; partition 0 has both.
    m_host.m_flags[{3, 9}] = 1;
    m_host.m_flags[{0, 9}] = 1;
    m_host.m_flags[{0, 7}] = 1;

    CFeatureHandler handler(kFeatureBackup | kFeatureBundle, &m_owner);
    handler.CreateFeatures(m_host);
    const SFeatureConfig& c = m_factory.m_config;
    EXPECT_EQ("/home/user/Uploads", c.m_uploadFolder);
    EXPECT_EQ(product->GetBackupExtension(), c.m_backupExtension);
    EXPECT_EQ(product->GetBackupTitle(), c.m_backupTitle);
    EXPECT_FALSE(c.m_backupExtension.empty());
    // The date comes from the manual clock and the ending from the product, joined by the dot.
    EXPECT_EQ("Backup 2024-05-17." + c.m_backupExtension, c.m_defaultArchiveName);
    // Each pair is a partition and its preselection. Partition 0 has both bytes set and gives {0,
    // 1}; partition 3 has only the tenth and gives {3, 0}. Partitions 1 and 2 are no backup
    // partitions in the model and do not appear, nor does index 4, which the host counts but the
    // model lacks.
    EXPECT_EQ((std::vector<std::pair<int32_t, uint32_t>>{{0, 1}, {3, 0}}), c.m_partitions);
    EXPECT_TRUE(m_factory.m_hasSound);

    // Only the partitions the file manager reports are looked at.
    m_host.m_count = 3;
    // A count of 3 covers the indices 0 to 2, so partition 3 drops out although its flag byte is
    // still set.
    EXPECT_EQ((std::vector<std::pair<int32_t, uint32_t>>{{0, 1}}), MakeBackupConfig(m_host).m_partitions);
}

TEST_F(FeatureHandler, TwoActiveFeatures)
{
    CFeatureHandler handler(kFeatureBackup | kFeatureExport, &m_owner);
    // The owner needs the way back to the handler for the active check in OnFeatureReady.
    m_owner.m_handler = &handler;
    handler.CreateFeatures(m_host);
    CFeatureBase* backup = handler.GetFeature(kFeatureBackup);
    CFeatureBase* exporter = handler.GetFeature(kFeatureExport);
    handler.OnFeatureStarted(exporter);
    EXPECT_EQ(exporter, handler.GetActiveFeature());
    handler.OnFeatureStarted(backup);
    EXPECT_TRUE(handler.IsAnyActive());
    // Two features can be active at once, but only one is returned. It is the backup, bit 2,
    // although the exporter started first and is still running.
    EXPECT_EQ(backup, handler.GetActiveFeature());

    // An error goes to both active features, the backup first. The fakes log only the text, not
    // the title.
    handler.ReportError({"Unable to download: Generic error", "Download Failed", ""});
    // Only the feature that GetActiveFeature returned is told to cancel. Afterwards both are
    // destroyed, which is why the log has no "cancel 16#2" but does have "~16#2".
    handler.CancelActive();
    EXPECT_EQ((Log{"error 2#1 Unable to download: Generic error", "error 16#2 Unable to download: Generic error",
                   "cancel 2#1", "~2#1", "~16#2"}),
              m_factory.m_log);
    // The pointers taken above are dangling from here on, so the handler is asked again and
    // answers null.
    EXPECT_EQ(nullptr, handler.GetFeature(kFeatureBackup));
    EXPECT_FALSE(handler.IsAnyActive());
    // The owner heard of the two starts but gets no ready notice for features that were cancelled.
    EXPECT_EQ((Log{"starting 16", "starting 2"}), m_ownerLog);
}

TEST_F(FeatureHandler, FinishedClearsTheFlagBeforeTheOwnerHears)
{
    CFeatureHandler handler(kFeatureBackup | kFeatureExport, &m_owner);
    m_owner.m_handler = &handler;
    handler.CreateFeatures(m_host);
    CFeatureBase* backup = handler.GetFeature(kFeatureBackup);
    CFeatureBase* exporter = handler.GetFeature(kFeatureExport);
    handler.OnFeatureStarted(backup);
    handler.OnFeatureStarted(exporter);
    // The 9 is the owner's answer from OnFeatureReady, returned unchanged.
    EXPECT_EQ(9, handler.OnFeatureFinished(backup));
    EXPECT_EQ(exporter, handler.GetActiveFeature());
    EXPECT_EQ(9, handler.OnFeatureFinished(exporter));
    EXPECT_FALSE(handler.IsAnyActive());
    // When backup ends, the exporter is still running, hence "another active". When the exporter
    // ends, the owner already finds "none active", which holds only if the flag is cleared before
    // the notice goes out.
    EXPECT_EQ((Log{"starting 2", "starting 16", "ready 2 another active", "ready 16 none active"}), m_ownerLog);
}

TEST_F(FeatureHandler, RequestsAreRelayedToTheOwner)
{
    CFeatureHandler handler(kFeatureExport, &m_owner);
    handler.CreateFeatures(m_host);
    // The feature is never started in this test: the relays work without an active flag.
    CFeatureBase* f = handler.GetFeature(kFeatureExport);
    handler.SetStatusText(f, "Exporting...");
    handler.ShowError(f, "Export failed", "Export");
    SProgressRecord record;
    record.m_percent = 42.7;
    EXPECT_TRUE(handler.SetPercent(f, record));
    // The bool arrives at the owner as a byte of value 1.
    handler.EnableCancel(f, true);
    handler.Reserved4(f, 12);
    EXPECT_EQ((Log{"status Exporting...", "box Export failed|Export", "percent 42", "cancel button 1", "reserved 12"}),
              m_ownerLog);
}

TEST_F(FeatureHandler, PassThroughsReachTheirFeature)
{
    CFeatureHandler handler(kFeatureBackup | kFeatureExport | kFeatureProgramConvert, &m_owner);
    handler.CreateFeatures(m_host);
    // The results 7, 5, 0 and 3 are those of the fakes; the handler adds no meaning of its own to
    // them.
    EXPECT_EQ(7, handler.StartBackup());
    EXPECT_EQ(5, handler.Restore());
    EXPECT_EQ(0, handler.ExportStart());
    EXPECT_EQ(3, handler.ProgramConvertSynchronize({0, 3}));
    EXPECT_EQ((Log{"backup", "restore", "export", "synchronize 2"}), m_factory.m_log);
}

TEST_F(FeatureHandler, BundleAndReplacePassThroughs)
{
    CFeatureHandler handler(kFeatureBundle | kFeatureReplace, &m_owner);
    handler.CreateFeatures(m_host);
    const Kivo::FileManager::CLocalFileRef file = Kivo::FileManager::CLocalFile::Create("/x/Song.bnd");
    Kivo::FileManager::CLocalFileCollection pending;
    EXPECT_EQ(0, handler.BundleDownload(file, {1, 2, -1}, pending));
    EXPECT_EQ(1u, pending.Size());  // filled by the feature
    // Two locations and mode 1 give "bundle up 2 1", so neither argument is lost or swapped.
    EXPECT_EQ(2, handler.BundleUpload({{1, 0, 0}, {1, 0, 1}}, file, 1));
    EXPECT_EQ(0, handler.RelinkOrSubstitute({2, 0, 5}));
    EXPECT_EQ(3, handler.Relink({{2, 0, 5}}, 1));
    EXPECT_EQ(4, handler.SubstituteFile({2, 0, 6}));
    EXPECT_EQ(6, handler.SubstituteWith({2, 0, 7}, file));
    EXPECT_EQ((Log{"bundle down 1.2.-1", "bundle up 2 1", "relink or substitute 2.0.5", "relink 1 row 1",
                   "substitute 2.0.6", "substitute with 2.0.7"}),
              m_factory.m_log);
}

TEST_F(FeatureHandler, BankStartHandsOverItsChoiceOnlyWhenStarted)
{
    // One row per outcome. The caller starts with bank 9 and one file, so a changed value shows
    // that something was handed over.
    struct SCase {
        int32_t answer;
        int32_t featureBank;
        int32_t bank;   // after the call, from 9
        uint32_t files;  // after the call, from 1
    };
    const SCase cases[] = {
        {1, 4, 4, 2},
        {1, -2, -1, 2},  // the whole partition reads as an unset bank
        {0, 4, 9, 1},    // not started: nothing handed over
        {3, 4, 9, 1},
    };
    for (const SCase& c : cases) {
        // Gives the rows different trace numbers: 104, 98, 4 and 304.
        SCOPED_TRACE(c.answer * 100 + c.featureBank);
        CFeatureHandler handler(kFeatureBank, &m_owner);
        handler.CreateFeatures(m_host);
        // The cast reaches the fake's own settings, which the interface does not offer.
        auto* bank = dynamic_cast<CFakeBank*>(handler.GetFeature(kFeatureBank));
        ASSERT_NE(nullptr, bank);
        bank->m_answer = c.answer;
        bank->m_bank = c.featureBank;
        Kivo::FileManager::CLocalFileCollection files;
        files.Add("/kit/Kick.wav");
        int32_t chosen = 9;
        // The collection is both input and output. On answer 1 it is replaced by the feature's
        // list and not extended by it: Kick.wav plus the extra file make 2, while appending would
        // give 3.
        EXPECT_EQ(c.answer, handler.BankStart(files, {1, 0, -1}, chosen, files));
        EXPECT_EQ(c.bank, chosen);
        EXPECT_EQ(c.files, files.Size());
    }
}

TEST_F(FeatureHandler, ASecondSynchronisationReplacesTheFeatures)
{
    CFeatureHandler handler(kFeatureBackup | kFeatureExport, &m_owner);
    handler.CreateFeatures(m_host);
    handler.OnFeatureStarted(handler.GetFeature(kFeatureBackup));
    // Nothing is cancelled here. The running backup is destroyed with the rest and its active flag
    // goes too, so the new backup feature starts out inactive.
    handler.CreateFeatures(m_host);
    EXPECT_EQ((Log{"~2#1", "~16#2"}), m_factory.m_log);
    EXPECT_FALSE(handler.IsAnyActive());
    // This is a new object, the third that the factory made; a pointer from before the second call
    // must not be used any more.
    EXPECT_NE(nullptr, handler.GetFeature(kFeatureBackup));
}
