// The sound-list export made by the protocol manager with feature mask 2|16|32, over the
// real file manager and the simulated instrument: the lists, their cells, the questions
// and the failures.
#include "tests/kivo/protocolmanager/filemanager/RealFileManagerFixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <wx/mstream.h>

#include "kivo/app/Clock.h"
#include "kivo/filemanager/FileOps.h"
#include "kivo/filemanager/feature/backup/Backup.h"
#include "kivo/filemanager/feature/backup/Export.h"
#include "kivo/filemanager/feature/backup/ProgramConvert.h"
#include "kivo/filesystem/OutputFile.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "tests/kivo/filemanager/feature/backup/RefusingCommand.h"
#include "tests/support/FileCallbackRecorder.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestSupport.h"

namespace ExportTest {

namespace fs = std::filesystem;
using Kivo::FileManager::Feature::CExport;
using Kivo::FileManager::Feature::Export::CExportCSV;
using Kivo::ProtocolManager::kFeatureBackup;
using Kivo::ProtocolManager::kFeatureExport;
using Kivo::ProtocolManager::kFeatureProgramConvert;
using Tumo::Protocol::FileTransfer::SDepSpec;

constexpr uint32_t kAllFeatures = kFeatureBackup | kFeatureExport | kFeatureProgramConvert;
// These indexes address the simulator's storage, the dependency specs and the CSV tables alike, so
// they must follow the partition order of the simulated instrument. The matching lists carry the
// names "Program", "Piano" and "Samp Lib".
constexpr int32_t kProgram = 0;
constexpr int32_t kPiano = 1;
constexpr int32_t kSampLib = 2;

// Reads in binary so that byte comparisons hold. A file that cannot be opened gives an empty
// string, just as an empty file does, so tests that search the text first assert that it is not
// empty.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Builds a dependency that points at a file by its name. The other form used here,
// SDepSpec(partition, bank, location), points at a slot instead, and the two give different "Not
// found" cells when nothing is there.
SDepSpec Named(int32_t partition, const std::string& name)
{
    SDepSpec spec;
    spec.m_state = 0;
    spec.m_mode = 0;
    spec.m_partition = partition;
    spec.SetName(name.data(), uint32_t(name.size()));
    return spec;
}

// A test fills the simulator with Put, calls Connect so that the manager reads that content,
// starts an export with RunExport, and then judges the result from the files on disk and from the
// lines in m_frame.log. The services the export reaches, the feature factory and the user prompt,
// are replaced for the life of the fixture.
class ExportRun : public PMTest::CRealFileManagerFixture {
protected:
    ExportRun()
    {
        m_sim.GetFileTransfer()->SetContentVersion(0);
        // The views follow every partition as soon as the list is in.
        m_frame.onContentChanged = [this] {
            for (int32_t p = 0; p < m_pm->GetPartitionCount(); ++p)
                m_pm->AddCallback(p, &m_listener);
        };
    }

    // The storage pointer is dereferenced unchecked, so p must be a partition the simulator has.
    // The reference lets a test change the partition itself, such as its unit and overhead.
    SimInstrument::SSimPartition& Part(int32_t p) { return *m_sim.GetFileTransfer()->GetStorage().Get(p); }
    Kivo::ProtocolManager::CFeatureHandler& Features() { return m_pm->GetFeatureHandler(); }
    // Null when the feature does not exist or is not a CExport. Ask again after a disconnect or a
    // SetFeature instead of keeping the pointer, because both replace or delete the object.
    CExport* Feature() { return dynamic_cast<CExport*>(Features().GetFeature(kFeatureExport)); }

    // Writes straight into the simulator's storage, keyed by bank and location, so a second Put to
    // the same slot replaces the first. The content is size bytes of one value, since the lists
    // show a file's size but not its data. A status of 2 is what makes a program show "Invalid
    // checksum".
    void Put(int32_t partition, int32_t bank, int32_t location, const std::string& name, int32_t version,
             size_t size, int32_t status = 0, Tumo::Protocol::FileTransfer::TDepList deps = {})
    {
        SimInstrument::SSimFile file;
        file.name = name;
        file.type = partition == kProgram ? 0x76707267u : 0x76736d70u;
        file.version = version;
        file.status = status;
        file.bytes.assign(size, 0x11);
        file.deps = std::move(deps);
        Part(partition).files[{bank, location}] = file;
    }

