// Relink and substitute made by the protocol manager with feature bit 8, over the real file
// manager and a simulated model whose programs use samples by name and by location: what
// reaches the instrument, the questions, and the refusals that must leave it untouched.
#include "tests/kivo/protocolmanager/filemanager/RealFileManagerFixture.h"

#include <algorithm>
#include <deque>
#include <fstream>

#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/feature/FeatureDialogs.h"
#include "kivo/filemanager/feature/backup/Backup.h"
#include "kivo/filemanager/feature/backup/Replace.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "kivo/filestream/MetaData.h"
#include "kivo/protocolmanager/Notifyer.h"
#include "kivo/protocolmanager/library/LibraryManagerAdapter.h"
#include "kivo/soundlibrary/LibraryTypes.h"
#include "kivo/soundlibrary/PostedTasks.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "tests/kivo/codec/CodecTestUtil.h"
#include "tests/kivo/filemanager/feature/backup/RefusingCommand.h"
#include "tests/support/FileCallbackRecorder.h"
#include "tests/support/Gate.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ScriptedPrompt.h"

namespace ReplaceTest {

using Kivo::FileManager::CLocalFile;
using Kivo::FileManager::Feature::CReplace;
using Kivo::FileManager::Feature::SReplaceRequest;
using Kivo::FileManager::Feature::SReplaceResult;
using Kivo::Protocol::FileTransfer::SFileLocation;
using Kivo::ProtocolManager::kFeatureReplace;
using Tumo::Protocol::FileTransfer::SDepSpec;
using Tumo::Protocol::FileTransfer::TDepList;

// The type codes pack four ASCII characters into one integer with the first character in the top
// byte, so 0x76 is the 'v' that both share.
constexpr uint32_t kProgramType = 0x76743270u;  // "vt2p"
constexpr uint32_t kSampleType = 0x76736d70u;   // "vsmp"

// The identity ReplaceRun connects with unless a derived fixture passes another. The relink tests
// depend on this choice: with model id 33 a relink of all users offers no other sound partitions,
// while model id 35 in SharedSoundsRun does.
SimInstrument::SIdentity Tovin2()
{
    SimInstrument::SIdentity id;
    id.modelId = 33;
    id.modelStore = true;
    return id;
}

// A one-tone sample file's bytes as the instrument keeps them; period makes the content.
std::vector<uint8_t> SampleBytes(const std::filesystem::path& path, double period, size_t frames = 4000)
{
    // The sound depends only on period and frames, so two calls with the same pair encode the same
    // tone. The question tests build on that: a local Pad made with period 37 counts as identical
    // to the instrument's Pad, and one made with 71 as differing.
    CodecTest::SStrokeInput tone;
    tone.samples = CodecTest::Sine(frames, 1, 16, period, 0.4);
    const std::vector<uint8_t> payload = CodecTest::EncodeStrokes(CodecTest::kF1, {tone}).bytes;
    Kivo::FileStream::CMetaData meta(0, 0, "", -1, int32_t(payload.size()), Kivo::FileStream::CTag("vsmp"), 0, 8, 0);
    {
        // The inner scope ends the stream before the file is read back below. The file stays on
        // disk as a side effect: PutSample uses the returned bytes, while LocalSample drops them
        // and uses the file.
        Kivo::FileStream::DUZOFileOutputStream out(wxString(path.string()), &meta, 1);
        out.Write(payload.data(), payload.size());
        out.Close();
    }
    return VaskTest::ReadBytes(path);
}

// A dependency that finds its sample by name inside one partition. State 0 is what a resolved
// entry carries after a relink; an entry whose sample is absent comes back with state 1. The other
// form in these tests, SDepSpec(partition, bank, location), points at a place and has an empty
// name.
SDepSpec ByName(int32_t partition, const std::string& name)
{
    SDepSpec spec;
    spec.m_state = 0;
    spec.m_mode = 0;
    spec.m_partition = partition;
    spec.SetName(name.data(), uint32_t(name.size()));
    return spec;
}

// An empty entry in a dependency list: state 3, no partition and no name. Relinks have to carry it
// through unchanged, because the position of an entry in the list is what a dependency index
// refers to.
SDepSpec NoDependency()
{
    SDepSpec spec;
    spec.m_state = 3;
    spec.m_mode = 0;
    spec.m_partition = -1;
    return spec;
}

// The replacement dialogs answered from a script; the requests are kept.
class CScriptedDialogs : public Kivo::FileManager::Feature::IFeatureDialogs {
public:
    int ShowBackupContents(const wxString&, const wxString&) override { return wxID_CANCEL; }
    // The request is stored before the script is consulted, so a test can check what was asked
    // even when the dialog is cancelled. Each queued result answers one call, and an empty queue
    // means Cancel with result left untouched.
    int ShowReplace(const SReplaceRequest& request, SReplaceResult& result) override
    {
        m_requests.push_back(request);
        if (m_results.empty())
            return wxID_CANCEL;
        result = m_results.front();
        m_results.pop_front();
        return wxID_OK;
    }
    // Works like ShowReplace, with the row to pick as the scripted answer. A test that relinks one
    // dependency of a program through the dialogs therefore queues a row here and a result for
    // ShowReplace; without a row the run ends at this first dialog.
    int ShowDepSelect(Kivo::FileManager::ICommandEx*, const SFileLocation& location, int32_t& index) override
    {
        m_depSelects.push_back(location);
        if (m_rows.empty())
            return wxID_CANCEL;
        index = m_rows.front();
        m_rows.pop_front();
        return wxID_OK;
    }

