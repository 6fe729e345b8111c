// The bank download plan over the real file manager and a simulated model whose sample
// partition has banks of its own making, with real sample files; and the bank feature made
// by the protocol manager with bit 64 through its download of a folder.
#include "tests/kivo/protocolmanager/filemanager/RealFileManagerFixture.h"

#include <algorithm>
#include <map>

#include <wx/filename.h>

#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/feature/FeatureDialogs.h"
#include "kivo/filemanager/feature/backup/Backup.h"
#include "kivo/filemanager/feature/backup/Bank.h"
#include "kivo/filemanager/feature/BankPlan.h"
#include "kivo/filemanager/feature/ProgramConversion.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "kivo/filestream/MetaData.h"
#include "kivo/filesystem/TempFolder.h"
#include "programs/Archive.h"
#include "programs/Descriptors.h"
#include "programs/Merko5.h"
#include "programs/convert/frontend/DownloadConversion.h"
#include "programs/convert/frontend/ProgramConverter.h"
#include "tests/kivo/codec/CodecTestUtil.h"
#include "tests/kivo/filemanager/feature/backup/RefusingCommand.h"
#include "tests/support/FileCallbackRecorder.h"
#include "tests/support/ScriptedPrompt.h"

namespace BankTest {

using Kivo::FileManager::CLocalFileCollection;
using Kivo::FileManager::Feature::CBankDownloadPlan;
using Kivo::FileManager::Feature::SPlanResult;
using Kivo::Protocol::FileTransfer::SFileLocation;
using Kivo::ProtocolManager::kFeatureBank;

// The four characters stand in reading order from the top byte down. PutSample gives this type to
// the files it places in the simulated partition, and WriteSample puts the same tag in their
// headers.
constexpr uint32_t kSampleType = 0x76736d70u;  // "vsmp"

SimInstrument::SIdentity Tovin2()
{
    // Fields not set here keep their defaults. The identity goes to the fixture's constructor, so
    // it is settled before a test prepares banks or connects.
    SimInstrument::SIdentity id;
    id.modelId = 33;
    id.modelStore = true;
    return id;
}

// A one-tone sample file whose header names bank; period makes the content.
std::vector<uint8_t> WriteSample(const std::filesystem::path& path, double period, int32_t bank = -1)
{
    // Callers name folders that do not exist yet, such as "named/C", so the folders are made
    // before the file is opened.
    std::filesystem::create_directories(path.parent_path());
    CodecTest::SStrokeInput tone;
    // Apart from the path, period and bank are the only inputs that vary between calls. Files that
    // must count as different samples therefore need different periods.
    tone.samples = CodecTest::Sine(2000, 1, 16, period, 0.4);
    const std::vector<uint8_t> payload = CodecTest::EncodeStrokes(CodecTest::kF1, {tone}).bytes;
    // The header carries the payload's size, so the tone has to be encoded before the header can
    // be made. The default bank of -1 names no bank.
    Kivo::FileStream::CMetaData meta(bank, -1, "", -1, int32_t(payload.size()), Kivo::FileStream::CTag("vsmp"), 0, 8,
                                     0);
    {
        Kivo::FileStream::DUZOFileOutputStream out(wxString(path.string()), &meta, 1);
        out.Write(payload.data(), payload.size());
        // The file is closed, and the stream destroyed at the end of the block, before ReadBytes
        // opens it again, so the returned bytes are those of the finished file with its header.
        out.Close();
    }
    return VaskTest::ReadBytes(path);
}

// The dialog answered from a script: it may pick a bank entry and the replace radio, then
// Download (with the replace question) or Cancel.
class CScriptedBankDialog : public Kivo::FileManager::Feature::IFeatureDialogs {
public:
    int ShowBackupContents(const wxString&, const wxString&) override { return wxID_CANCEL; }
    // Plays the user in one visit. The texts are taken before a choice is made, so m_summary and
    // m_warning describe the plan as it was offered; the entry is then picked before the replace
    // radio is set.
    int ShowBankDownload(CBankDownloadPlan& plan) override
    {
        ++m_shown;
        m_summary = plan.GetSourceSummary();
        m_warning = plan.GetWarningText();
        if (m_entry >= 0)
            plan.SelectEntry(m_entry);
        if (m_replace >= 0)
            plan.SetReplace(m_replace != 0);
        // The order of the tests matters: ConfirmDownload may put the replace question, so it is
        // reached only when the script wants the download and the plan allows it. Otherwise an
        // answer queued in the prompt could be used up by a plan that cannot go on.
        if (!m_download || !plan.IsDownloadEnabled() || !plan.ConfirmDownload())
            return wxID_CANCEL;
        return wxID_OK;
    }

    // Counts visits over the whole test and is not reset, so a step that must bypass the dialog is
    // checked by the count staying the same.
    int m_shown = 0;
    // -1 leaves the bank the plan was opened with. A value set by a test holds for its later
    // downloads too, until the test changes it.
    int32_t m_entry = -1;
    // Three states: -1 leaves the plan's own setting, 0 turns replace off and 1 turns it on.
    int m_replace = -1;
    bool m_download = true;
    wxString m_summary;
    wxString m_warning;
};

class BankRun : public PMTest::CRealFileManagerFixture {
protected:
    BankRun() : CRealFileManagerFixture(Tovin2())
    {
        m_sim.GetFileTransfer()->SetContentVersion(0);
        // The partitions exist only once the model has been read, so the listener is added when
        // the content changes and not here. The handler looks at m_pm when it fires, after Connect
        // has called Make.
        m_frame.onContentChanged = [this] {
            for (int32_t p = 0; p < m_pm->GetPartitionCount(); ++p)
                m_pm->AddCallback(p, &m_listener);
        };
        // The position in the simulated storage also serves as the partition number towards the
        // protocol manager. If the name is not found, m_sampLib stays -1 and Connect stops on it.
        const auto& partitions = m_sim.GetFileTransfer()->GetStorage().Partitions();
        for (size_t p = 0; p < partitions.size(); ++p)
            if (partitions[p].name == "Samp Lib")
                m_sampLib = int32_t(p);
    }