    // The closing Take empties the frame's log, so what Lines finds later comes from the test's
    // own actions and not from connecting. The function returns void because the ASSERT macros
    // leave it with a plain return.
    void Connect(uint32_t mask = kAllFeatures)
    {
        Make(14, mask);
        m_sim.Plug();
        Rescan();
        ASSERT_TRUE(SettleUntilIdle());
        m_frame.Take();
    }

    // Runs an export into the folder through the scripted chooser and waits for its end.
    void RunExport(const fs::path& folder)
    {
        // The folder has to be queued before ExportStart, which asks the chooser at once.
        // ExportStart returns 0 while the work is still ahead; settling carries it to the end. The
        // state is idle again after success, failure and cancellation alike, so callers tell these
        // apart by the status and error lines.
        m_prompt.m_folders.push_back(wxString(folder.string()));
        ASSERT_EQ(Features().ExportStart(), 0);
        ASSERT_TRUE(SettleUntilIdle());
        ASSERT_EQ(Feature()->GetState(), CExport::kIdle);
    }

    // Returns the rest of each logged line that starts with the prefix, in log order. Nothing is
    // consumed: lines pile up until m_frame.Take(), so back() on the "status 0 " lines is the
    // latest message and a stale error stays visible until then.
    std::vector<std::string> Lines(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& line : m_frame.log)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line.substr(prefix.size()));
        return out;
    }

    static std::string Today() { return Kivo::GetClock().LocalTime().Format("%Y-%m-%d").utf8_string(); }
    static std::string Model() { return Kivo::Product::GetCurrentProduct()->GetName().utf8_string(); }
    // Gives "<model> <partition> <date>.html" in the folder. The partition name is used as it
    // stands, so a name with separators must be passed in its cleaned form, for example "a_.._b"
    // for "a/../b".
    fs::path ListOf(const fs::path& folder, const std::string& partition) const
    {
        return folder / (Model() + " " + partition + " " + Today() + ".html");
    }

    // Each service object is declared before its guard. Members are destroyed in reverse order, so
    // the guard goes first and the service is still alive while the guard's destructor runs. Keep
    // that order when adding another pair.
    Kivo::FileManager::Feature::CFeatureFactory m_features;
    Kivo::TScopedService<Kivo::ProtocolManager::IFeatureFactory> m_featuresGuard{m_features};
    VaskTest::CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_scriptGuard{m_prompt};
    PMTest::CRecorder m_listener;
};

TEST_F(ExportRun, FeaturesFollowTheConnection)
{
    Connect();
    for (const uint32_t bit : {kFeatureBackup, kFeatureExport, kFeatureProgramConvert})
        EXPECT_NE(Features().GetFeature(bit), nullptr) << bit;
    // The manager learns of the unplugged instrument through the Rescan that follows; after that,
    // GetFeature must give null for each bit that had a feature before.
    m_sim.Unplug();
    Rescan();
    SettleUntilIdle();
    for (const uint32_t bit : {kFeatureBackup, kFeatureExport, kFeatureProgramConvert})
        EXPECT_EQ(Features().GetFeature(bit), nullptr) << bit;
}

// The export as the features' factory makes it, recording what the handler calls.
class CProbedExport : public CExport {
public:
    // The log is held by reference and belongs to the factory, because the last entry is written
    // by the destructor and has to be readable once the export itself is gone.
    CProbedExport(Kivo::FileManager::ICommandEx* command, Kivo::FileManager::Feature::IFeature* handler, std::vector<std::string>& log)
        : CExport(command, handler), m_log(log)
    {
    }
    ~CProbedExport() override { m_log.push_back("deleted"); }
    void OnCancel() override
    {
        // Logged before the base class runs, so the entry shows the state the export was in when
        // the cancel arrived, not the one the cancel leaves behind.
        m_log.push_back("cancel in state " + std::to_string(GetState()));
        CExport::OnCancel();
    }

private:
    std::vector<std::string>& m_log;
};

class CProbingFactory : public Kivo::FileManager::Feature::CFeatureFactory {
public:
    std::unique_ptr<Kivo::FileManager::Feature::CFeatureBase> Create(
        uint32_t bit, const Kivo::ProtocolManager::SFeatureArgs& args) override
    {
        // Only the export is swapped for the probe; the other bits go to the real factory, so the
        // handler still works with a full set of features.
        if (bit == kFeatureExport)
            return std::make_unique<CProbedExport>(args.m_command, args.m_handler, log);
        return CFeatureFactory::Create(bit, args);
    }
    std::vector<std::string> log;
};