    std::deque<SReplaceResult> m_results;
    std::deque<int32_t> m_rows;
    std::vector<SReplaceRequest> m_requests;
    std::vector<SFileLocation> m_depSelects;
};

class ReplaceRun : public PMTest::CRealFileManagerFixture {
protected:
    // Looks up the two partitions by name in the simulator's storage, since their indices depend
    // on the model. An index that is not found stays -1, which Connect() turns into a test failure
    // before anything uses it.
    explicit ReplaceRun(const SimInstrument::SIdentity& identity = Tovin2()) : CRealFileManagerFixture(identity)
    {
        m_sim.GetFileTransfer()->SetContentVersion(0);
        // The lambda reads m_pm when it fires, not here. It listens on every partition, so these
        // tests run with all partitions watched; UnwatchedRun replaces it to cover the case where
        // the sample partition has no listener.
        m_frame.onContentChanged = [this] {
            for (int32_t p = 0; p < m_pm->GetPartitionCount(); ++p)
                m_pm->AddCallback(p, &m_listener);
        };
        const auto& partitions = m_sim.GetFileTransfer()->GetStorage().Partitions();
        for (size_t p = 0; p < partitions.size(); ++p) {
            if (partitions[p].name == "Program")
                m_program = int32_t(p);
            if (partitions[p].name == "Samp Lib")
                m_sampLib = int32_t(p);
        }
    }

    // Programs() and Samples() reach straight into the simulated instrument, past the protocol
    // manager. Tests use them to fill the instrument before Connect(), whose rescan then finds the
    // files, and afterwards to see what really arrived there.
    SimInstrument::SSimPartition& Programs() { return *m_sim.GetFileTransfer()->GetStorage().Get(m_program); }
    SimInstrument::SSimPartition& Samples() { return *m_sim.GetFileTransfer()->GetStorage().Get(m_sampLib); }
    Kivo::ProtocolManager::CFeatureHandler& Features() { return m_pm->GetFeatureHandler(); }
    // Gives null both when bit 8 was not in the mask and when the slot holds another type, so
    // tests may dereference it only after a Connect() with kFeatureReplace.
    CReplace* Feature() { return dynamic_cast<CReplace*>(Features().GetFeature(kFeatureReplace)); }

    // Stores the sample in bank 0 under the given location and replaces whatever was there. The
    // scratch file gets an "instrument-" prefix, so that it cannot be mixed up with a local file
    // of the same sample name.
    void PutSample(int location, const std::string& name, double period, int32_t time = 0)
    {
        SimInstrument::SSimFile file;
        file.name = name;
        file.type = kSampleType;
        file.version = 8;
        file.time = time;
        file.bytes = SampleBytes(m_dir.Path() / ("instrument-" + name + ".vsmp"), period);
        Samples().files[{0, location}] = file;
    }

    // The name follows from the location, so location 2 holds "P2". The content is 64 filler
    // bytes, as these tests look only at the name and the dependency list.
    void PutProgram(int location, const TDepList& deps)
    {
        SimInstrument::SSimFile file;
        file.name = "P" + std::to_string(location);
        file.type = kProgramType;
        file.version = 6;
        file.bytes.assign(64, 0x22);
        file.deps = deps;
        Programs().flags[11] = true;  // the programs carry dependency lists
        Programs().files[{0, location}] = file;
    }

    // Pad (used by P0 by name; by P1 by name next to an empty slot and a slot by location)
    // and Keys (used by nobody).
    void PutUsedPad()
    {
        // Different periods give Pad and Keys different content. In P1 the entry to be relinked
        // sits at index 1, between two that must survive, so a relink that always wrote index 0 or
        // rebuilt the whole list would show up in the checks.
        PutSample(0, "Pad", 37.0);
        PutSample(1, "Keys", 41.0);
        PutProgram(0, {ByName(m_sampLib, "Pad")});
        PutProgram(1, {NoDependency(), ByName(m_sampLib, "Pad"), SDepSpec(m_sampLib, 0, 1)});
    }

    // Builds the manager with the given feature mask, plugs the simulator in and waits for the
    // scan to finish. Files must be in the simulator before this call. It returns void because the
    // ASSERT macros need that.
    void Connect(uint32_t mask = kFeatureReplace)
    {
        ASSERT_GE(m_program, 0);
        ASSERT_GE(m_sampLib, 0);
        Make(14, mask);
        m_sim.Plug();
        Rescan();
        ASSERT_TRUE(SettleUntilIdle());
        if (mask & kFeatureReplace) {
            ASSERT_NE(Feature(), nullptr);
        }
        // Drops the messages logged while connecting, so that Said() and Lines() see only what the
        // test itself causes.
        m_frame.Take();
    }