    // This is the instrument's own storage, not the manager's view of it. Tests shape it before
    // Connect so that the scan reads the result, and look here afterwards to see what really
    // arrived.
    SimInstrument::SSimPartition& Samples() { return *m_sim.GetFileTransfer()->GetStorage().Get(m_sampLib); }
    Kivo::ProtocolManager::CFeatureHandler& Features() { return m_pm->GetFeatureHandler(); }

    // Banks "A", "B", ... of the given location counts, with room for any test's files.
    void SetBanks(const std::vector<uint32_t>& locations)
    {
        // 65536 units leave the locations as the limit that counts. A test about space sets its
        // own capacity, and has to do so after this call or it would be overwritten.
        Samples().capacity = 1u << 16;
        Samples().banks.clear();
        // Bank numbers start at 0 and the letters follow them: bank 0 is "A", bank 3 is "D" and
        // bank 5 is "F". The folder tests depend on this match.
        for (size_t i = 0; i < locations.size(); ++i)
            Samples().banks.push_back({std::string(1, char('A' + i)), locations[i]});
    }

    // Places a file straight into the instrument, without a transfer. The bytes come from a real
    // sample file, whose header names the same bank as the key it is stored under.
    void PutSample(int bank, int location, const std::string& name, double period)
    {
        SimInstrument::SSimFile file;
        file.name = name;
        file.type = kSampleType;
        file.version = 8;
        file.bytes = WriteSample(m_dir.Path() / "instrument" / (name + ".vsmp"), period, bank);
        // The key is the pair of bank and location, so a second file put at the same place takes
        // the place of the first.
        Samples().files[{bank, location}] = file;
    }

    // Brings the prepared model on line. Banks, files, unit and capacity should be set before this
    // call, because the manager learns them from the scan it starts. The mask decides which
    // features are made; 0 leaves the bank feature out.
    void Connect(uint32_t mask = kFeatureBank, bool bankMode = false)
    {
        ASSERT_GE(m_sampLib, 0);
        // The manager has to exist before the model is plugged in and the rescan finds it; the
        // wait then lets the reading of the partitions finish.
        Make(14, mask);
        m_sim.Plug();
        Rescan();
        ASSERT_TRUE(SettleUntilIdle());
        // Set after the wait, because the partition can be asked for only once the scan has found
        // it.
        if (bankMode)
            m_pm->GetPartition(m_sampLib).SetBankMode(true);
        // Drops what connecting has logged, so that a later Take holds the test's own messages.
        m_frame.Take();
    }

    // Sample files name0, name1, ... in folder (relative to the scratch folder).
    CLocalFileCollection Files(const std::string& folder, int count, const std::string& name = "S", int32_t bank = -1,
                               double period = 30.0)
    {
        CLocalFileCollection files;
        for (int i = 0; i < count; ++i) {
            const std::filesystem::path path = m_dir.Path() / folder / (name + std::to_string(i) + ".vsmp");
            // Each file of a call gets its own tone: three files from period 30 use 30, 31 and 32.
            // Two calls with the same start repeat those tones, so sets that must differ in
            // content pass different periods.
            WriteSample(path, period + i, bank);
            files.Add(wxString(path.string()));
        }
        return files;
    }

    // Builds the plan as the bank feature would need it, then offers the files. The sources are
    // examined in SetSources, so refusals and their message boxes come from that call. The plan
    // keeps a plain pointer to the manager and must not outlive the fixture.
    std::unique_ptr<CBankDownloadPlan> Plan(const CLocalFileCollection& files, int32_t bank = 0, bool replace = false)
    {
        auto plan = std::make_unique<CBankDownloadPlan>("sample", m_pm.get(), uint32_t(m_sampLib), bank, replace);
        plan->SetSources(files);
        return plan;
    }