// A disconnect while the export synchronises cancels it, then deletes every feature; a
// disconnect with no feature running cancels nothing.
TEST_F(ExportRun, ADisconnectCancelsTheActiveFeature)
{
    // Installed over the fixture's own factory and before Connect, since the features are created
    // while connecting. Both passes of the loop end disconnected, so the probes are deleted, and
    // have written their last entry, before this local factory and its log go away.
    CProbingFactory probing;
    Kivo::TScopedService<Kivo::ProtocolManager::IFeatureFactory> probingGuard{probing};
    Put(kSampLib, 0, 0, "Bell", 57, 100);
    Connect();
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "running" : "idle");
        if (!running) {  // connected again
            m_sim.Plug();
            Rescan();
            ASSERT_TRUE(SettleUntilIdle());
        }
        // Clearing here drops the entries of the earlier pass, so each expectation covers one
        // disconnect only.
        probing.log.clear();
        ASSERT_NE(dynamic_cast<CProbedExport*>(Feature()), nullptr);
        if (running) {
            m_prompt.m_folders.push_back(wxString(m_dir.Path().string()));
            // There is no settling after the start, unlike in RunExport: the export must still be
            // synchronising, which is state 1 in the expected log, when the instrument is
            // unplugged.
            ASSERT_EQ(Features().ExportStart(), 0);
            ASSERT_EQ(Features().GetActiveFeature(), Feature());
        }
        m_sim.Unplug();
        Rescan();
        SettleUntilIdle();
        const std::vector<std::string> expected =
            running ? std::vector<std::string>{"cancel in state 1", "deleted"} : std::vector<std::string>{"deleted"};
        EXPECT_EQ(probing.log, expected);
        for (const uint32_t bit : {kFeatureBackup, kFeatureExport, kFeatureProgramConvert})
            EXPECT_EQ(Features().GetFeature(bit), nullptr) << bit;
        EXPECT_FALSE(fs::exists(ListOf(m_dir.Path(), "Samp Lib")));
    }
}