    // Collects the log lines that begin with prefix and returns what follows it. With "error
    // Substitute Failed: " as prefix, the line "error Substitute Failed: x" yields "x"; a line
    // with the prefix further along does not count.
    std::vector<std::string> Lines(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& line : m_frame.log)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line.substr(prefix.size()));
        return out;
    }
    // Compares whole lines, unlike Lines(), so the text must include its leading "status 0 ".
    bool Said(const std::string& line) { return std::count(m_frame.log.begin(), m_frame.log.end(), line) > 0; }

    SFileLocation Sample(int location) { return {m_sampLib, 0, location}; }
    SFileLocation Program(int location) { return {m_program, 0, location}; }

    // Sorting makes the result independent of where a substitute puts the new sample. Duplicates
    // are kept, so two samples with the same name would both appear and fail a comparison.
    std::vector<std::string> SampleNames()
    {
        std::vector<std::string> names;
        for (const auto& entry : Samples().files)
            names.push_back(entry.second.name);
        std::sort(names.begin(), names.end());
        return names;
    }
    // Returns a reference into the simulator's storage, not a copy. Take it after
    // SettleUntilIdle(), because a running relink changes the list behind it.
    const TDepList& DepsOf(int program) { return Programs().files.at({0, program}).deps; }
    // Both lookups use at(), so a missing program or a list that came back too short throws and
    // fails the test instead of reading past the end.
    std::string NameAt(int program, size_t entry)
    {
        return Kivo::FileManager::Util::GetDependencyName(DepsOf(program).at(entry)).utf8_string();
    }

    // The file's base name becomes the sample's name on the instrument: substituting
    // "local/Strings.vsmp" leaves a sample called "Strings". Raising frames makes the file larger,
    // which the test for lack of space uses.
    Kivo::FileManager::CLocalFileRef LocalSample(const std::string& name, double period, size_t frames = 4000)
    {
        const std::filesystem::path path = m_dir.Path() / "local" / (name + ".vsmp");
        std::filesystem::create_directories(path.parent_path());
        SampleBytes(path, period, frames);
        return CLocalFile::Create(wxString(path.string()));
    }

    // Each case substitutes its own Bass with a local "Pad" while the instrument has a Pad;
    // every case but the last leaves the samples as they were.
    template <typename TCase>
    void RunQuestions(const std::vector<TCase>& cases, const char* question)
    {
        // Locations 0 and 1 are taken by Pad and Keys, so case i works at location 2 + i. Its
        // sample "Bass" + i and the program that uses it are private to the case, which lets all
        // cases share one connection.
        PutUsedPad();
        for (size_t i = 0; i < cases.size(); ++i) {
            PutSample(int(2 + i), "Bass" + std::to_string(i), 43.0 + double(i));
            PutProgram(int(2 + i), {ByName(m_sampLib, "Bass" + std::to_string(i))});
        }
        Connect();
        for (size_t i = 0; i < cases.size(); ++i) {
            const TCase& c = cases[i];
            SCOPED_TRACE(c.what);
            // Boxes and answers are reset for each case, so the check for exactly one box below
            // counts only the question this case raised.
            m_prompt.m_boxes.clear();
            m_prompt.m_answers = {c.answer};
            // A copy, not a reference, since the substitute may change the storage that it is
            // compared with afterwards.
            const auto samples = Samples().files;
            // The return value 0 says only that the request was accepted. It is the same for
            // Cancel, No and Yes, so the outcome has to be read from the box and from the
            // instrument.
            EXPECT_EQ(Features().SubstituteWith(Sample(int(2 + i)), LocalSample("Pad", c.period)), 0);
            ASSERT_TRUE(SettleUntilIdle());
            ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
            EXPECT_EQ(m_prompt.m_boxes[0].m_title, "Substitute");
            EXPECT_EQ(m_prompt.Texts()[0], question);
            EXPECT_EQ(NameAt(int(2 + i), 0), c.relinked ? "Pad" : "Bass" + std::to_string(i));
            // The comparison is skipped in one situation only: the last case, answered Yes, with a
            // Pad that differs from the instrument's. That one really replaces Pad. A Yes with
            // period 37 merely relinks, so the samples must still match there.
            if (i + 1 < cases.size() || c.answer != wxYES || c.period == 37.0) {
                EXPECT_EQ(Samples().files, samples);
            }
        }
    }

    // Puts a new CReplace in the feature slot whose commands go through a wrapper that can refuse
    // chosen calls. The current feature supplies the wrapped command, so Connect() has to come
    // first. The new feature holds a plain pointer to the wrapper, which m_refusing keeps alive.
    FeatureTest::CRefusingCommand& Refusing()
    {
        m_refusing = std::make_unique<FeatureTest::CRefusingCommand>(*Feature()->GetCommand());
        Features().SetFeature(kFeatureReplace, std::make_unique<CReplace>(m_refusing.get(), &Features()));
        return *m_refusing;
    }

    int32_t m_program = -1;
    int32_t m_sampLib = -1;
    Kivo::FileManager::Feature::CFeatureFactory m_features;
    // Each guard is declared after the object it refers to. Members are destroyed in reverse
    // order, so the guard goes first and the service is never left pointing at a destroyed object.
    // Keep the pairs in this order.
    Kivo::TScopedService<Kivo::ProtocolManager::IFeatureFactory> m_featuresGuard{m_features};
    VaskTest::CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_scriptGuard{m_prompt};
    CScriptedDialogs m_dialogs;
    Kivo::TScopedService<Kivo::FileManager::Feature::IFeatureDialogs> m_dialogsGuard{m_dialogs};
    PMTest::CRecorder m_listener;
    std::unique_ptr<FeatureTest::CRefusingCommand> m_refusing;
};

// The full path of a substitute: the old sample is deleted, the new one downloaded, and each
// program that named the old one is pointed at the new one. Entries that did not name it must stay
// as they were.
TEST_F(ReplaceRun, SubstituteDeletesDownloadsAndRelinksEveryUser)
{
    PutUsedPad();
    Connect();
    EXPECT_EQ(Features().SubstituteWith(Sample(0), LocalSample("Strings", 53.0)), 0);
    // The call returns while the work is still under way; the rest happens in SettleUntilIdle().
    // That leaves room for the second request, which is turned down with 2 because the state is
    // not kIdle.
    EXPECT_EQ(Feature()->GetState(), CReplace::kDeleting);
    // A second request while the first runs is refused without touching it.
    EXPECT_EQ(Features().SubstituteWith(Sample(1), LocalSample("Other", 59.0)), 2);
    ASSERT_TRUE(SettleUntilIdle());

    EXPECT_EQ(Feature()->GetState(), CReplace::kIdle);
    EXPECT_EQ(SampleNames(), (std::vector<std::string>{"Keys", "Strings"}));
    EXPECT_EQ(NameAt(0, 0), "Strings");
    EXPECT_EQ(NameAt(1, 1), "Strings");
    EXPECT_EQ(DepsOf(1).at(0).m_state, 3);
    EXPECT_EQ(DepsOf(1).at(2), SDepSpec(m_sampLib, 0, 1));
    EXPECT_TRUE(Said("status 0 Unable to Substitute: Instrument seems busy."));
    EXPECT_TRUE(Said("status 0 Substitute completed successfully."));
    EXPECT_EQ(Feature()->GetReportedFiles().size(), 1u);
    EXPECT_TRUE(m_prompt.m_boxes.empty());
}