    int32_t m_sampLib = -1;
    Kivo::FileManager::Feature::CFeatureFactory m_features;
    // Registered while the fixture is constructed, and so before Connect lets the manager ask for
    // its features. As with the other guards here, it is declared after the object it refers to;
    // members are destroyed in reverse order, so the guard goes first.
    Kivo::TScopedService<Kivo::ProtocolManager::IFeatureFactory> m_featuresGuard{m_features};
    VaskTest::CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_scriptGuard{m_prompt};
    PMTest::CRecorder m_listener;
    CScriptedBankDialog m_dialog;
    Kivo::TScopedService<Kivo::FileManager::Feature::IFeatureDialogs> m_dialogGuard{m_dialog};
};

TEST(BankPlanShortfall, MegabytesAreExactAndNeverNegative)
{
    struct SCase {
        uint64_t needed;
        uint64_t available;
        const char* text;
    };
    // The first case is 3670016 bytes, 3.5 times 1048576. In the third, 100 needed of 200
    // available would wrap to a huge number if subtracted unsigned. The fourth has both values
    // past 32 bits and a difference of exactly one megabyte.
    const std::vector<SCase> cases = {
        {7u * 512 * 1024, 0, "3.5"},
        {5ull << 30, 1ull << 30, "4096.0"},
        {100, 200, "0.0"},
        {(1ull << 32) + (1u << 20), 1ull << 32, "1.0"},
        // To the nearest tenth: neither cut down nor rounded up.
        {(1u << 20) * 196 / 100, 0, "2.0"},
        {(1u << 20) * 124 / 100, 0, "1.2"},
        {(1u << 20) * 4 / 100, 0, "0.0"},
    };
    // The comparison is made on the text with one decimal, the form the warnings use, so 1.96 has
    // to come out as 2.0 and 1.24 as 1.2.
    for (const SCase& c : cases)
        EXPECT_EQ(wxString::Format("%.1f", Kivo::FileManager::Feature::ShortfallMegabytes(c.needed, c.available)),
                  c.text);
}

TEST_F(BankRun, CapacityTexts)
{
    // Bank 0 starts with two of its four locations taken, and the partition has twelve in total.
    // The expected texts below follow from these numbers.
    SetBanks({4, 4, 4});
    PutSample(0, 0, "Old0", 11.0);
    PutSample(0, 1, "Old1", 12.0);
    Connect();
    struct SCase {
        const char* what;
        int count;
        int32_t bank;
        bool replace;
        bool ok;
        const char* warning;
    };
    // With 2 free, 4 files are 2 short and 3 files are 1 short, which also checks the singular.
    // Replace gives back the 2 taken, so 4 fit. Five exceed the 4 of a bank and turn to all banks,
    // where 12 is the limit and 13 is one too many, whichever bank was asked for.
    const std::vector<SCase> cases = {
        {"fits", 2, 0, false, true, ""},
        {"two locations short", 4, 0, false, false, "Bank requires 2 additional free locations."},
        {"one location short", 3, 0, false, false, "Bank requires 1 additional free location."},
        {"replace frees the bank", 4, 0, true, true, ""},
        {"all banks when the sources outnumber a bank", 5, 0, false, true, "This will replace all banks."},
        {"all banks replaced, one too many", 13, 1, false, false, "Partition can only contain 12 samples."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's text is also its folder name, so the cases do not share files.
        auto plan = Plan(Files(c.what, c.count), c.bank, c.replace);
        EXPECT_EQ(plan->GetResult().m_ok, c.ok);
        EXPECT_EQ(plan->GetWarningText().utf8_string(), c.warning);
        EXPECT_EQ(plan->IsDownloadEnabled(), c.ok);
    }
    // Replace with more than a bank holds: the bank's full count.
    auto plan = Plan(Files("replace", 4), 0, true);
    EXPECT_TRUE(plan->GetResult().m_ok);
    // The entry tells what the bank holds now. The 4 sources do not enter into it, even though
    // they would replace these 2.
    EXPECT_EQ(plan->GetEntries().at(0).utf8_string(), "A (2 samples)");
    EXPECT_EQ(plan->GetEntries().at(1).utf8_string(), "B (0 samples)");
}

TEST_F(BankRun, ManySourcesSwitchToAllBanksAtOnce)
{
    SetBanks({50, 50, 50});
    PutSample(0, 0, "Old0", 11.0);
    Connect();
    // Sixty files exceed the 50 locations of a bank but fit the 150 of the partition, so the plan
    // leaves bank 0, which it was given, and takes all banks.
    auto plan = Plan(Files("sixty", 60));
    EXPECT_TRUE(plan->IsAllBanks());
    EXPECT_EQ(plan->GetSelectedBank(), CBankDownloadPlan::kAllBanks);
    EXPECT_FALSE(plan->IsChoiceEnabled());
    // Replace was not asked for: turning to all banks for lack of room in one brings replace mode
    // with it.
    EXPECT_TRUE(plan->IsReplaceMode());
    // One entry for each of the three banks, and the one for all banks after them.
    ASSERT_EQ(plan->GetEntries().size(), 4u);
    EXPECT_EQ(plan->GetEntries()[3].utf8_string(), "All Banks (1 sample)");
    EXPECT_EQ(plan->GetFilesToDownload().Size(), 60u);
    EXPECT_EQ(plan->GetSourceSummary().utf8_string(), "60 samples");
    EXPECT_TRUE(plan->IsDownloadEnabled());
    // The switch happens without a question; the user learns of it from the plan's texts.
    EXPECT_TRUE(m_prompt.m_boxes.empty());
}

TEST_F(BankRun, SourceBanksAndTheirFolders)
{
    SetBanks({8, 8, 8, 8, 8, 8});
    // Bank mode is on here, and the banks named in the sources' headers steer the destination.
    Connect(kFeatureBank, true);
    // Two banks, each in a folder named after its bank: all banks, replace possible.
    CLocalFileCollection named = Files("named/C", 2, "C", 2);
    const CLocalFileCollection namedF = Files("named/F", 2, "F", 5);
    for (uint32_t i = 0; i < namedF.Size(); ++i)
        named.AddRef(namedF.At(i));
    // The plan is given bank 0 without replace, yet ends on all banks in replace mode, because the
    // sources come from banks 2 and 5 and their folders are called "C" and "F".
    auto plan = Plan(named);
    EXPECT_TRUE(plan->HasMixedBanks());
    EXPECT_TRUE(plan->IsAllBanks());
    EXPECT_FALSE(plan->IsAddOnly());
    EXPECT_TRUE(plan->IsReplaceMode());

    // The same banks in one folder of another name: all banks, add only.
    CLocalFileCollection mixed = Files("mixed", 2, "C", 2);
    const CLocalFileCollection mixedF = Files("mixed", 2, "F", 5);
    for (uint32_t i = 0; i < mixedF.Size(); ++i)
        mixed.AddRef(mixedF.At(i));
    // Replace is asked for here and has to be dropped: a folder called "mixed" does not stand for
    // a whole bank, so its files may only be added.
    plan = Plan(mixed, 0, true);
    EXPECT_TRUE(plan->IsAllBanks());
    EXPECT_TRUE(plan->IsAddOnly());
    EXPECT_FALSE(plan->IsReplaceOn());
    EXPECT_FALSE(plan->IsReplaceMode());
    // The 4 files fit the 48 free locations, and as nothing is replaced there is no warning about
    // replacing either.
    EXPECT_EQ(plan->GetWarningText().utf8_string(), "");

    // All from bank 3: the destination is fixed to bank 3.
    plan = Plan(Files("three", 3, "D", 3));
    // The plan was given bank 0; the bank in the headers wins over it.
    EXPECT_EQ(plan->GetSelectedBank(), 3);
    EXPECT_FALSE(plan->IsChoiceEnabled());
    EXPECT_FALSE(plan->IsAllBanks());
}

TEST_F(BankRun, WhatIsAlreadyThere)
{
    SetBanks({6, 6});
    Connect();
    // Sent into bank 1 first: the same files are then already there.
    const CLocalFileCollection same = Files("same", 2, "Same", 1, 30.0);
    Kivo::FileManager::SDownloadDestination destination;
    // The location of -1 names the bank but no place in it, which leaves the choice of free
    // locations to the download.
    destination.m_location = SFileLocation(m_sampLib, 1, -1);
    // A result of 0 means the download was accepted, not that it is done. The files count as
    // present only after the wait below, so the plan is made after it.
    ASSERT_EQ(m_pm->Download(destination, same, 0), 0) << m_pm->GetErrorText();
    ASSERT_TRUE(SettleUntilIdle());
    auto plan = Plan(same, 1);
    EXPECT_EQ(plan->GetFilesToDownload().Size(), 0u);
    EXPECT_EQ(plan->GetWarningText().utf8_string(), "All samples are already downloaded.");
    EXPECT_FALSE(plan->IsDownloadEnabled());
    // The summary still counts both sources, while the list of files to download is empty.
    EXPECT_EQ(plan->GetSourceSummary().utf8_string(), "2 samples (2 already downloaded)");

    // Replacing bank 1 sends them again.
    plan = Plan(same, 1, true);
    // The copies in bank 1 are the ones replace would remove, so they cannot stand in for the
    // sources.
    EXPECT_EQ(plan->GetFilesToDownload().Size(), 2u);
    EXPECT_TRUE(plan->IsDownloadEnabled());
    // Replacing bank 0 leaves bank 1's copies counting as there.
    plan = Plan(same, 0, true);
    // Here the copies are in a bank that survives, so nothing has to be sent although replace is
    // on.
    EXPECT_EQ(plan->GetFilesToDownload().Size(), 0u);
}

TEST_F(BankRun, RefusedSourcesEmptyTheList)
{
    SetBanks({6, 6});
    Connect();
    // Mixed types.
    CLocalFileCollection mixed = Files("mixed", 1);
    const std::filesystem::path program = m_dir.Path() / "mixed" / "P.vt2p";
    // The content is filler and no real program. The refusal expected below is about the mixture
    // of types, not about a file that cannot be read.
    VaskTest::WriteBytes(program, std::vector<uint8_t>(64, 0x22));
    mixed.Add(wxString(program.string()));
    auto plan = Plan(mixed);
    ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
    EXPECT_EQ(m_prompt.m_boxes[0].m_title, "Download Error");
    // A result of 0 from rfind with position 0 means that the text starts this way. The list of
    // type names between this part and the closing sentence is left unchecked.
    EXPECT_EQ(m_prompt.Texts()[0].rfind("The files you are trying to download are of different file types:\n ", 0), 0u);
    EXPECT_NE(m_prompt.Texts()[0].find(".\n\nPlease make sure you download one file type at a time, and try again."),
              std::string::npos);
    // The good sample goes too: a refused set is dropped as a whole, and the summary returns to
    // its prompt for files.
    EXPECT_EQ(plan->GetSources().Size(), 0u);
    EXPECT_EQ(plan->GetSourceSummary().utf8_string(), "Please browse for samples to download.");
    EXPECT_FALSE(plan->IsDownloadEnabled());
}

TEST_F(BankRun, WithoutAByteLimitOnlyLocationsCount)
{
    SetBanks({4, 4});
    // Half a megabyte per unit and one unit: three files would be short of bytes.
    Samples().unit = 512 * 1024;
    // Has to follow SetBanks, which sets a capacity of its own.
    Samples().capacity = 1;
    Samples().flags[9] = true;  // usage counted in files
    Connect();
    auto plan = Plan(Files("three", 3));
    EXPECT_TRUE(plan->GetResult().m_ok) << plan->GetWarningText();
    EXPECT_EQ(plan->GetWarningText().utf8_string(), "");
    plan = Plan(Files("five", 5), 0);
    // Five files outnumber the 4 locations of a bank but fit the 8 of the partition, so the
    // location rules still work and no text about space appears.
    EXPECT_EQ(plan->GetWarningText().utf8_string(), "This will replace all banks.");
}

// A full partition in bank mode, sources of two banks in a folder named after neither: all
// banks, add only; and sources whose headers cannot be read.
TEST_F(BankRun, AddOnlyIntoAFullPartitionAndUnreadableHeaders)
{
    SetBanks({2, 2});
    PutSample(0, 0, "Old0", 11.0);
    PutSample(0, 1, "Old1", 12.0);
    PutSample(1, 0, "Old2", 13.0);
    PutSample(1, 1, "Old3", 14.0);
    Connect(kFeatureBank, true);
    struct SCase {
        const char* folder;
        int first;   // sources of bank 0
        int second;  // sources of bank 1
        const char* warning;
    };
    // All 4 locations are taken. Three files could fit the partition if 3 locations were freed, so
    // the text asks for them; five exceed the 4 it has at all, so freeing would not help and the
    // text says that instead.
    const SCase cases[] = {
        {"three", 2, 1, "Partition requires 3 additional free locations."},
        {"five", 3, 2, "Partition does not have 5 locations."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.folder);
        CLocalFileCollection files = Files(c.folder, c.first, "First", 0);
        // The start of 50 keeps these tones apart from those of the first set, which begin at 30.
        const CLocalFileCollection second = Files(c.folder, c.second, "Second", 1, 50.0);
        for (uint32_t i = 0; i < second.Size(); ++i)
            files.AddRef(second.At(i));
        auto plan = Plan(files);
        EXPECT_TRUE(plan->IsAllBanks());
        EXPECT_FALSE(plan->IsReplaceMode());
        EXPECT_EQ(plan->GetWarningText().utf8_string(), c.warning);
        EXPECT_FALSE(plan->IsDownloadEnabled());
    }
    // Lack of room is told through the warning alone. The check also makes sure that the titles
    // collected below belong to the unreadable file.
    EXPECT_TRUE(m_prompt.m_boxes.empty());

    // A sample cut inside its header.
    CLocalFileCollection unreadable = Files("unreadable", 2);
    const std::filesystem::path cut = m_dir.Path() / "unreadable" / "S0.vsmp";
    const std::vector<uint8_t> whole = VaskTest::ReadBytes(cut);
    // The file is cut after it was collected and before the plan looks at it. The other file, S1,
    // stays whole.
    VaskTest::WriteBytes(cut, std::vector<uint8_t>(whole.begin(), whole.begin() + 12));
    auto plan = Plan(unreadable);
    std::vector<std::string> titles;
    for (const auto& box : m_prompt.m_boxes)
        titles.push_back(box.m_title.utf8_string());
    // The failed read is reported first and the refusal of the set after it. One unreadable file
    // is enough to empty the list, as the next check shows.
    EXPECT_EQ(titles, (std::vector<std::string>{"File Error", "Download Error"})) << ::testing::PrintToString(m_prompt.Texts());
    EXPECT_EQ(plan->GetSources().Size(), 0u);
    EXPECT_EQ(plan->GetSourceSummary().utf8_string(), "Please browse for samples to download.");
    EXPECT_FALSE(plan->IsDownloadEnabled());
}

// Older programs handed to the plan: the convertible ones go through the converter once, with
// the noun, and what it makes joins the other sources.
class CFakeConversion : public Kivo::FileManager::Feature::IProgramConversion {
public:
    explicit CFakeConversion(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    // Case is ignored, so that both "Old1.old" and "Old2.OLD" are taken.
    bool CanConvert(const wxString& extension) override { return extension.Lower() == "old"; }
    bool LeavesSoundsToLibrary(const wxString&) override { return false; }
    // Appends one made sample for each input and leaves the inputs as they are. Counting the calls
    // shows whether the plan hands over its older files together.
    int Convert(const wxString& noun, const CLocalFileCollection& inputs, CLocalFileCollection& outputs) override
    {
        ++m_calls;
        m_noun = noun;
        for (uint32_t i = 0; i < inputs.Size(); ++i) {
            m_inputs.push_back(inputs.At(i)->GetName().utf8_string());
            const std::filesystem::path made = m_folder / ("Made" + std::to_string(i) + ".vsmp");
            // Periods from 60 keep the made samples apart from the ones Files writes from 30.
            // WriteSample also creates the folder.
            WriteSample(made, 60.0 + i);
            outputs.Add(wxString(made.string()));
        }
        return 0;
    }

    std::filesystem::path m_folder;
    int m_calls = 0;
    wxString m_noun;
    std::vector<std::string> m_inputs;
};

TEST_F(BankRun, OlderFilesAreConvertedAndJoinTheSources)
{
    SetBanks({8, 8});
    Connect();
    CLocalFileCollection files = Files("older", 2);
    for (const char* name : {"Old1.old", "Old2.OLD"}) {
        const std::filesystem::path path = m_dir.Path() / "older" / name;
        VaskTest::WriteBytes(path, std::vector<uint8_t>(64, 0x33));
        files.Add(wxString(path.string()));
    }
    CFakeConversion conversion(m_dir.Path() / "converted");
    // Built directly because the Plan helper passes no converter. The converter is declared first
    // and therefore outlives the plan that points to it.
    CBankDownloadPlan plan("sample", m_pm.get(), uint32_t(m_sampLib), 0, false, &conversion);
    plan.SetSources(files);
    // Two older files and one call: they are handed over as one collection.
    EXPECT_EQ(conversion.m_calls, 1);
    EXPECT_EQ(conversion.m_noun, "sample");
    EXPECT_EQ(conversion.m_inputs.size(), 2u);
    EXPECT_TRUE(m_prompt.m_boxes.empty());
    // Two samples offered as such and two made ones; the older files themselves are gone from the
    // list.
    EXPECT_EQ(plan.GetSources().Size(), 4u);
    EXPECT_EQ(plan.GetFilesToDownload().Size(), 4u);
    EXPECT_EQ(plan.GetSourceSummary().utf8_string(), "4 samples");
    for (uint32_t i = 0; i < plan.GetSources().Size(); ++i)
        EXPECT_NE(plan.GetSources().At(i)->GetExt().Lower(), "old");
    EXPECT_TRUE(plan.IsDownloadEnabled());

    // Nothing convertible: the converter is not asked.
    CFakeConversion unused(m_dir.Path() / "unused");
    CBankDownloadPlan plain("sample", m_pm.get(), uint32_t(m_sampLib), 0, false, &unused);
    plain.SetSources(Files("plain", 2, "P"));
    EXPECT_EQ(unused.m_calls, 0);
    EXPECT_EQ(plain.GetSources().Size(), 2u);
}

TEST_F(BankRun, SpaceShortfallsInMegabytes)
{
    SetBanks({40, 2});
    // Half a megabyte per allocation unit and one unit free: eight files need 4 MB.
    Samples().unit = 512 * 1024;
    PutSample(0, 0, "Old0", 11.0);
    // Two units, one of them taken by Old0, leave half a megabyte free. SetBanks set a larger
    // capacity, so this line has to come after it.
    Samples().capacity = 2;
    Connect();
    const CLocalFileCollection eight = Files("eight", 8);
    auto plan = Plan(eight);
    // A small file still takes a whole unit: 8 units are 4 MB, less the 0.5 MB free gives 3.5.
    // Bank 0 has 39 free locations, so the space alone is short.
    EXPECT_EQ(plan->GetWarningText().utf8_string(), "3.5 MB additional free space required.");
    // Both short: locations first, then the space on a new line.
    plan = Plan(eight, 1);
    // Bank 1 has 2 locations for 8 files, so 6 are missing. The files outnumber this bank but not
    // bank 0 with its 40, and the plan stays with the single bank instead of turning to all.
    EXPECT_EQ(plan->GetWarningText().utf8_string(),
              "Bank requires 6 additional free locations\nand 3.5 MB additional free space.");
    // Replacing bank 0 gives Old0's unit back.
    plan = Plan(eight, 0, true);
    // Old0's unit joins the free one: 4 MB less 1 MB.
    EXPECT_EQ(plan->GetWarningText().utf8_string(), "3.0 MB additional free space required.");
}

TEST_F(BankRun, MoreThanFourGigabytesFree)
{
    SetBanks({30});
    // 64 MB units and 80 of them free: 5 GB, more than 32 bits count.
    Samples().unit = 64u << 20;
    // The sizes are chosen so that a lost upper half would show. Twenty files of one unit each
    // need 1280 MB; 5 GB cut to 32 bits would leave 1024 MB and the plan would report a shortage.
    Samples().capacity = 80;
    Connect();
    auto plan = Plan(Files("twenty", 20));
    EXPECT_TRUE(plan->GetResult().m_ok) << plan->GetWarningText();
}

TEST_F(BankRun, TheFeatureThroughAFolderDownload)
{
    SetBanks({6, 6, 6, 6});
    PutSample(3, 0, "Old0", 11.0);
    PutSample(3, 1, "Old1", 12.0);
    Connect();
    auto folder = [this](const std::string& name, int count) {
        CLocalFileCollection files = Files(name, count, name);
        // Marks the collection as coming from a folder. Without this mark the download does not
        // reach the bank feature, as the loose file below shows.
        files.SetFromFolder();
        return files;
    };
    auto inBank = [this](int bank) {
        std::vector<std::string> names;
        for (const auto& entry : Samples().files)
            if (entry.first.first == bank)
                names.push_back(entry.second.name);
        // The names are sorted so that the checks do not depend on which locations the files
        // landed in.
        std::sort(names.begin(), names.end());
        return names;
    };

    // Added to bank 3: the caller's download goes on into bank 3.
    m_dialog.m_entry = 3;
    // DownloadFiles also returns 0 further down when the user declines or the bank download is
    // refused, so each step is judged by what the instrument holds after the wait.
    EXPECT_EQ(m_pm->DownloadFiles(SFileLocation(m_sampLib, 3, -1), folder("Add", 2), 0), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(m_dialog.m_shown, 1);
    // Replace was left alone, so the new files stand beside the old ones.
    EXPECT_EQ(inBank(3), (std::vector<std::string>{"Add0", "Add1", "Old0", "Old1"}));

    // Files handed one by one never reach the feature.
    CLocalFileCollection loose = Files("Loose", 1, "Loose");
    EXPECT_EQ(m_pm->DownloadFiles(SFileLocation(m_sampLib, 2, -1), loose, 0), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(m_dialog.m_shown, 1);

    // Replace, and No to the question: nothing happens.
    m_dialog.m_replace = 1;
    m_prompt.m_answers = {wxNO};
    // A copy of the whole partition, with places and content, so the check after the declined
    // question notices any change and not just a missing name.
    const auto before = Samples().files;
    EXPECT_EQ(m_pm->DownloadFiles(SFileLocation(m_sampLib, 3, -1), folder("Rep", 2), 0), 0);
    ASSERT_TRUE(SettleUntilIdle());
    // One box in total also shows that the earlier download, which only added files, asked
    // nothing.
    ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
    EXPECT_EQ(m_prompt.Texts()[0], "This will replace all samples in the destination bank.\n\nDo you wish to continue?");
    EXPECT_EQ(m_prompt.m_boxes[0].m_title, "Bank Download");
    EXPECT_EQ(Samples().files, before);

    // Yes: the bank holds exactly the folder's files.
    m_prompt.m_answers = {wxYES};
    EXPECT_EQ(m_pm->DownloadFiles(SFileLocation(m_sampLib, 3, -1), folder("Rep", 2), 0), 0);
    ASSERT_TRUE(SettleUntilIdle());
    // Both the old files and those added earlier in this test are gone.
    EXPECT_EQ(inBank(3), (std::vector<std::string>{"Rep0", "Rep1"}));

    // A file with a broken checksum in the folder leaves the bank untouched.
    CLocalFileCollection broken = folder("Bad", 2);
    std::vector<uint8_t> bytes = VaskTest::ReadBytes(m_dir.Path() / "Bad" / "Bad1.vsmp");
    // An exclusive or with a value other than zero is sure to change the byte, while the file
    // keeps its length.
    bytes[bytes.size() / 2] ^= 0x5a;
    VaskTest::WriteBytes(m_dir.Path() / "Bad" / "Bad1.vsmp", bytes);
    m_prompt.m_answers = {wxYES};
    const auto kept = Samples().files;
    m_pm->DownloadFiles(SFileLocation(m_sampLib, 3, -1), broken, 0);
    ASSERT_TRUE(SettleUntilIdle());
    // With replace on, the bad file has to be noticed before the bank is emptied, or the contents
    // of the earlier download would be lost.
    EXPECT_EQ(inBank(3), (std::vector<std::string>{"Rep0", "Rep1"}));

    // A whole-bank download the file manager refuses at once is reported, and nothing is sent.
    FeatureTest::CRefusingCommand refusing(*m_pm);
    refusing.m_refuse = {"DownloadBank"};
    // Takes the place of the feature the factory made. The new one sends its commands through the
    // refusing wrapper, while the call below still enters through the real manager.
    Features().SetFeature(kFeatureBank, std::make_unique<Kivo::FileManager::Feature::CBank>(&refusing, &Features()));
    m_prompt.m_answers = {wxYES};
    // Empties the log so that the messages searched for below come from this download.
    m_frame.Take();
    EXPECT_EQ(m_pm->DownloadFiles(SFileLocation(m_sampLib, 3, -1), folder("Refused", 2), 0), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(inBank(3), (std::vector<std::string>{"Rep0", "Rep1"}));
    const auto log = m_frame.Take();
    const std::string status = "status 0 Bank download failed: " + m_pm->GetResultText(6).utf8_string();
    // The search looks for an entry equal to the whole text, with the result's wording taken from
    // the manager itself.
    EXPECT_NE(std::find(log.begin(), log.end(), status), log.end()) << ::testing::PrintToString(log);
    EXPECT_NE(std::find(log.begin(), log.end(), "error Bank Download Failed: refused here"), log.end());
}

TEST_F(BankRun, WithoutBitSixtyFourFoldersGoStraightIn)
{
    SetBanks({6, 6});
    Connect(0);
    CLocalFileCollection files = Files("Direct", 2, "Direct");
    files.SetFromFolder();
    EXPECT_EQ(m_pm->DownloadFiles(SFileLocation(m_sampLib, 1, -1), files, 0), 0);
    ASSERT_TRUE(SettleUntilIdle());
    // The files are marked as coming from a folder, as in the test above; with the mask at 0 there
    // is no bank feature to open the dialog.
    EXPECT_EQ(m_dialog.m_shown, 0);
    EXPECT_EQ(Samples().files.size(), 2u);
}


// Older programs offered to the plan of a Tovin 4's program partition, converted by the real
// program converter for the connected model; what it makes joins the sources.
class BankConversionRun : public PMTest::CRealFileManagerFixture {
protected:
    static SimInstrument::SIdentity Tovin4()
    {
        SimInstrument::SIdentity id;
        id.modelId = 46;
        id.modelStore = true;
        return id;
    }

    BankConversionRun() : CRealFileManagerFixture(Tovin4())
    {
        // Watched partitions are read, with their usage.
        m_frame.onContentChanged = [this] {
            // Runs when the content changes, since the partitions are not there yet while the
            // fixture is constructed.
            for (int32_t p = 0; p < m_pm->GetPartitionCount(); ++p)
                m_pm->AddCallback(p, &m_listener);
        };
        const auto& partitions = m_sim.GetFileTransfer()->GetStorage().Partitions();
        for (size_t p = 0; p < partitions.size(); ++p) {
            if (partitions[p].name == "Program")
                m_programs = int32_t(p);
            if (partitions[p].name == "Samp Lib")
                m_samples = int32_t(p);
        }
    }
    // The body of a destructor runs before the members are destroyed, so the exit work happens
    // while the converter and the services are still there.
    ~BankConversionRun() override { Kivo::FileSystem::CExitHook::Get().OnExit(); }

    // The default mask makes no bank feature, which suits a test that builds its plans directly;
    // the folder test passes the bit.
    void Connect(uint32_t mask = 0)
    {
        ASSERT_GE(m_programs, 0);
        ASSERT_GE(m_samples, 0);
        Make(14, mask);
        m_sim.Plug();
        Rescan();
        ASSERT_TRUE(SettleUntilIdle());
    }

    // A program file of the format, written as `vask-tool program new` writes it.
    std::filesystem::path Program(const std::string& name, const Programs::ProgramFormatDescriptor& format)
    {
        const std::filesystem::path path = m_dir.Path() / "offered" / name;
        std::filesystem::create_directories(path.parent_path());
        Programs::CArchive archive(format);
        const Programs::SProgramVersion version = archive.GetVersion();
        archive.SetVersion(version);
        // The version is set in the archive and, in encoded form, in its header. Both have to be
        // in place before the file is written.
        archive.GetHeader().m_binVersion = version.Encode();
        // An ASSERT cannot be used here, because it returns without a value and this function
        // returns a path.
        EXPECT_TRUE(archive.WriteFile(path.string()));
        return path;
    }

    int32_t m_programs = -1;
    int32_t m_samples = -1;
    VaskTest::CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_scriptGuard{m_prompt};
    Kivo::FileManager::Feature::CFeatureFactory m_features;
    Kivo::TScopedService<Kivo::ProtocolManager::IFeatureFactory> m_featuresGuard{m_features};
    CScriptedBankDialog m_dialog;
    Kivo::TScopedService<Kivo::FileManager::Feature::IFeatureDialogs> m_dialogGuard{m_dialog};
    PMTest::CRecorder m_listener;
    Programs::programConverter::CProgramConverter m_converter;
    // Works on m_converter and is therefore declared after it; the guard that registers it follows
    // in turn.
    Programs::programConverter::CDownloadConversion m_conversion{m_converter};
    // The folder test hands no converter to anyone, so the plan made inside the bank feature
    // relies on this registration.
    Kivo::TScopedService<Kivo::FileManager::Feature::IProgramConversion> m_conversionGuard{m_conversion};
    Programs::programConverter::CSourceExtensionsAdapter m_sourceExtensions{m_converter};
    Kivo::TScopedService<Kivo::FileManager::Util::ISourceExtensions> m_sourceExtensionsGuard{m_sourceExtensions};
};

TEST_F(BankConversionRun, OlderProgramsAreConvertedAndJoinTheSources)
{
    Connect();
    // The conversion aims at the connected model, so the test first makes sure that this is the
    // one with the id from Tovin4.
    ASSERT_EQ(Programs::programConverter::CDownloadConversion::CurrentModelId(), 46);
    const std::filesystem::path older = Program("Older.vt3f", Programs::tovin3::kProgramFormat);
    const std::filesystem::path current = Program("Current.vt4p", Programs::tovin4::kProgramFormat);
    const std::filesystem::path merko = Program("Merko.vm5p", Programs::merko5::kProgramFormat);
    const std::filesystem::path cut = m_dir.Path() / "offered" / "Cut.vt3f";
    {
        const std::vector<uint8_t> whole = VaskTest::ReadBytes(older);
        // The first half of a real program keeps its beginning, so the file still looks like an
        // older program but cannot be read to its end.
        VaskTest::WriteBytes(cut, std::vector<uint8_t>(whole.begin(), whole.begin() + long(whole.size() / 2)));
    }
    const std::filesystem::path sample = m_dir.Path() / "offered" / "Tone.vsmp4";
    WriteSample(sample, 40.0);

    struct SCase {
        const char* what;
        bool toSamples;  // offered to the sample partition instead of the program one
        std::vector<std::filesystem::path> offered;
        // The sources by name, the converted ones after the others.
        std::vector<std::string> sources;
        std::vector<std::string> titles;  // the boxes shown, in order
        std::string summary;
        const char* lastText = nullptr;  // the last box's text, when it matters
    };
    // A converted program moves behind the untouched ones, which is why Current comes before Older
    // although it was offered second. A program that fails to convert is left out and the others
    // stay. The one without a rule never reaches the converter's summary and is refused as a
    // download.
    const SCase cases[] = {
        {"one older program", false, {older}, {"Older.vt4p"}, {"Program Converter"}, "1 program"},
        {"older among current programs", false, {older, current}, {"Current.vt4p", "Older.vt4p"},
         {"Program Converter"}, "2 programs"},
        // The converted program, not the offered one, meets the samples in the type check.
        {"older program with a sample", true, {sample, older}, {}, {"Program Converter", "Download Error"},
         "Please browse for samples to download.",
         "The files you are trying to download are of different file types:\n Vask Tovin 4 Sample, Vask Tovin 4 "
         "Program.\n\nPlease make sure you download one file type at a time, and try again."},
        {"a cut program", false, {current, cut}, {"Current.vt4p"}, {"Conversion Error"}, "1 program",
         "The program is corrupted"},
        {"a program of a model without a rule", false, {merko}, {}, {"Download Error"},
         "Please browse for programs to download."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The prompt is shared by the cases, so its record is cleared for each. Assigning the
        // presses also drops one that the case before did not need.
        m_prompt.m_boxes.clear();
        m_prompt.m_labelledBoxes.clear();
        // The converter's summary is answered with its "Ok".
        m_prompt.m_presses = {"Ok"};
        // A fresh converter for each case, so that nothing from an earlier conversion can affect
        // the next.
        Programs::programConverter::CProgramConverter converter;
        Programs::programConverter::CDownloadConversion conversion(converter);
        CLocalFileCollection files;
        for (const auto& path : c.offered)
            files.Add(wxString(path.string()));
        const int32_t partition = c.toSamples ? m_samples : m_programs;
        CBankDownloadPlan plan(c.toSamples ? "sample" : "program", m_pm.get(), uint32_t(partition), 0, false,
                               &conversion);
        plan.SetSources(files);

        std::vector<std::string> titles;
        for (const auto& box : m_prompt.m_boxes)
            titles.push_back(box.m_title.utf8_string());
        EXPECT_EQ(titles, c.titles) << ::testing::PrintToString(m_prompt.Texts());
        if (c.lastText && !m_prompt.m_boxes.empty()) {
            EXPECT_EQ(m_prompt.Texts().back(), c.lastText);
        }
        std::vector<std::string> names;
        for (uint32_t i = 0; i < plan.GetSources().Size(); ++i) {
            const wxString path = plan.GetSources().At(i)->GetFullPath();
            names.push_back(wxFileName(path).GetFullName().utf8_string());
            // Checked while the plan is alive, because the converted file must still be there when
            // the download would read it.
            EXPECT_TRUE(std::filesystem::exists(path.utf8_string())) << path;
            // A converted program is a Tovin 4 program, not a renamed copy.
            Programs::CArchive archive;
            EXPECT_EQ(archive.ReadFile(path.utf8_string()), 0) << path;
            // The tag is taken with an explicit length of four, so it does not need to end in a
            // zero.
            EXPECT_EQ(std::string(archive.GetHeader().m_binTag, 4), "vt4p") << path;
        }
        EXPECT_EQ(names, c.sources);
        EXPECT_EQ(plan.GetSourceSummary().utf8_string(), c.summary);
        // The partition holds none of the offered programs, so what is accepted as a source is
        // also what would be sent.
        EXPECT_EQ(plan.GetFilesToDownload().Size(), c.sources.size());
        EXPECT_EQ(plan.IsDownloadEnabled(), !c.sources.empty()) << plan.GetWarningText();
        // What was offered is only read.
        for (const auto& path : c.offered)
            EXPECT_TRUE(std::filesystem::exists(path));
    }
}


// A folder with an older program dropped on the program partition with bit 64: the bank
// feature's plan converts it, and the instrument receives the converted program.
TEST_F(BankConversionRun, AConvertedProgramReachesTheInstrument)
{
    Connect(kFeatureBank);
    // The returned paths are not needed: both files land in the folder "offered", which is then
    // added as a whole.
    Program("Older.vt3f", Programs::tovin3::kProgramFormat);
    Program("Current.vt4p", Programs::tovin4::kProgramFormat);
    CLocalFileCollection folder;
    folder.AddFolder(wxString((m_dir.Path() / "offered").string()), 1);
    ASSERT_EQ(folder.Size(), 2u);
    // Needed for the bank feature to take the download, which it does only for files that come
    // from a folder.
    folder.SetFromFolder();
    m_prompt.m_presses = {"Ok"};
    EXPECT_EQ(m_pm->DownloadFiles(SFileLocation(m_programs, 0, -1), folder, 0), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(m_dialog.m_shown, 1);
    // The summary was taken when the dialog opened, so it shows that the older program had already
    // been converted and counted by then.
    EXPECT_EQ(m_dialog.m_summary.utf8_string(), "2 programs") << m_dialog.m_warning.utf8_string();

    std::map<std::string, uint32_t> received;
    for (const auto& entry : m_sim.GetFileTransfer()->GetStorage().Get(m_programs)->files)
        received[entry.second.name] = entry.second.type;
    const uint32_t tovin4 = 0x76743470u;  // "vt4p"
    // The type tells the two outcomes apart: had the older program been sent as it was offered, it
    // would not carry the Tovin 4 type.
    EXPECT_EQ(received, (std::map<std::string, uint32_t>{{"Current", tovin4}, {"Older", tovin4}}))
        << ::testing::PrintToString(m_frame.log);
}

}  // namespace BankTest