TEST_F(ExportRun, ListsCarryThePartitionsFiles)
{
    // The sample list should count the programs that name each file: Bell is named by One and Two,
    // giving "Used by 2 programs", Tone by Two alone, giving "Used by 1 program", and "a<b & c" by
    // none, giving "Unused". That last name also carries the characters HTML has to escape.
    Put(kSampLib, 0, 0, "a<b & c", -1, 0);
    Put(kSampLib, 0, 1, "Bell", 57, 8192);
    Put(kSampLib, 0, 2, "Tone", 300, 100);
    // The second dependency points at an empty slot. Bank 2 and location 4 count from zero, while
    // the cell counts from one, hence "(3:5 is empty)". Bell is found, so the warning speaks of 1
    // missing file.
    Put(kProgram, 0, 0, "One", 1, 10, 0, {Named(kSampLib, "Bell"), SDepSpec(kPiano, 2, 4)});
    Put(kProgram, 0, 1, "Two", 1, 10, 0, {Named(kSampLib, "Bell"), Named(kSampLib, "Tone")});
    Put(kProgram, 0, 2, "Bad", 1, 10, 2);
    Put(kProgram, 0, 3, "Lost", 1, 10, 0, {Named(kSampLib, "Nowhere")});
    Connect();
    ASSERT_NE(Feature(), nullptr);

    RunExport(m_dir.Path());
    ASSERT_EQ(m_prompt.m_folderRequests.size(), 1u);
    EXPECT_EQ(m_prompt.m_folderRequests[0].m_message,
              "Please select the folder where the exported sound lists will be placed.");
    EXPECT_EQ(m_prompt.m_folderRequests[0].m_windowName, "wxDirCtrl");
    EXPECT_EQ(m_prompt.m_folderRequests[0].m_folder, m_pm->GetUploadFolder());
    const std::vector<std::string> statuses = Lines("status 0 ");
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), "Sound lists exported successfully");
    EXPECT_TRUE(Lines("error ").empty()) << Lines("error ")[0];

    const std::string samples = ReadAll(ListOf(m_dir.Path(), "Samp Lib"));
    ASSERT_FALSE(samples.empty()) << "no sample list";
    for (const char* cell : {"<td>a&lt;b &amp; c</td>", "<td>57</td>", "<td>3.00</td>", "<td>0.0 MB</td>",
                             "<td>Used by 2 programs</td>", "<td>Used by 1 program</td>", "<td>Unused</td>"})
        EXPECT_NE(samples.find(cell), std::string::npos) << cell << "\n" << samples;
    const std::string programs = ReadAll(ListOf(m_dir.Path(), "Program"));
    ASSERT_FALSE(programs.empty()) << "no program list";
    for (const char* cell : {"<td>Not found: (3:5 is empty)</td>", "<td>Not found: Nowhere</td>", "<td>Invalid checksum</td>",
                             "<td>WARNING: program is missing 1 pianos/samples</td>",
                             "<td>Bell</td>\n      <td>Tone</td>\n      <td></td>"})
        EXPECT_NE(programs.find(cell), std::string::npos) << cell << "\n" << programs;
    // The same table through the CSV writer.
    wxMemoryOutputStream csv;
    {
        // The inner scope destroys the writer and the table before the stream's length is read, so
        // anything they still write on destruction is part of the text.
        CExportCSV::CFormatStreamCSV writer(csv);
        CExportCSV table(kSampLib, Feature()->GetCommand(), Kivo::Product::GetCurrentProduct()->GetPartitionAt(kSampLib));
        EXPECT_EQ(table.Write(writer), 0);
    }
    std::string text(csv.GetLength(), '\0');
    csv.CopyTo(text.data(), text.size());
    EXPECT_EQ(text.rfind("\"Partition\";\"Bank\";\"Location\";\"Name\";", 0), 0u) << text;
    // The CSV writer quotes its cells and leaves the markup characters alone: the name that is
    // "a&lt;b &amp; c" in the HTML list appears here unchanged.
    EXPECT_NE(text.find(";\"a<b & c\";"), std::string::npos) << text;
    EXPECT_NE(text.find(";\"Used by 2 programs\""), std::string::npos) << text;

    // A partition without files: the header row only.
    const std::string pianos = ReadAll(ListOf(m_dir.Path(), "Piano"));
    EXPECT_NE(pianos.find("<th>Partition</th>"), std::string::npos) << pianos;
    EXPECT_EQ(pianos.find("<td>"), std::string::npos) << pianos;
}

// A command interface that hands out one partition under another name.
class CRenamingCommand : public FeatureTest::CRefusingCommand {
public:
    CRenamingCommand(Kivo::FileManager::ICommandEx& to, int32_t partition, const wxString& name)
        : CRefusingCommand(to), m_partition(partition), m_name(name)
    {
    }
    // Each call for the renamed partition copies the real one as it stands at that moment, so
    // later changes to the real partition do not reach copies already handed out. The copies live
    // behind unique_ptr: when the vector grows it moves the pointers, not the partitions, and
    // earlier references hold until this object is destroyed.
    const Kivo::FileManager::CPartition& GetPartitionConst(int32_t p) override
    {
        const Kivo::FileManager::CPartition& real = CRefusingCommand::GetPartitionConst(p);
        if (p != m_partition)
            return real;
        // Every copy handed out stays valid: callers keep the reference for a while.
        auto& copy = m_copies.emplace_back(std::make_unique<Kivo::FileManager::CPartition>(real));
        Kivo::FileManager::SPartitionInfo info = real.GetDescriptor();
        info.m_name = m_name;
        copy->SetDescriptor(info);
        return *copy;
    }

private:
    int32_t m_partition;
    wxString m_name;
    std::vector<std::unique_ptr<Kivo::FileManager::CPartition>> m_copies;
};