// Walks through the three ways the dialog path can go: a source that is not a sound, a cancelled
// dialog and a chosen file. All three return 0, so what tells them apart is the recorded requests
// and the samples on the instrument.
TEST_F(ReplaceRun, SubstituteFromTheDialogOnlyForSoundPartitions)
{
    PutUsedPad();
    Connect();
    // A program is no sound: nothing is asked.
    EXPECT_EQ(Features().SubstituteFile(Program(0)), 0);
    EXPECT_TRUE(m_dialogs.m_requests.empty());

    // Cancel in the dialog: nothing happens.
    EXPECT_EQ(Features().SubstituteFile(Sample(0)), 0);
    ASSERT_EQ(m_dialogs.m_requests.size(), 1u);
    EXPECT_EQ(m_dialogs.m_requests[0].m_mode, SReplaceRequest::kSubstitute);
    EXPECT_EQ(m_dialogs.m_requests[0].m_sourceText, "Pad");
    EXPECT_EQ(Feature()->GetState(), CReplace::kIdle);

    // A substitute result carries a local file plus a location that names only the partition. A
    // relink result, as in the tests further down, instead sets m_onInstrument and a full
    // location.
    SReplaceResult chosen;
    chosen.m_location = SFileLocation(m_sampLib);
    chosen.m_file = LocalSample("Choir", 61.0);
    m_dialogs.m_results.push_back(chosen);
    EXPECT_EQ(Features().SubstituteFile(Sample(0)), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(SampleNames(), (std::vector<std::string>{"Choir", "Keys"}));
    EXPECT_EQ(NameAt(0, 0), "Choir");
}

// Each case substitutes its own Bass with a local "Pad" while the instrument has a Pad; the
// answers in order, with whether Bass's user ends up naming Pad.
struct SQuestionCase {
    // Label shown by SCOPED_TRACE, so that a failure names its case.
    const char* what;
    double period;  // 37 is the instrument's own Pad
    int answer;
    bool relinked;
};

TEST_F(ReplaceRun, ADifferingSameNamedSampleAsksToReplace)
{
    // Same-named samples are told apart by their checksums.
    Samples().flags[8] = false;
    Samples().flags[9] = true;
    const char* differing =
        "The sample \"Pad\" does already exist in instrument. The sample you are downloading is newer than the one in "
        "the instrument.\n\nDo you wish to replace this sample?";
    // The one that replaces Pad comes last.
    const std::vector<SQuestionCase> cases = {
        {"Cancel", 71.0, wxCANCEL, false},
        {"No relinks to the instrument's Pad", 71.0, wxNO, true},
        {"Yes replaces", 71.0, wxYES, true},
    };
    // The cases take locations 2, 3 and 4. Cancel leaves Bass0 and its program alone, No points P3
    // at the existing Pad and keeps Bass1, and Yes replaces both Pad and Bass2. Yes has to be
    // last, since it removes the Pad the other questions are about.
    RunQuestions(cases, differing);
    // Yes: the old Pad and the Bass are gone; the local Pad sits at the Bass's place and is
    // named by the users of both.
    EXPECT_EQ(Samples().files.count({0, 0}), 0u);
    // Location 4 is 2 + 2, the place of Bass2 in the third case. The new Pad goes where the
    // substituted sample was, not where the old Pad was.
    ASSERT_EQ(Samples().files.count({0, 4}), 1u);
    EXPECT_EQ(Samples().files.at({0, 4}).name, "Pad");
    EXPECT_EQ(SampleNames(), (std::vector<std::string>{"Bass0", "Bass1", "Keys", "Pad"}));
    // P0 named the old Pad and P4 named Bass2, so together they show that the users of both
    // removed samples end up at the new one.
    EXPECT_EQ(NameAt(0, 0), "Pad");
    EXPECT_EQ(NameAt(4, 0), "Pad");
}

TEST_F(ReplaceRun, AnIdenticalSampleOnTheInstrumentAsksToRelinkInstead)
{
    const char* identical =
        "The substitute sample \"Pad\" does already exist in instrument and will not be downloaded. It is currently "
        "used by 2 program/synth programs.\n\nIf you proceed a Relink operation to this sample will be performed "
        "instead of a Substitute (nothing will be deleted).\n\nDo you wish to continue?";
    const std::vector<SQuestionCase> cases = {
        {"No", 37.0, wxNO, false},
        {"Yes relinks", 37.0, wxYES, true},
    };
    // The count of 2 in the text stands for P0 and P1. It holds for both cases only in this order:
    // No changes nothing, while Yes makes P3 a third user of Pad.
    RunQuestions(cases, identical);
}

// Covers a relink started from a sample, which moves all of its users to another sample already on
// the instrument. Both samples stay in place, unlike with a substitute.
TEST_F(ReplaceRun, RelinkOfAllUsersPointsThemAtAnotherSample)
{
    PutUsedPad();
    Connect();
    SReplaceResult keys;
    keys.m_onInstrument = true;
    keys.m_location = Sample(1);
    m_dialogs.m_results.push_back(keys);
    EXPECT_EQ(Features().RelinkOrSubstitute(Sample(0)), 0);
    ASSERT_TRUE(SettleUntilIdle());
    ASSERT_EQ(m_dialogs.m_requests.size(), 1u);
    EXPECT_EQ(m_dialogs.m_requests[0].m_mode, SReplaceRequest::kRelinkAll);
    // Only "Vask Sarvel 4" offers other sound partitions.
    EXPECT_TRUE(m_dialogs.m_requests[0].m_partitions.empty());
    EXPECT_EQ(SampleNames(), (std::vector<std::string>{"Keys", "Pad"}));
    EXPECT_EQ(NameAt(0, 0), "Keys");
    EXPECT_EQ(NameAt(1, 1), "Keys");
    // The entry by location is not a use of Pad by name, so it has to come through exactly as it
    // was put in.
    EXPECT_EQ(DepsOf(1).at(2), SDepSpec(m_sampLib, 0, 1));
    EXPECT_TRUE(Said("status 0 Relink completed successfully."));

    // Keys now has both users; Pad has none left.
    m_dialogs.m_results.push_back(keys);
    // Clears the first run's success message, so that the status checked next can only come from
    // the second run.
    m_frame.Take();
    EXPECT_EQ(Features().RelinkOrSubstitute(Sample(0)), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_TRUE(Said("status 0 Relink: Nothing to be done."));
    // A relink with nothing to change must not leave an update open on the manager, or later work
    // would find it still updating.
    EXPECT_FALSE(m_pm->IsUpdating());
    EXPECT_EQ(Feature()->GetState(), CReplace::kIdle);
}

// A model whose programs draw on more than one sound partition: a relink of all users offers
// every partition the programs' first dependency may name.
class SharedSoundsRun : public ReplaceRun {
protected:
    // Static because its result is an argument to the base class constructor, which runs before
    // this object exists.
    static SimInstrument::SIdentity Sarvel4()
    {
        SimInstrument::SIdentity id;
        id.modelId = 35;
        id.modelStore = true;
        return id;
    }
    SharedSoundsRun() : ReplaceRun(Sarvel4()) {}
};

TEST_F(SharedSoundsRun, RelinkOfAllUsersOffersTheSharedSoundPartitions)
{
    int32_t piano = -1;
    const auto& partitions = m_sim.GetFileTransfer()->GetStorage().Partitions();
    for (size_t p = 0; p < partitions.size(); ++p)
        if (partitions[p].name == "Piano")
            piano = int32_t(p);
    ASSERT_GE(piano, 0);
    PutSample(0, "Pad", 37.0);
    Connect();
    // No result is queued, so the dialog cancels. That is enough here, since the offered
    // partitions are in the request that was recorded first.
    EXPECT_EQ(Features().RelinkOrSubstitute(Sample(0)), 0);
    ASSERT_TRUE(SettleUntilIdle());
    ASSERT_EQ(m_dialogs.m_requests.size(), 1u);
    const SReplaceRequest& request = m_dialogs.m_requests[0];
    EXPECT_EQ(request.m_mode, SReplaceRequest::kRelinkAll);
    // Both lists are sorted because neither the order of the offer nor the partition order of the
    // model matters. Comparing for equality also rules out any further partition being offered.
    std::vector<int32_t> offered(request.m_partitions.begin(), request.m_partitions.end());
    std::sort(offered.begin(), offered.end());
    std::vector<int32_t> expected = {piano, m_sampLib};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offered, expected);
    // A substitute stays within the sample's own partition.
    m_dialogs.m_requests.clear();
    EXPECT_EQ(Features().SubstituteFile(Sample(0)), 0);
    ASSERT_TRUE(SettleUntilIdle());
    ASSERT_EQ(m_dialogs.m_requests.size(), 1u);
    EXPECT_TRUE(m_dialogs.m_requests[0].m_partitions.empty());
}

// Here the source is a program, so two dialogs follow each other: one picks the dependency, the
// other its replacement. P2 has a list of four different kinds of entry, to show that only the
// picked one is given a new target.
TEST_F(ReplaceRun, RelinkOfOneDependencyKeepsTheOtherEntries)
{
    PutUsedPad();
    // P2 names a sample that is not there, and the Pad slot to relink.
    PutProgram(2, {ByName(m_sampLib, "Gone"), ByName(m_sampLib, "Pad"), NoDependency(), SDepSpec(m_sampLib, 0, 0)});
    Connect();
    SReplaceResult keys;
    keys.m_onInstrument = true;
    keys.m_location = Sample(1);
    m_dialogs.m_results.push_back(keys);
    // Row 1 is the "Pad" entry of P2, which is why the request shown afterwards has "Pad" as its
    // source text.
    m_dialogs.m_rows.push_back(1);
    EXPECT_EQ(Features().RelinkOrSubstitute(Program(2)), 0);
    ASSERT_TRUE(SettleUntilIdle());
    ASSERT_EQ(m_dialogs.m_depSelects.size(), 1u);
    ASSERT_EQ(m_dialogs.m_requests.size(), 1u);
    EXPECT_EQ(m_dialogs.m_requests[0].m_mode, SReplaceRequest::kRelinkDependency);
    EXPECT_EQ(m_dialogs.m_requests[0].m_sourceText, "Pad");
    const TDepList& deps = DepsOf(2);
    ASSERT_EQ(deps.size(), 4u);
    EXPECT_EQ(NameAt(2, 1), "Keys");
    EXPECT_EQ(deps[1].m_state, 0);
    // The entry went in with state 0 and comes back with 1, although it was not the one picked.
    // Only its state may differ, and code that compares whole lists after a relink has to allow
    // for that.
    EXPECT_EQ(deps[0].m_state, 1);  // "Gone" is not there
    EXPECT_EQ(deps[2].m_state, 3);
    EXPECT_EQ(deps[2].GetNameLength(), 0u);
    EXPECT_EQ(deps[3], SDepSpec(m_sampLib, 0, 0));
    EXPECT_TRUE(Said("status 0 Relink completed successfully."));

    // By location: the slot takes the target's place.
    m_dialogs.m_results.push_back(keys);
    // Relink() is given the dependency index directly, so no row is queued. An entry by location
    // takes the bank and location of the target, here 0 and 1, and must not gain a name on the
    // way.
    EXPECT_EQ(Features().Relink({Program(2)}, 3), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(DepsOf(2).at(3).m_bank, 0);
    EXPECT_EQ(DepsOf(2).at(3).m_location, 1);
    EXPECT_EQ(DepsOf(2).at(3).GetNameLength(), 0u);
}

// The checks cover the whole list of users before anything is written. A fault in a later user
// must therefore leave the earlier ones untouched as well.
TEST_F(ReplaceRun, RelinkRefusals)
{
    PutUsedPad();
    PutProgram(2, {ByName(m_sampLib, "Pad"), ByName(m_sampLib, "Pad"), ByName(m_sampLib, "Pad")});
    Connect();
    struct SCase {
        const char* what;
        std::vector<SFileLocation> users;
        int32_t index;
        const char* status;
    };
    // P2 has three entries, so 3 is the first index past its end. Index 2 is valid for P2 but not
    // for P0, which has a single entry. The last case likewise pairs a program that exists with
    // one that does not.
    const std::vector<SCase> cases = {
        {"no users", {}, 0, "Unable to relink: Incorrect dep index."},
        {"beyond the list", {Program(2)}, 3, "Unable to relink: Incorrect dep index."},
        {"a later user's shorter list", {Program(2), Program(0)}, 2, "Unable to relink: Incorrect dep index."},
        {"negative", {Program(2)}, -1, "Unable to relink: Incorrect dep index."},
        {"no file", {Program(9)}, 0, "Unable to relink: Cannot find source file."},
        {"a later user missing", {Program(2), Program(9)}, 0, "Unable to relink: Cannot find source file."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_frame.Take();
        const auto before = Programs().files;
        // A refusal also returns 0. It shows only in the status line, in the dialog that never
        // opens and in the unchanged programs.
        EXPECT_EQ(Features().Relink(c.users, c.index), 0);
        ASSERT_TRUE(SettleUntilIdle());
        EXPECT_TRUE(Said(std::string("status 0 ") + c.status));
        EXPECT_TRUE(m_dialogs.m_requests.empty());
        EXPECT_EQ(Programs().files, before);
    }
}

TEST_F(ReplaceRun, BadReplacementsAreRefusedBeforeAnythingIsDeleted)
{
    PutUsedPad();
    // One unit free besides what Pad gives back.
    Samples().capacity = Samples().GetUsed() + 1;
    Connect();
    const std::filesystem::path local = m_dir.Path() / "bad";
    std::filesystem::create_directories(local);
    // A flipped byte in the middle breaks the checksum.
    std::vector<uint8_t> corrupt = SampleBytes(local / "Corrupt.vsmp", 67.0);
    // XOR with a value other than zero always changes the byte, and the length stays the same, so
    // the file differs from a good one in its content only.
    corrupt[corrupt.size() / 2] ^= 0x5a;
    VaskTest::WriteBytes(local / "Corrupt.vsmp", corrupt);
    // A program file is no sample.
    VaskTest::WriteBytes(local / "Program.vt2p", SampleBytes(local / "x.vsmp", 67.0));
    // The name has 128 characters without the extension. Apart from its name the file is an
    // ordinary sample, so nothing else can cause the refusal.
    const std::string longName(128, 'n');
    SampleBytes(local / (longName + ".vsmp"), 67.0);

    struct SCase {
        const char* what;
        std::filesystem::path file;
    };
    const std::vector<SCase> cases = {
        {"corrupt", local / "Corrupt.vsmp"},
        {"not accepted", local / "Program.vt2p"},
        {"name of 128 bytes", local / (longName + ".vsmp")},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_frame.Take();
        m_prompt.m_boxes.clear();
        // Samples and programs are both copied, because a failure after the delete would show in
        // the first and a half-done relink in the second.
        const auto samples = Samples().files;
        const auto programs = Programs().files;
        EXPECT_EQ(Features().SubstituteWith(Sample(0), CLocalFile::Create(wxString(c.file.string()))), 0);
        ASSERT_TRUE(SettleUntilIdle());
        EXPECT_EQ(Samples().files, samples);
        EXPECT_EQ(Programs().files, programs);
        EXPECT_EQ(Feature()->GetState(), CReplace::kIdle);
        EXPECT_FALSE(m_pm->IsUpdating());
        const std::vector<std::string> errors = Lines("error Substitute Failed: Substitute failed: ");
        EXPECT_EQ(errors.size(), 1u) << ::testing::PrintToString(m_frame.log);
    }

    // Too big: the partition's free space plus Pad's own does not hold it.
    m_frame.Take();
    const auto samples = Samples().files;
    // With 400000 frames instead of 4000 the tone is a hundred times as long. The file itself is
    // well formed, so its size is the only reason to refuse it.
    EXPECT_EQ(Features().SubstituteWith(Sample(0), LocalSample("Huge", 3.0, 400000)), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(Samples().files, samples);
    EXPECT_EQ(Lines("error Substitute Failed: Substitute failed: ").size(), 1u) << ::testing::PrintToString(m_frame.log);
}

// Refuses one command at a time and expects the instrument to look as it did before, whichever
// step failed. SetDependency is the most telling case, because the old sample has been deleted and
// the new one downloaded by then.
TEST_F(ReplaceRun, ARefusalInsideTheUpdateRollsItBack)
{
    PutUsedPad();
    Connect();
    FeatureTest::CRefusingCommand& command = Refusing();
    for (const char* refused : {"Delete", "Download", "SetDependency", "BeginUpdate"}) {
        SCOPED_TRACE(refused);
        command.m_refuse = {refused};
        command.m_calls.clear();
        m_frame.Take();
        const auto samples = Samples().files;
        const auto programs = Programs().files;
        EXPECT_EQ(Features().SubstituteWith(Sample(0), LocalSample("Strings", 53.0)), 0);
        ASSERT_TRUE(SettleUntilIdle());
        EXPECT_EQ(Samples().files, samples);
        EXPECT_EQ(Programs().files, programs);
        EXPECT_FALSE(m_pm->IsUpdating());
        EXPECT_EQ(Lines("error Substitute Failed: Substitute failed: ").size(), 1u);
        // EndUpdate has to match BeginUpdate. If BeginUpdate itself is refused there is nothing to
        // close and the count is 0; after any later refusal it is exactly 1. CancelUpdate is not
        // part of this path, even on failure.
        const bool began = std::string(refused) != "BeginUpdate";
        EXPECT_EQ(std::count(command.m_calls.begin(), command.m_calls.end(), "EndUpdate"), began ? 1 : 0);
        EXPECT_EQ(std::count(command.m_calls.begin(), command.m_calls.end(), "CancelUpdate"), 0);
    }
}

TEST_F(ReplaceRun, AQueueStartedWhileItWaitsDoesNotLeaveItBusy)
{
    PutUsedPad();
    Connect();
    EXPECT_EQ(Features().SubstituteWith(Sample(0), LocalSample("Strings", 53.0)), 0);
    // Called by hand while the substitute is still in progress, which is the moment this test is
    // about. The feature must carry on with its request and not end up stuck in a busy state.
    Feature()->OnResume();
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(Feature()->GetState(), CReplace::kIdle);
    EXPECT_FALSE(Features().IsAnyActive());
    // A feature that still thought it was busy would answer 2 here. Getting 0 and then finding
    // Organ in place of Keys shows that it really is free again.
    EXPECT_EQ(Features().SubstituteWith(Sample(1), LocalSample("Organ", 29.0)), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(SampleNames(), (std::vector<std::string>{"Organ", "Strings"}));
}

TEST_F(ReplaceRun, WithoutBitEightNothingIsMade)
{
    PutUsedPad();
    Connect(0);
    EXPECT_EQ(Features().GetFeature(kFeatureReplace), nullptr);
    // Without the feature the call is answered by the handler itself with kFeatureMissing, and the
    // samples stay as they were.
    EXPECT_EQ(Features().SubstituteWith(Sample(0), LocalSample("Strings", 53.0)), Kivo::ProtocolManager::kFeatureMissing);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(SampleNames(), (std::vector<std::string>{"Keys", "Pad"}));
}

// The sound library's replace over the protocol manager: a library file fetched from a local
// server is handed to the substitute through the library's manager.
class LibraryReplaceRun : public ReplaceRun {
protected:
    ~LibraryReplaceRun() override
    {
        // The adapter was installed with both m_pm and m_library, so it is removed while both
        // still exist. The worker is then stopped before the members it may be using, such as
        // m_posted and m_prompt, are destroyed.
        Kivo::ProtocolManager::RemoveLibraryManager();
        m_library->StopWorker();
    }

    // The library on the protocol manager, with Strings fetched from the server into its data folder.
    void Fetch()
    {
        Kivo::ProtocolManager::InstallLibraryManager(*m_pm, m_library.get());
        SampleBytes(m_dir.Path() / "served-Strings.vsmp", 53.0);
        m_server.SetRoute("/library/Strings.vsmp",
                          VaskTest::Answer(200, VaskTest::ReadText(m_dir.Path() / "served-Strings.vsmp")));
        m_library->QueueDownloadToTempFolder(Url(), nullptr, 1);
        // The job queued behind the download opens the gate, so Wait() returns once the worker has
        // got past the download. This relies on jobs running in the order they were queued. The
        // job holds its own reference to the gate, which therefore outlives this function if need
        // be.
        auto gate = std::make_shared<VaskTest::CGate>();
        Kivo::SoundLibrary::SDownloadJob job;
        job.body = [gate] { gate->Open(); };
        m_library->Enqueue(job);
        gate->Wait();
        // Runs the tasks the worker posted on the test's own thread. The library counts on that
        // for its bookkeeping, so the check for the download comes after it.
        m_posted.RunPosted();
        ASSERT_TRUE(m_library->IsDownloaded(Url()));
    }

    wxString Url() const { return wxString::FromUTF8(m_server.Url("/library/Strings.vsmp")); }
    int32_t StatusOfUrl()
    {
        std::vector<Kivo::SoundLibrary::SDownloadStatus> list;
        m_library->GetStatusList(list);
        for (const auto& entry : list)
            if (entry.url == Url())
                return entry.status;
        // Reported when the list has no entry for the address, so that a missing entry differs
        // from the statuses the tests compare with.
        return -100;
    }

    // The order of these members matters: the initializer of m_library uses the server, the data
    // folder and the posted tasks, so they have to be declared before it. They are also destroyed
    // after it.
    VaskTest::CLocalHttpServer m_server;
    VaskTest::CScratchDir m_userData;
    Kivo::SoundLibrary::CPostedTasks m_posted;
    std::unique_ptr<Kivo::SoundLibrary::CSoundLibrary> m_library = std::make_unique<Kivo::SoundLibrary::CSoundLibrary>(
        wxString::FromUTF8(m_userData.Path().string()), wxString::FromUTF8(m_server.Url("/library/")),
        m_posted.Poster(), &m_prompt);
};

TEST_F(LibraryReplaceRun, ReplaceOnInstrumentSubstitutesTheLibraryFile)
{
    PutUsedPad();
    Connect();
    Fetch();
    EXPECT_TRUE(m_library->ReplaceOnInstrument(Sample(0), Url()));
    // Checked before settling, because the library marks the file as queued as soon as the manager
    // accepts the request.
    EXPECT_EQ(StatusOfUrl(), Kivo::SoundLibrary::kQueued);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(SampleNames(), (std::vector<std::string>{"Keys", "Strings"}));
    EXPECT_EQ(NameAt(0, 0), "Strings");
    EXPECT_EQ(NameAt(1, 1), "Strings");
    EXPECT_EQ(DepsOf(1).at(2), SDepSpec(m_sampLib, 0, 1));
    EXPECT_TRUE(Said("status 0 Substitute completed successfully."));
    EXPECT_TRUE(m_prompt.m_boxes.empty());
}

TEST_F(LibraryReplaceRun, WithoutBitEightTheLibraryReplacesNothing)
{
    PutUsedPad();
    Connect(0);
    Fetch();
    // The status is remembered and compared afterwards, so a refused replace is shown to leave the
    // library's own record alone too.
    const int32_t before = StatusOfUrl();
    EXPECT_FALSE(m_library->ReplaceOnInstrument(Sample(0), Url()));
    EXPECT_NE(StatusOfUrl(), Kivo::SoundLibrary::kQueued);
    EXPECT_EQ(StatusOfUrl(), before);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(SampleNames(), (std::vector<std::string>{"Keys", "Pad"}));
    EXPECT_EQ(NameAt(0, 0), "Pad");
}

// Only the program list is shown, as in the program where one panel follows one partition:
// the features must read the sample partition themselves, and take back their listeners.
class UnwatchedRun : public ReplaceRun {
protected:
    static constexpr uint32_t kMask = Kivo::ProtocolManager::kFeatureBackup | kFeatureReplace |
                                      Kivo::ProtocolManager::kFeatureExport;

    UnwatchedRun()
    {
        // Runs after the base constructor and replaces its callback, so only the program partition
        // gets a listener. m_program is already known, as the base has looked it up.
        m_frame.onContentChanged = [this] { m_pm->AddCallback(m_program, &m_listener); };
    }

    // Listeners each partition holds now.
    std::vector<int32_t> Held()
    {
        // One count per partition, in index order. Comparing the whole vector before and after a
        // run reveals a listener left behind, or one removed too many, in any partition.
        std::vector<int32_t> held;
        for (int32_t p = 0; p < m_pm->GetPartitionCount(); ++p)
            held.push_back(m_pm->GetNotifyer()->GetHeldListenerCount(p));
        return held;
    }

    std::vector<std::string> ArchiveEntries(const std::filesystem::path& archive)
    {
        std::vector<std::string> names;
        wxFFileInputStream file(wxString(archive.string()));
        wxZipInputStream zip(file);
        // The caller owns each entry that GetNextEntry() returns, hence the unique_ptr; a null
        // entry ends the loop. Names are read in Unix form so that the folder check with "/" works
        // on every platform.
        while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()})
            names.push_back(entry->GetName(wxPATH_UNIX).utf8_string());
        return names;
    }
};

TEST_F(UnwatchedRun, BackupHoldsEveryBackedUpPartitionAndLetsGoAfterEachEnding)
{
    PutUsedPad();
    Connect(kMask);
    const std::vector<int32_t> before = Held();
    ASSERT_EQ(before.at(size_t(m_program)), 1);
    ASSERT_EQ(before.at(size_t(m_sampLib)), 0);
    const auto* backup = dynamic_cast<Kivo::FileManager::Feature::CBackup*>(
        Features().GetFeature(Kivo::ProtocolManager::kFeatureBackup));
    ASSERT_NE(backup, nullptr);
    const std::string extension = Kivo::Product::GetCurrentProduct()->GetBackupExtension().utf8_string();
    const std::filesystem::path archive = m_dir.Path() / ("All." + extension);

    m_prompt.AnswerFile(wxString(archive.string()));
    ASSERT_EQ(Features().StartBackup(), 0);
    // While the backup runs, each partition it covers has one listener more than before: a covered
    // program partition goes from 1 to 2, and a covered sample partition from 0 to 1.
    for (const auto& [partition, whole] : backup->GetConfig().m_partitions)
        EXPECT_EQ(m_pm->GetNotifyer()->GetHeldListenerCount(partition), before.at(size_t(partition)) + 1);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(Held(), before);
    ASSERT_TRUE(std::filesystem::exists(archive));
    const std::vector<std::string> entries = ArchiveEntries(archive);
    size_t files = 0;
    for (const auto& [partition, whole] : backup->GetConfig().m_partitions) {
        const std::string folder = m_pm->GetPartitionConst(partition).GetName().utf8_string() + "/";
        for (const auto& [key, file] : m_sim.GetFileTransfer()->GetStorage().Get(partition)->files) {
            SCOPED_TRACE(folder + file.name);
            ++files;
            // The entry must start with the partition's folder and contain "/name.". The slash and
            // the dot fix both ends of the name, so P1 is not taken for P10.
            EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const std::string& entry) {
                return entry.rfind(folder, 0) == 0 && entry.find("/" + file.name + ".") != std::string::npos;
            }));
        }
    }
    // Without this lower bound the loops above would pass without checking a thing if the
    // configuration or the partitions were empty.
    EXPECT_GE(files, 4u);  // both samples and both programs are backed up

    // A refused archive, a broken one and a cancelled chooser leave no listener behind.
    const std::filesystem::path broken = m_dir.Path() / ("Broken." + extension);
    {
        std::ofstream out(broken, std::ios::binary);
        out << "not a zip";
    }
    EXPECT_EQ(Features().StartRestore(wxString(broken.string())), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(Held(), before);
    m_prompt.CancelFile();
    Features().StartBackup();
    EXPECT_EQ(Held(), before);
}

TEST_F(UnwatchedRun, ExportListsProgramsWithTheirSamplesFromAnUnwatchedPartition)
{
    PutUsedPad();
    Connect(kMask);
    const std::vector<int32_t> before = Held();
    const std::filesystem::path folder = m_dir.Path() / "lists";
    std::filesystem::create_directories(folder);
    m_prompt.m_folders.push_back(wxString(folder.string()));
    ASSERT_EQ(Features().ExportStart(), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(Held(), before);
    std::string programs;
    std::string samples;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The spaces on both sides keep the match to a whole partition name inside the file name.
        if (name.find(" Program ") != std::string::npos)
            programs = VaskTest::ReadText(entry.path());
        if (name.find(" Samp Lib ") != std::string::npos)
            samples = VaskTest::ReadText(entry.path());
    }
    // Stops here if a list was not written. An empty text would otherwise pass the check that
    // "missing" does not occur.
    ASSERT_FALSE(programs.empty());
    ASSERT_FALSE(samples.empty());
    // Pad is found, so no program is reported as missing a sample; both samples are listed.
    EXPECT_NE(programs.find("P0"), std::string::npos);
    EXPECT_EQ(programs.find("missing"), std::string::npos) << programs;
    EXPECT_NE(samples.find("Pad"), std::string::npos);
    EXPECT_NE(samples.find("Keys"), std::string::npos);
}

TEST_F(UnwatchedRun, RelinkFindsTheMissingSampleInAnUnwatchedPartition)
{
    PutUsedPad();
    PutProgram(2, {ByName(m_sampLib, "Gone")});
    Connect(kMask);
    const std::vector<int32_t> before = Held();
    SReplaceResult keys;
    keys.m_onInstrument = true;
    keys.m_location = Sample(1);
    m_dialogs.m_results.push_back(keys);
    m_dialogs.m_rows.push_back(0);
    EXPECT_EQ(Features().RelinkOrSubstitute(Program(2)), 0);
    ASSERT_TRUE(SettleUntilIdle());
    ASSERT_EQ(m_dialogs.m_requests.size(), 1u);
    EXPECT_EQ(m_dialogs.m_requests[0].m_mode, SReplaceRequest::kRelinkDependency);
    EXPECT_EQ(NameAt(2, 0), "Keys");
    // The entry named a sample that was not there, and state 0 shows that it is now resolved,
    // although the test itself never listens to the sample partition.
    EXPECT_EQ(DepsOf(2).at(0).m_state, 0);
    EXPECT_TRUE(Said("status 0 Relink completed successfully.")) << ::testing::PrintToString(m_frame.log);
    EXPECT_EQ(Held(), before);

    // A cancelled dialog and a refused update end the same way.
    EXPECT_EQ(Features().RelinkOrSubstitute(Program(2)), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(Held(), before);
    FeatureTest::CRefusingCommand& command = Refusing();
    command.m_refuse = {"SetDependency"};
    m_dialogs.m_results.push_back(keys);
    m_dialogs.m_rows.push_back(0);
    // P2 already names Keys by now, yet the relink still goes as far as SetDependency. That
    // refused call is the source of the single error expected below.
    EXPECT_EQ(Features().RelinkOrSubstitute(Program(2)), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(Lines("error Relink Failed: Relink failed: ").size(), 1u);
    EXPECT_EQ(Held(), before);
}

}  // namespace ReplaceTest