// Whole tables against files written by hand from the list rules (see data/export).
TEST_F(ExportRun, ListsMatchTheirGoldens)
{
    // Unit and overhead enter the size cells, so the goldens only hold for fixed values. Changing
    // either, or the file sizes below, means working out the size cells in the golden files again.
    Part(kSampLib).unit = 4096;
    Part(kSampLib).overhead = 64;
    Put(kSampLib, 0, 0, "a<b & c", -1, 0);
    Put(kSampLib, 0, 1, "Bell", 57, 1000000);
    Put(kSampLib, 0, 2, "Tone", 300, 3000000);
    Put(kSampLib, 0, 3, "Lonely", 100, 4096);
    Put(kProgram, 0, 0, "One", 1, 10, 0, {Named(kSampLib, "Bell"), SDepSpec(kPiano, 2, 4)});
    Put(kProgram, 0, 1, "Two", 1, 10, 0, {Named(kSampLib, "Bell"), Named(kSampLib, "Tone")});
    Put(kProgram, 0, 2, "Bad", 1, 10, 2);
    Put(kProgram, 0, 3, "Lost", 1, 10, 0, {Named(kSampLib, "Nowhere")});
    Connect();
    RunExport(m_dir.Path());
    EXPECT_EQ(Lines("status 0 ").back(), "Sound lists exported successfully");
    const struct {
        const char* partition;
        const char* golden;
    } lists[] = {{"Samp Lib", "export/samples.html"}, {"Program", "export/programs.html"},
                 {"Piano", "export/pianos.html"}};
    for (const auto& list : lists) {
        SCOPED_TRACE(list.partition);
        const std::string page = ReadAll(ListOf(m_dir.Path(), list.partition));
        EXPECT_EQ(page.rfind("<!DOCTYPE html> \n", 0), 0u);
        // Only the part from the table on is compared with the golden; of the text before it, just
        // the doctype line is checked. The find must succeed first, because substr throws when
        // given npos.
        const size_t table = page.find("    <table>\n");
        ASSERT_NE(table, std::string::npos) << page;
        EXPECT_EQ(VaskTest::CompareGolden(list.golden, page.substr(table)), "") << page.substr(table);
    }
}

// A partition name from the instrument that holds separators and ".." names a list inside
// the chosen folder.
TEST_F(ExportRun, APartitionNameThatClimbsStaysInTheFolder)
{
    Put(kSampLib, 0, 0, "Bell", 57, 100);
    Connect();
    // The model knows its partitions by the names read at connection, so the odd name comes
    // from a command interface that renames the sample partition as it hands it out.
    CRenamingCommand renaming(*Feature()->GetCommand(), kSampLib, "a/../b");
    Features().SetFeature(kFeatureExport, std::make_unique<CExport>(&renaming, &Features()));
    const fs::path folder = m_dir.Path() / "lists";
    // Unclean, the path would pass through this folder to "<folder>/b <date>.html".
    fs::create_directories(folder / (Model() + " a"));
    // Walks the whole temporary directory and not just the chosen folder, so a list that landed
    // beside or above it would show up too. The result is sorted because directory iteration has
    // no defined order.
    const auto listing = [this] {
        std::vector<fs::path> out;
        for (const auto& entry : fs::recursive_directory_iterator(m_dir.Path()))
            out.push_back(entry.path());
        std::sort(out.begin(), out.end());
        return out;
    };
    // Taken before the export. Adding the three lists the run should produce and comparing for
    // equality shows that nothing else was created anywhere in the tree.
    std::vector<fs::path> expected = listing();
    RunExport(folder);
    EXPECT_EQ(Lines("status 0 ").back(), "Sound lists exported successfully");
    EXPECT_TRUE(Lines("error ").empty());
    const fs::path list = ListOf(folder, "a_.._b");
    ASSERT_TRUE(fs::is_regular_file(list)) << list;
    // The cleaning applies to the file name only; the cell keeps the partition's name as the
    // instrument gave it.
    EXPECT_NE(ReadAll(list).find("<td>a/../b</td>"), std::string::npos);
    for (const char* other : {"Program", "Piano"})
        expected.push_back(ListOf(folder, other));
    expected.push_back(list);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listing(), expected);
}

TEST_F(ExportRun, ExistingListsAskBeforeOverwriting)
{
    Put(kSampLib, 0, 0, "Bell", 57, 100);
    Connect();
    RunExport(m_dir.Path());
    const fs::path samples = ListOf(m_dir.Path(), "Samp Lib");
    const fs::path programs = ListOf(m_dir.Path(), "Program");
    // The first run wrote real lists. Overwriting two of them with a short marker makes it plain
    // later whether the export touched them.
    std::ofstream(samples, std::ios::binary) << "earlier";
    std::ofstream(programs, std::ios::binary) << "earlier";

    // No skips silently; Cancel stops at once.
    m_prompt.m_answers = {wxNO, wxCANCEL};
    m_frame.Take();
    RunExport(m_dir.Path());
    ASSERT_EQ(m_prompt.m_boxes.size(), 2u);
    EXPECT_EQ(m_prompt.m_boxes[0].m_title, "Export Sound Lists");
    EXPECT_EQ(m_prompt.m_boxes[0].m_text,
              "File " + programs.string() + " does already exist. Do you wish to overwrite it?");
    EXPECT_EQ(ReadAll(programs), "earlier");
    EXPECT_EQ(ReadAll(samples), "earlier");
    EXPECT_EQ(Lines("status 0 ").back(), "Sound list export cancelled.");
    EXPECT_TRUE(Lines("error ").empty());

    // Yes replaces; a cancelled chooser does nothing, even with a folder chosen before.
    m_prompt.m_answers = {wxYES, wxYES, wxYES};
    RunExport(m_dir.Path());
    EXPECT_NE(ReadAll(samples).find("<td>Bell</td>"), std::string::npos);
    m_frame.Take();
    // An empty optional plays the user closing the chooser. ExportStart still returns 0 and logs
    // nothing, so a cancelled choice counts neither as an error nor as a cancelled export.
    m_prompt.m_folders.push_back(std::nullopt);
    EXPECT_EQ(Features().ExportStart(), 0);
    EXPECT_TRUE(m_frame.Take().empty());
}

TEST_F(ExportRun, FailuresAreListedTogetherAndKeepEarlierLists)
{
    Put(kSampLib, 0, 0, "Bell", 57, 100);
    Connect();
    const fs::path samples = ListOf(m_dir.Path(), "Samp Lib");
    const fs::path programs = ListOf(m_dir.Path(), "Program");
    // A directory standing at the list's path cannot be opened as an output file. Both lists fail
    // this way in one run, which shows that the export goes on after a failure and gathers the
    // paths into a single message.
    fs::create_directories(samples);
    fs::create_directories(programs);
    RunExport(m_dir.Path());
    const std::vector<std::string> errors = Lines("error ");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Sound List Export Failed: Unable to export sound lists:\n\n" + programs.string() +
                             ": Unable to open stream\n" + samples.string() +
                             ": Unable to open stream\n\nMake sure you close any application that might use these "
                             "files, and try again.");
    EXPECT_EQ(Lines("status 0 ").back(), "Sound list export failed.");

    // A full disk at a write or at the close leaves the earlier list byte for byte, no
    // temporary file, and names the system's reason; the other lists are written.
    const fs::path folder = m_dir.Path() / "lists";
    fs::create_directories(folder);
    fs::remove(samples);
    fs::remove(programs);
    m_frame.Take();
    RunExport(folder);
    ASSERT_TRUE(Lines("error ").empty());
    // The lists are collected from a successful run instead of being named, so the loop below
    // covers whatever the instrument's partitions produce. At least two are needed to tell the one
    // that fails from the others.
    std::vector<fs::path> lists;
    for (const auto& entry : fs::directory_iterator(folder))
        lists.push_back(entry.path());
    ASSERT_GE(lists.size(), 2u);
    using Kivo::FileSystem::EWriteFault;
    for (const EWriteFault fault : {EWriteFault::kWrite, EWriteFault::kClose}) {
        SCOPED_TRACE(fault == EWriteFault::kWrite ? "write" : "close");
        // Each marker includes the list's own file name, so a list left holding another list's
        // content would not pass for an untouched one.
        for (const fs::path& list : lists)
            std::ofstream(list, std::ios::binary) << "earlier\x01" << list.filename().string();
        m_prompt.m_answers.assign(lists.size(), wxYES);
        m_frame.Take();
        // The fault is set through a free function and is not tied to the run, so the call with 0
        // follows directly, ahead of the assertions that could leave the test early.
        Kivo::FileSystem::FailWriteAt(fault, 1);
        RunExport(folder);
        Kivo::FileSystem::FailWriteAt(fault, 0);
        const std::vector<std::string> errors = Lines("error ");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(": Unable to write to stream (No space left on device)\n"), std::string::npos)
            << errors[0];
        int kept = 0;
        for (const fs::path& list : lists) {
            const bool failed = errors[0].find(list.string() + ": Unable to write") != std::string::npos;
            kept += failed ? 1 : 0;
            // Checks both directions: a list named in the error must still hold its marker, and a
            // list not named there must have been replaced.
            EXPECT_EQ(ReadAll(list) == "earlier\x01" + list.filename().string(), failed) << list;
        }
        EXPECT_EQ(kept, 1);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), long(lists.size()))
            << "no temporary file is left";
    }
}

// A synchronisation that does not complete writes no list.
TEST_F(ExportRun, AnUnfinishedSynchronisationWritesNothing)
{
    Put(kSampLib, 0, 0, "Bell", 57, 100);
    Connect();
    const fs::path samples = ListOf(m_dir.Path(), "Samp Lib");

    // Cancelled from the progress panel.
    m_prompt.m_folders.push_back(wxString(m_dir.Path().string()));
    // RunExport is not used here because the cancel has to be switched on between the start and
    // the settling. It is switched off again afterwards so that the later cases are not cancelled
    // as well.
    ASSERT_EQ(Features().ExportStart(), 0);
    m_frame.cancelProgress = true;
    ASSERT_TRUE(SettleUntilIdle());
    m_frame.cancelProgress = false;
    EXPECT_EQ(Feature()->GetState(), CExport::kIdle);
    EXPECT_FALSE(fs::exists(samples));
    EXPECT_EQ(Lines("status 0 ").back(), "Sound list export cancelled.");

    // Failed on the instrument.
    m_frame.Take();
    m_sim.Arm({SimInstrument::EFault::kWrongStatus, int32_t(Tumo::Protocol::FileTransfer::kProtocolId), -1, 100, 0});
    // RunExport's own check for the idle state passes here too, since a failed synchronisation
    // also ends idle. The failure shows in the missing file and in the status line, of which only
    // the fixed beginning is compared.
    RunExport(m_dir.Path());
    EXPECT_FALSE(fs::exists(samples));
    ASSERT_FALSE(Lines("status 0 ").empty());
    EXPECT_EQ(Lines("status 0 ").back().rfind("Unable to sync: ", 0), 0u) << Lines("status 0 ").back();
    m_sim.ClearFaults();

    // Refused before it began: the feature stays idle and can start again.
    FeatureTest::CRefusingCommand refusing(*Feature()->GetCommand());
    refusing.m_refuse = {"RefreshPartitionStates"};
    Features().SetFeature(kFeatureExport, std::make_unique<CExport>(&refusing, &Features()));
    m_frame.Take();
    m_prompt.m_folders.push_back(wxString(m_dir.Path().string()));
    // A refused refresh is not reported through the return value, which is still 0. It shows as
    // the state kRefreshRefused, a status line with the text for the refusal code, and no active
    // feature.
    ASSERT_EQ(Features().ExportStart(), 0);
    EXPECT_EQ(Feature()->GetState(), CExport::kRefreshRefused);
    EXPECT_FALSE(Features().IsAnyActive());
    EXPECT_EQ(Lines("status 0 ").back(), "Unable to sync: " + m_pm->GetResultText(refusing.m_code).utf8_string());
    // The same export object is used again, now with nothing refused, so the list written below
    // shows that kRefreshRefused does not block a new start.
    refusing.m_refuse.clear();
    RunExport(m_dir.Path());
    EXPECT_TRUE(fs::exists(samples));
}

// A command interface that shows no partitions at all.
class CNoPartitions : public FeatureTest::CRefusingCommand {
public:
    using CRefusingCommand::CRefusingCommand;
    int32_t GetPartitionCount() override { return 0; }
};

// The cells and the end the simulated instrument cannot bring about by itself: a program
// whose dependency list was not read, and an instrument without partitions.
TEST_F(ExportRun, UnreadDependenciesAndNoPartitions)
{
    Put(kSampLib, 0, 0, "Bell", 57, 100);
    Put(kProgram, 0, 0, "One", 1, 10, 0, {Named(kSampLib, "Bell")});
    Put(kProgram, 0, 1, "Two", 1, 10, 0, {Named(kSampLib, "Bell")});
    Connect();
    ASSERT_NE(Feature(), nullptr);

    // "One" as its list stands when the read of its dependencies failed: its own cell warns,
    // and it no longer counts as a user of the sample.
    Kivo::FileManager::CPartition::CFile* one = nullptr;
    ASSERT_EQ(m_pm->GetPartition(kProgram).GetFileAtLocation({kProgram, 0, 0}, one), 0);
    ASSERT_NE(one, nullptr);
    // The pointer leads to the manager's own file entry, so the change is made in place and the
    // tables built below see it.
    one->SetValidity(Kivo::Protocol::FileTransfer::kDepsRead + 1);
    // Writes a partition's table straight to memory. No export, and so no synchronisation, comes
    // between the changed validity and the cells that depend on it.
    const auto table = [this](int32_t partition) {
        wxMemoryOutputStream csv;
        {
            CExportCSV::CFormatStreamCSV writer(csv);
            CExportCSV rows(uint32_t(partition), Feature()->GetCommand(),
                            Kivo::Product::GetCurrentProduct()->GetPartitionAt(uint32_t(partition)));
            EXPECT_EQ(rows.Write(writer), 0);
        }
        std::string text(csv.GetLength(), '\0');
        csv.CopyTo(text.data(), text.size());
        return text;
    };
    const std::string programs = table(kProgram);
    EXPECT_NE(programs.find("\"One\";"), std::string::npos) << programs;
    EXPECT_NE(programs.find(";\"WARNING: Sound dependencies not initialized!\""), std::string::npos) << programs;
    // The search starts at Two's row, which comes after One's, so One's warning is not found a
    // second time and a hit would belong to Two.
    EXPECT_EQ(programs.find("not initialized", programs.find("\"Two\";")), std::string::npos) << programs;
    const std::string samples = table(kSampLib);
    // In storage both One and Two name Bell; with One's dependencies left out, the count drops
    // from 2 to 1.
    EXPECT_NE(samples.find(";\"Used by 1 program\""), std::string::npos) << samples;

    // No partitions: nothing to write, and the export ends as a success with no file.
    CNoPartitions none(*Feature()->GetCommand());
    Features().SetFeature(kFeatureExport, std::make_unique<CExport>(&none, &Features()));
    const fs::path folder = m_dir.Path() / "none";
    fs::create_directories(folder);
    m_frame.Take();
    RunExport(folder);
    EXPECT_EQ(Lines("status 0 ").back(), "Sound lists exported successfully");
    EXPECT_TRUE(Lines("error ").empty());
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST(ExportCells, VersionsSizesAndNameParts)
{
    // Names from the instrument never climb out of the chosen folder.
    struct SName {
        const char* name;
        const char* part;
    };
    // Slashes, backslashes and control characters, including 0x7f, each become one underscore,
    // while spaces and dots stay. In "a_.._b" the dots no longer form a path step, because no
    // separator is left around them.
    for (const SName& c : {SName{"a/../b", "a_.._b"}, SName{"x\\y\tz/", "x_y_z_"}, SName{"Samp Lib", "Samp Lib"},
                           SName{"bell\x7f", "bell_"}})
        EXPECT_EQ(Kivo::FileManager::Feature::Export::SafeNamePart(c.name), c.part) << c.name;
    struct SVersion {
        uint32_t version;
        const char* text;
    };
    // Below 100 the number is shown as it is. From 100 on, the last two digits follow a point: 300
    // gives "3.00" and 1234 gives "12.34". The value with all bits set, which is -1 as a signed
    // number, gives an empty cell.
    for (const SVersion& c : {SVersion{0xffffffffu, ""}, SVersion{57, "57"}, SVersion{300, "3.00"},
                              SVersion{99, "99"}, SVersion{100, "1.00"}, SVersion{1234, "12.34"}})
        EXPECT_EQ(CExportCSV::FormatVersion(c.version), c.text) << c.version;
    struct SSize {
        int64_t size;
        uint32_t unit;
        uint32_t overhead;
        const char* text;
    };
    // A negative size gives an empty cell, and a unit of 0 means no rounding: 3145728 plus an
    // overhead of 1048576 is 4.0 MB. Otherwise the size is rounded up to whole units, so 1 byte
    // takes 1.0 MB. In the last case the overhead of 64 pushes the file past 2048 units of
    // 1048576, giving 2049.0 MB, and the sum no longer fits in 32 signed bits.
    for (const SSize& c : {SSize{-1, 4096, 64, ""}, SSize{0, 4096, 0, "0.0 MB"}, SSize{1, 1048576, 0, "1.0 MB"},
                           SSize{1048576, 0, 0, "1.0 MB"}, SSize{3145728, 0, 1048576, "4.0 MB"},
                           SSize{2147483647, 1048576, 64, "2049.0 MB"}})
        EXPECT_EQ(CExportCSV::FormatSize(c.size, c.unit, c.overhead), c.text) << c.size << " " << c.unit;
}

}  // namespace ExportTest
