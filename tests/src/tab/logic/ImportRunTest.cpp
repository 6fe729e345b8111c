// The import run behind the import page: the settings every entry point builds, the texts and
// application state of a run, the choosers through the prompt seam, the file filter and
// sort, the name test of a drop on a key, cancel, and a folder that links to its parent.
// The audio files are made with sox.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <filesystem>
#include <set>

#include "import/Importer.h"
#include "kivo/app/Services.h"
#include "kivo/filesystem/FolderWalk.h"
#include "project/CurrentProject.h"
#include "project/ParamIds.h"
#include "project/SyncScope.h"
#include "src/tab/logic/ImportRun.h"
#include "tests/src/tab/logic/EngineProject.h"
#include "tests/src/tab/logic/GenerateFakes.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace TabLogicTest;
using ImportRun::CImportRun;

// A short tone at key written by sox; false when sox failed.
bool Sox(const std::filesystem::path& path, int key, double seconds = 0.4)
{
    // Equal temperament from key 69 at 440 Hz: key 60 is nine semitones lower, about 261.6 Hz.
    const double hz = 440.0 * std::pow(2.0, (key - 69) / 12.0);
    // The quotes keep a path with blanks, such as "Piano C4.wav", together as one shell argument.
    const std::string command = "sox -q -n -r 44100 -b 16 -c 1 \"" + path.string() + "\" synth " +
                                std::to_string(seconds) + " sine " + std::to_string(hz) + " fade 0 0 0.05";
    // The exit status alone is not trusted to mean that there is a file.
    return std::system(command.c_str()) == 0 && std::filesystem::exists(path);
}

class CFolder : public ImportRun::IMediaFolder {
public:
    wxString GetMediaFilesDir() const override { return m_dir; }
    void SetMediaFilesDir(const wxString& folder) override { m_dir = folder; }
    // A start value no test chooses, so a test can tell a folder that was kept from one that was
    // set.
    wxString m_dir = "/start";
};

// Cancels at the first gauge above 0 once armed.
class CCancellingRecord : public CRecord {
public:
    void SetGauge(int percent) override
    {
        // Logged before the request, so the log also holds the gauge that set off the cancel.
        CRecord::SetGauge(percent);
        if (m_armed && percent > 0)
            RequestCancel();
    }
    bool m_armed = false;
};

// The order of the members matters. Each guard comes after the object it registers and is
// destroyed before it, so no service points to an object that is gone. The run comes after the
// folder and the selections its seams refer to.
struct SRun {
    SEngineProject project;
    CCancellingRecord record;
    Kivo::TScopedService<Project::IAppShell> shellGuard{record};
    VaskTest::CScriptedPrompt prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> promptGuard{prompt};
    Progress::CProgress* progress = Progress::CProgress::Create();
    CFolder folder;
    std::vector<std::vector<int32_t>> selections;
    CImportRun run;

    SRun()
    {
        // The record is connected twice: as panel it gets texts, gauge and cancel state, as
        // listener the application states.
        progress->SetPanel(&record);
        progress->SetListener(true, &record);
        CImportRun::SSeams seams;
        seams.m_folder = &folder;
        // One entry for each call, so a test can check how often a selection was made as well as
        // what was in it.
        seams.m_selectFiles = [this](const std::vector<int32_t>& ids) { selections.push_back(ids); };
        seams.m_manualDialog = [this](ImportRun::SManualChoice& choice) {
            // Looked up when the dialog is asked for, so a test can fill in manual after
            // construction. While it is empty the dialog counts as cancelled.
            if (!manual)
                return false;
            choice = *manual;
            return true;
        };
        run.SetSeams(seams);
    }
    ~SRun()
    {
        // The body of a destructor runs before the members go, so the progress object lets go of
        // the record while it still exists.
        progress->SetListener(false, nullptr);
        progress->SetPanel(nullptr);
    }
    Project::CProject& Project() { return project.Get(); }
    std::string Wav(const std::string& name, int key)
    {
        const auto path = project.dir / name;
        // A failed sox run is reported but does not stop the test, and the path is returned all
        // the same.
        EXPECT_TRUE(Sox(path, key)) << name;
        return path.string();
    }
    // Queues one answer for the next file chooser. It has to be called before the command that
    // opens the chooser.
    void ChooseFiles(const std::vector<std::string>& paths)
    {
        Kivo::SFileAnswer answer;
        for (const std::string& p : paths)
            answer.m_paths.push_back(wxString::FromUTF8(p));
        // The single path repeats the first of the list, so the answer can be read as one file or
        // as several.
        if (!answer.m_paths.empty())
            answer.m_path = answer.m_paths.front();
        prompt.m_files.push_back(answer);
    }
    std::vector<int> ZoneKeys()
    {
        std::vector<int> keys;
        for (auto z = Project().GetZoneBegin(); z != Project().GetZoneEnd(); ++z)
            keys.push_back((**z).GetInt(Project::kZoneRootKey));
        // Sorted so that the comparisons do not depend on the order in which the project keeps its
        // zones.
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    size_t MediaCount() { return size_t(Project().MediaFileEnd() - Project().MediaFileBegin()); }
    std::optional<ImportRun::SManualChoice> manual;
};

wxArrayString Paths(const std::vector<std::string>& paths)
{
    wxArrayString out;
    for (const std::string& p : paths)
        out.Add(wxString::FromUTF8(p));
    return out;
}

TEST(ImportRunTexts, ResultTextByCodeAndMode)
{
    struct SCase {
        int32_t result, mode;
        const char* text;
    };
    // Mode 0 speaks of "Add" and the other modes of "Assign". Result 11 has a text of its own in
    // mode 1, and results 5 and 1 end in the plain "failed" text.
    const SCase cases[] = {
        {0, 0, "Add completed successfully. Now assign the file(s) to the keyboard."},
        {0, 1, "Assign completed successfully."},
        {0, 4, "Assign completed successfully."},
        {7, 0, "Add completed successfully. Duplicates were removed."},
        {7, 1, "Assign completed successfully. Duplicates were removed."},
        {8, 0, "Add did not complete entirely due to invalid target zones."},
        {8, 4, "Assign did not complete entirely due to invalid target zones."},
        {10, 0, "Add cancelled."},
        {10, 5, "Assign cancelled."},
        {11, 1, "File is too large to be a single sample. No stroke assigned."},
        {11, 0, "Add did not complete entirely due to invalid samples sizes."},
        {11, 3, "Assign did not complete entirely due to invalid samples sizes."},
        {5, 0, "Add failed."},
        {1, 2, "Assign failed."},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.text, ImportRun::ResultText(c.result, c.mode)) << c.result << "/" << c.mode;
}

// One row per entry point: the fields the commands set, the rest as the defaults give them.
TEST(ImportRunSettings, EveryEntryPointBuildsItsRecord)
{
    // All rows share this one project and add to it. That does no harm here, since only the
    // settings of the latest run are compared, not what it imported.
    SRun r;
    const std::string a = r.Wav("Piano C4.wav", 60);
    // The fields from keyFlag on follow the order of the checks in the loop below, so a new one
    // has to be added in both places and in each row.
    struct SRow {
        const char* entry;
        std::function<void()> action;
        bool keyFlag, rootFromName;
        int32_t nameRule, kind, mode, startKey, interval;
        bool loop;
        int32_t exactCut;
        bool detectPitch, twoSegments;
        int32_t begin, end;
    };
    ImportRun::SManualChoice single{Paths({a}), 40, 2, true};
    // The same file twice is enough: two paths give mode 5 without pitch detection, where one path
    // gives mode 6 with it.
    ImportRun::SManualChoice several{Paths({a, a}), 41, 3, false};
    const SRow rows[] = {
        {"Import Auto", [&] { r.ChooseFiles({a}); r.run.ImportAuto(); }, true, true, 0, 0, 4, 24, 1, false, 1, true, false, 0, 0},
        {"by name from a recording", [&] { r.run.AddFiles(Paths({a}), true); }, true, true, 0, 0, 4, 24, 1, false, 1, true, true, 0, 0},
        {"Add...", [&] { r.ChooseFiles({a}); r.run.AddAudioFiles(); }, false, false, 2, 3, 0, 24, 1, true, 0, false, false, 0, 0},
        {"folder by name", [&] { r.prompt.m_folders.push_back(wxString::FromUTF8(r.project.dir.Path().string())); r.run.ImportFolder(true); }, true, true, 0, 0, 4, 24, 1, false, 1, true, false, 0, 0},
        {"folder", [&] { r.prompt.m_folders.push_back(wxString::FromUTF8(r.project.dir.Path().string())); r.run.ImportFolder(false); }, false, false, 2, 3, 0, 24, 1, true, 0, false, false, 0, 0},
        {"Manual, single file", [&] { r.manual = single; r.run.ImportManual(); }, true, false, 2, 0, 6, 40, 2, false, 1, true, false, 0, 0},
        {"Manual, several files", [&] { r.manual = several; r.run.ImportManual(); }, true, false, 2, 0, 5, 41, 3, false, 1, false, false, 0, 0},
        {"Single", [&] { r.ChooseFiles({a}); r.run.ImportSingle(); }, true, false, 2, 0, 5, 24, 1, false, 1, false, false, 0, 0},
        {"Selection", [&] { r.run.ImportSelection(100, 9000); }, false, false, 2, 3, 2, 24, 1, false, 0, false, false, 100, 9000},
        {"Import Audio File Here", [&] { r.ChooseFiles({a}); r.run.ImportFileHere(50, false); }, false, false, 2, 3, 1, 50, 1, false, 0, false, false, 0, 0},
        {"assign to a key, loop on", [&] { r.run.AssignFilesToKey(52, Paths({a}), true); }, false, false, 2, 3, 1, 52, 1, true, 0, false, false, 0, 0},
    };
    for (const SRow& row : rows) {
        // The action must come first, as it replaces the settings that are read next.
        row.action();
        const SImportSettings& s = r.run.GetLastSettings();
        // Adds the entry's name to any failure below, which would otherwise not say which row it
        // came from.
        SCOPED_TRACE(row.entry);
        EXPECT_EQ(row.keyFlag, s.m_keyFlag);
        EXPECT_EQ(row.rootFromName, s.m_rootFromName);
        EXPECT_EQ(row.nameRule, s.m_nameRule);
        EXPECT_EQ(row.kind, s.m_importerKind);
        EXPECT_EQ(row.mode, s.m_mode);
        EXPECT_EQ(row.startKey, s.m_startKey);
        EXPECT_EQ(row.interval, s.m_keyInterval);
        EXPECT_EQ(row.loop, s.m_enableLoop);
        EXPECT_EQ(row.exactCut, s.m_exactCut);
        EXPECT_EQ(row.detectPitch, s.m_detectPitch);
        EXPECT_EQ(row.twoSegments, s.m_allowTwoSegments);
        EXPECT_EQ(row.begin, s.m_selectionBegin);
        EXPECT_EQ(row.end, s.m_selectionEnd);
        // Untouched by every entry point.
        EXPECT_EQ(0, s.m_continuous);
        EXPECT_TRUE(s.m_stayOnKey);
        EXPECT_EQ(-45, s.m_thresholdDb);
        EXPECT_EQ(25, s.m_loopLengthPercent);
        EXPECT_EQ(-1, s.m_mediaFileId);
        EXPECT_EQ(0, s.m_defaultStrokeType);
    }
}

TEST(ImportRunSettings, FromThePage)
{
    SRun r;
    struct CValues : ImportRun::IPageValues {
        // In order the start key, the key interval and the threshold in dB, as the checks below
        // read them.
        ImportRun::SPageValues GetPageValues() const override { return {48, 0, -30}; }
    } values;
    CImportRun::SSeams seams;
    // These seams have the page and nothing else, and they take the place of the fixture's; the
    // test builds settings without starting an import.
    seams.m_page = &values;
    r.run.SetSeams(seams);
    SImportSettings s = r.run.SettingsFromPage();
    EXPECT_EQ(48, s.m_startKey);
    EXPECT_EQ(1, s.m_keyInterval) << "an interval of 0 reads as 1";
    EXPECT_EQ(-30, s.m_thresholdDb);
    EXPECT_EQ(0, s.m_exactCut);
    // The page values stay the same, so the change of the exact cut from 0 to 1 comes from this
    // parameter alone.
    r.Project().SetSystemParam(Project::kSystemTabFocus, Project::CParamValue::Int(7));
    EXPECT_EQ(1, r.run.SettingsFromPage().m_exactCut) << "the simple page has the focus";
}

TEST(ImportRun, ByNameRunTextsStateAndKeys)
{
    SRun r;
    const std::string c4 = r.Wav("Piano C4.wav", 60);
    const std::string fs4 = r.Wav("Piano F#4.wav", 66);
    // The files are given in falling order and without target keys: 60 and 66 come from the names
    // C4 and F#4.
    EXPECT_TRUE(r.run.AddFiles(Paths({fs4, c4}), false));
    EXPECT_EQ((std::vector<int>{60, 66}), r.ZoneKeys());
    EXPECT_EQ("Assigning... | Assign completed successfully.", r.record.Only("text:"));
    const std::string states = r.record.Only("state:");
    // Skips the last bar and the blank after it, which leaves the final state. This needs at least
    // two logged states, as there is no bar with one.
    EXPECT_EQ("0::-1", states.substr(states.rfind('|') + 2)) << "idle, no text, no percentage: " << states;
    // One change each way shows that the cursor is not switched again for each file.
    EXPECT_EQ("busy | idle", r.record.Only("cursor:"));
    EXPECT_EQ("on | off", r.record.Only("cancel:"));
    EXPECT_TRUE(r.selections.empty()) << "only an add run selects";
}

TEST(ImportRun, AddRunSelectsExactlyTheNewFiles)
{
    SRun r;
    const std::string a = r.Wav("a.wav", 60);
    const std::string b = r.Wav("b.aiff", 62);
    r.ChooseFiles({a});
    EXPECT_TRUE(r.run.AddAudioFiles());
    ASSERT_EQ(1u, r.selections.size());
    ASSERT_EQ(1u, r.selections[0].size());
    // Kept so that the second selection can be shown to hold a different file.
    const int32_t first = r.selections[0][0];
    // a.wav is chosen again beside the new file, to tell a selection of what was chosen from a
    // selection of what was added.
    r.ChooseFiles({a, b});
    EXPECT_TRUE(r.run.AddAudioFiles());
    ASSERT_EQ(2u, r.selections.size());
    EXPECT_EQ(2u, r.MediaCount()) << "Add adds media files only, a.wav once";
    EXPECT_TRUE(r.ZoneKeys().empty());
    ASSERT_EQ(1u, r.selections[1].size()) << "a.wav was there before: only b.aiff is selected";
    EXPECT_NE(first, r.selections[1][0]);
    EXPECT_NE(std::string::npos, r.record.Only("text:").find("Add completed successfully. Now assign the file(s) to the keyboard."));
    EXPECT_EQ(wxString::FromUTF8(r.project.dir.Path().string()), r.folder.m_dir) << "the folder of the first file";
}

TEST(ImportRun, FailedRunSetsTheErrorState)
{
    SRun r;
    // The name ends in .wav but the content is text, so the refusal must come from reading the
    // file.
    const std::string broken = (r.project.dir / "broken.wav").string();
    { std::ofstream(broken) << "not audio"; }
    EXPECT_FALSE(r.run.RunImport(Paths({broken}), wxArrayString(), ImportRun::SingleSetSettings()));
    EXPECT_NE(0, r.run.GetLastResult());
    const std::string states = r.record.Only("state:");
    // Searched for anywhere in the log, as other states may stand around it.
    EXPECT_NE(std::string::npos, states.find("7:Imported 0 of 1 file; 1 refused:-1")) << states;
    // Stops here when the box is absent, because the next checks index it.
    ASSERT_EQ(1u, r.prompt.m_boxes.size()) << "the summary, no box of the importer's own";
    EXPECT_EQ("Files Not Imported", r.prompt.m_boxes[0].m_title);
    EXPECT_EQ("1 of 1 file could not be imported:\n\nbroken.wav: it is not a WAV file",
              r.prompt.m_boxes[0].m_text.utf8_string());
}

namespace {

// RIFF numbers are little-endian, so the low byte goes first: 0x1234 is written as 34 12.
void Put16(std::string& out, uint32_t v) { out.append({char(v & 0xFF), char((v >> 8) & 0xFF)}); }
void Put32(std::string& out, uint32_t v)
{
    // The low half goes first, which keeps the whole 32-bit number little-endian.
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A WAV file of frames of silence with a format chunk as given; dataSize is what its header
// claims (the frames' real size when 0).
std::string WaveBytes(uint16_t format, uint16_t bits, uint32_t frames, uint32_t dataSize = 0)
{
    const uint16_t channels = 1;
    // 16 bits give 2 bytes a frame and 24 bits give 3. With 4 bits the division gives 0, so the
    // compressed sample file has no audio bytes at all and still has to be refused for its
    // encoding.
    const uint16_t align = uint16_t(channels * bits / 8);
    const std::string audio(size_t(frames) * align, '\0');
    std::string fmt;
    Put16(fmt, format);
    Put16(fmt, channels);
    Put32(fmt, 44100);
    Put32(fmt, 44100u * align);
    Put16(fmt, align);
    Put16(fmt, bits);
    // The extensible format adds a size field and 22 bytes: 2 for the valid bits, 4 for the
    // speaker mask and 16 for the subformat. The chunk grows from 16 to 40 bytes.
    if (format == 0xFFFE) {
        Put16(fmt, 22);
        Put16(fmt, bits);
        Put32(fmt, 4);  // front centre
        // The length is given because the literal contains zero bytes; without it the string would
        // end at the first of them.
        fmt += std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);  // PCM
    }
    std::string body = "WAVEfmt ";
    Put32(body, uint32_t(fmt.size()));
    body += fmt + "data";
    // Just this field can be made to lie. A dataSize of 0 means the true size, so an honest empty
    // file comes from asking for 0 frames.
    Put32(body, dataSize ? dataSize : uint32_t(audio.size()));
    body += audio;
    std::string file = "RIFF";
    // Counts what follows this field, from "WAVE" on, and stays true even when the data size does
    // not.
    Put32(file, uint32_t(body.size()));
    return file + body;
}

// Folders the walk cannot open, as a user without the permission meets them.
class CRefusedFolders : public Kivo::FileSystem::Walk::IOpenFaults {
public:
    // Answers with an errno value, or 0 to let the folder open. Folders are compared as exact
    // strings, so a test must spell them as the walk does. Real permission bits would not do,
    // since they do not stop a process run as root.
    int FolderOpenError(const std::string& folder) const override
    {
        return std::find(m_refused.begin(), m_refused.end(), folder) != m_refused.end() ? EACCES : 0;
    }
    std::vector<std::string> m_refused;
};

}  // namespace

// A folder of good and broken files: the good ones are imported, the others are named with
// their reasons in one box at the end, and the status line counts both.
TEST(ImportRun, BrokenFilesOfAFolderInOneSummary)
{
    struct SBroken {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Each entry pairs a file with the exact reason expected for it. In "Liar G4.wav" 4410 frames
    // of 2 bytes are 8820 bytes, while the header claims 88200 * 4 = 352800.
    const std::vector<SBroken> broken = {
        {"Ext F4.wav", WaveBytes(0xFFFE, 24, 4410),
         "24-bit WAVE_FORMAT_EXTENSIBLE is not supported: save it as plain PCM WAV"},
        {"Liar G4.wav", WaveBytes(1, 16, 4410, 88200 * 4),
         "its header claims 352800 bytes of audio but the file holds only 8820 bytes: the file is cut short or "
         "damaged"},
        {"Empty A4.wav", "", "the file is empty (0 bytes)"},
        {"Text B4.wav", "just some text, long enough", "it is not a WAV file"},
        {"Adpcm C5.wav", WaveBytes(2, 4, 4410),
         "WAV encoding 2 (compressed audio) is not supported: save it as plain PCM WAV"},
        {"Silent D5.wav", WaveBytes(1, 16, 0), "it holds no audio"},
    };
    // Both ways to import a folder must refuse the same files for the same reasons.
    for (bool byName : {true, false}) {
        SCOPED_TRACE(byName ? "by name" : "added");
        SRun r;
        const std::filesystem::path folder = r.project.dir / "kit";
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(Sox(folder / "Kick C2.wav", 36));
        ASSERT_TRUE(Sox(folder / "Snare D2.wav", 38));
        for (const SBroken& b : broken)
            VaskTest::WriteText(folder / b.name, b.bytes);
        r.prompt.m_folders.push_back(wxString::FromUTF8(folder.string()));
        r.run.ImportFolder(byName);

        EXPECT_EQ(2u, r.MediaCount()) << "the good files, and only they";
        // Adding without names creates no zones to check, so the keys are compared for the run by
        // name alone.
        if (byName) {
            EXPECT_EQ((std::vector<int>{36, 38}), r.ZoneKeys());
        }
        ASSERT_EQ(1u, r.prompt.m_boxes.size()) << "one summary, no box per file";
        EXPECT_EQ("Files Not Imported", r.prompt.m_boxes[0].m_title);
        const std::string summary = r.prompt.m_boxes[0].m_text.utf8_string();
        // Two good files and six broken ones make eight; the position 0 requires the summary to
        // begin with this count.
        EXPECT_EQ(0u, summary.find("6 of 8 files could not be imported:\n")) << summary;
        // The line break in front ties each name to the start of its own line, and the colon ties
        // the reason to that name.
        for (const SBroken& b : broken)
            EXPECT_NE(std::string::npos, summary.find(std::string("\n") + b.name + ": " + b.reason))
                << b.name << " in\n" << summary;
        EXPECT_EQ(std::string::npos, summary.find("Kick")) << summary;
        ASSERT_EQ(broken.size(), r.run.GetRefused().size());
        for (size_t i = 0; i < broken.size(); ++i) {
            // Looked up by path, so the test does not depend on the order in which the files were
            // refused.
            const auto it = std::find_if(r.run.GetRefused().begin(), r.run.GetRefused().end(), [&](const auto& x) {
                return x.m_path == wxString::FromUTF8((folder / broken[i].name).string());
            });
            ASSERT_NE(r.run.GetRefused().end(), it) << broken[i].name;
            EXPECT_EQ(broken[i].reason, it->m_reason.utf8_string()) << broken[i].name;
        }
        const std::string states = r.record.Only("state:");
        // The last state of the run, so the count remains on the status line and is not replaced
        // by an idle state.
        EXPECT_EQ("7:Imported 2 of 8 files; 6 refused:-1", states.substr(states.rfind('|') + 2)) << states;
    }
}

// A folder that cannot be read is reported like any other failed import: the status line and
// the summary name it, with the system's reason.
TEST(ImportRun, UnreadableFolderIsReported)
{
    for (bool byName : {true, false}) {
        SCOPED_TRACE(byName ? "by name" : "added");
        SRun r;
        const std::filesystem::path folder = r.project.dir / "locked";
        std::filesystem::create_directories(folder);
        // A good file inside, so the empty result comes from the refused folder and not from a
        // lack of files.
        ASSERT_TRUE(Sox(folder / "Kick C2.wav", 36));
        CRefusedFolders faults;
        faults.m_refused.push_back(folder.string());
        // Declared after the faults it registers, so it is undone before they are destroyed.
        Kivo::TScopedService<Kivo::FileSystem::Walk::IOpenFaults> faultsGuard(faults);
        r.prompt.m_folders.push_back(wxString::FromUTF8(folder.string()));
        EXPECT_FALSE(r.run.ImportFolder(byName));
        EXPECT_EQ(0u, r.MediaCount());
        EXPECT_EQ(kImportDirAccess, r.run.GetLastResult());
        const std::string states = r.record.Only("state:");
        EXPECT_EQ("7:Import Failed: Unable to access dir:-1", states.substr(states.rfind('|') + 2)) << states;
        ASSERT_EQ(1u, r.prompt.m_boxes.size());
        EXPECT_EQ("Files Not Imported", r.prompt.m_boxes[0].m_title);
        // The box shows the folder's last name, not its path. The reason is taken from strerror
        // because its wording depends on the platform.
        EXPECT_EQ("The import could not read:\n\nlocked: the folder cannot be read (" +
                      std::string(std::strerror(EACCES)) + ")",
                  r.prompt.m_boxes[0].m_text.utf8_string());
    }
}

TEST(ImportRun, AddFilesFiltersSortsAndRefusesNothing)
{
    SRun r;
    // Tests that the filter ignores the case of the extension.
    const std::string upper = r.Wav("X.WAV", 60);
    const std::string b = r.Wav("Piano D4.wav", 62);
    const std::string junk = (r.project.dir / ".DS_Store").string();
    { std::ofstream(junk) << "junk"; }
    const std::string text = (r.project.dir / "notes.txt").string();
    { std::ofstream(text) << "text"; }
    // With nothing left after the filter the answer is false and no run starts, which the empty
    // text log confirms.
    EXPECT_FALSE(r.run.AddFiles(Paths({junk, text}), false));
    EXPECT_EQ("", r.record.Only("text:")) << "nothing usable: no run, no text";
    // Given in the wrong order with the unusable files between, so filter and sort are both needed
    // for the result below.
    EXPECT_TRUE(r.run.AddFiles(Paths({upper, junk, b, text}), false));
    ASSERT_EQ(2u, r.MediaCount()) << "X.WAV is kept, junk and text are not";
    // Sorted ascending: "Piano D4.wav" before "X.WAV".
    EXPECT_EQ(wxString::FromUTF8(b), (*r.Project().MediaFileBegin())->GetFullName());
}

TEST(ImportRun, DropOnAKey)
{
    {
        SRun r;
        const std::string c4 = r.Wav("Piano C4.wav", 60);
        // The name says C4, key 60, but for a single file the key it is dropped on wins.
        EXPECT_TRUE(r.run.ImportFilesToKey(Paths({c4}), 50, false));
        EXPECT_EQ((std::vector<int>{50}), r.ZoneKeys()) << "one named file goes to the key";
    }
    {
        SRun r;
        const std::string c4 = r.Wav("Piano C4.wav", 60);
        const std::string d4 = r.Wav("Piano D4.wav", 62);
        // With two files that carry note names the key 50 is not used at all.
        EXPECT_TRUE(r.run.ImportFilesToKey(Paths({c4, d4}), 50, false));
        EXPECT_EQ((std::vector<int>{60, 62}), r.ZoneKeys()) << "two named files go by name";
    }
}

TEST(ImportRun, CancelKeepsTheEarlierFilesInOneNotification)
{
    SRun r;
    const std::string a = r.Wav("a.wav", 60);
    const std::string b = r.Wav("b.wav", 62);
    const std::string c = r.Wav("c.wav", 64);
    // Armed before the run, since the request has to come from a gauge reported during it.
    r.record.m_armed = true;
    SImportSettings settings;
    settings.m_mode = int32_t(EImportMode::kAdd);
    // A cancelled run answers false even though a file was added.
    EXPECT_FALSE(r.run.RunImport(Paths({a, b, c}), wxArrayString(), settings));
    EXPECT_EQ(10, r.run.GetLastResult());
    // The cancel takes effect between files: the one finished before it stays and the two after it
    // are not added.
    EXPECT_EQ(1u, r.MediaCount()) << "the file before the cancel stays";
    EXPECT_NE(std::string::npos, r.record.Only("text:").find("Add cancelled."));
    EXPECT_NE(std::string::npos, r.record.Only("state:").find("7:Import Failed: Cancelled:-1"));
}

TEST(ImportRun, CancelledChoosers)
{
    // No answer is queued in the prompt, so each chooser below returns as cancelled.
    SRun r;
    struct SCase {
        const char* name;
        std::function<bool()> command;
        const char* text;
    };
    // The folder command shows its text before the chooser opens, so that line comes first. The
    // last three commands leave the status text alone when cancelled.
    const SCase cases[] = {
        {"Add...", [&] { return r.run.AddAudioFiles(); }, "Add cancelled."},
        {"folder", [&] { return r.run.ImportFolder(true); }, "Adding folder... | Add cancelled."},
        {"import here", [&] { return r.run.ImportFileHere(60, false); }, "Add cancelled."},
        {"Import Auto", [&] { return r.run.ImportAuto(); }, ""},
        {"Single", [&] { return r.run.ImportSingle(); }, ""},
        {"Manual", [&] { return r.run.ImportManual(); }, ""},
    };
    for (const SCase& c : cases) {
        // Without this each case would also see the texts of the cases before it.
        r.record.Clear();
        EXPECT_FALSE(c.command()) << c.name;
        EXPECT_EQ(c.text, r.record.Only("text:")) << c.name;
    }
    EXPECT_EQ("/start", r.folder.m_dir) << "a cancelled chooser keeps the folder";
    // Stops here when no chooser was opened, as the next lines index the first request.
    ASSERT_FALSE(r.prompt.m_fileRequests.empty());
    EXPECT_EQ("/start", r.prompt.m_fileRequests[0].m_folder);
    EXPECT_EQ("Select Files to Import...", r.prompt.m_fileRequests[0].m_message);
    EXPECT_EQ("Adding folder...", r.prompt.m_folderRequests.at(0).m_message);
    EXPECT_EQ(0u, r.MediaCount());
}

TEST(ImportRun, FilesBeyondTheKeyboardAreCutWithAWarning)
{
    SRun r;
    const std::filesystem::path one = r.project.dir / "one.wav";
    // Sox runs once; the 1500 names below are hard links to this one short file, which saves time
    // and space while each path still counts as a file of its own.
    ASSERT_TRUE(Sox(one, 60, 0.02));
    std::vector<std::string> files;
    for (int i = 0; i < 1500; ++i) {
        // Zero-padded to four digits, so the order by name is also the order by number.
        const std::filesystem::path copy = r.project.dir / wxString::Format("take%04d.wav", i).ToStdString();
        std::filesystem::create_hard_link(one, copy);
        files.push_back(copy.string());
    }
    // "Add..." with 1500 files chosen: the first 1472 are added.
    r.ChooseFiles(files);
    // Cutting the list is a warning and not a failure: the run still answers true, and 28 of the
    // 1500 files are left out.
    EXPECT_TRUE(r.run.AddAudioFiles());
    ASSERT_FALSE(r.prompt.m_boxes.empty());
    EXPECT_EQ("Maximum number of input files is 1472.\nThe exceeding files will be ignored.", r.prompt.m_boxes[0].m_text);
    EXPECT_EQ(1472u, r.MediaCount());
}

// The single-set import onto a full key: the duplicate result's text, an idle state, a false
// answer, and the chooser's folder left as it was.
TEST(ImportRun, DuplicateResultAnswersFalseAndKeepsTheFolder)
{
    SRun r;
    const std::filesystem::path one = r.project.dir / "one.wav";
    ASSERT_TRUE(Sox(one, 36, 0.2));
    wxArrayString full;
    // Sixteen different paths to the same audio go to key 24, and all of them are accepted, as the
    // result 0 below shows.
    for (int i = 0; i < 16; ++i) {
        const std::filesystem::path copy = r.project.dir / wxString::Format("fill%02d.wav", i).ToStdString();
        std::filesystem::create_hard_link(one, copy);
        full.Add(wxString::FromUTF8(copy.string()));
    }
    // Key 24 is also where ImportSingle starts, so the later import meets the full key.
    r.run.AssignFilesToKey(24, full, false);
    ASSERT_EQ(0, r.run.GetLastResult());
    // Set after the first run, so that just the single import could change it.
    r.folder.m_dir = "/kept";
    const std::filesystem::path extra = r.project.dir / "sub";
    // The extra file lies in another folder, so a stored chooser folder would differ from "/kept".
    std::filesystem::create_directories(extra);
    std::filesystem::create_hard_link(one, extra / "late.wav");
    r.ChooseFiles({(extra / "late.wav").string()});
    // Drops the texts and states of the first run, which ended with a success text as well.
    r.record.Clear();
    // Result 7 answers false although its text speaks of success, so a caller that needs the
    // difference has to read GetLastResult.
    EXPECT_FALSE(r.run.ImportSingle());
    EXPECT_EQ(7, r.run.GetLastResult());
    EXPECT_NE(std::string::npos, r.record.Only("text:").find("Assign completed successfully. Duplicates were removed."));
    const std::string states = r.record.Only("state:");
    EXPECT_EQ("0::-1", states.substr(states.rfind('|') + 2)) << states;
    EXPECT_EQ("/kept", r.folder.m_dir);
}

TEST(ImportRun, FolderWithALinkToItsParentImportsOnce)
{
    SRun r;
    const std::filesystem::path folder = r.project.dir / "kit";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(Sox(folder / "Kick C2.wav", 36));
    EXPECT_TRUE(Sox(folder / "Snare D2.wav", 38));
    // The link makes kit/loop/loop and so on without end. A walk that followed it blindly would
    // meet the two files again and again or never finish.
    std::filesystem::create_directory_symlink(folder, folder / "loop");
    r.prompt.m_folders.push_back(wxString::FromUTF8(folder.string()));
    EXPECT_TRUE(r.run.ImportFolder(true));
    EXPECT_EQ(2u, r.MediaCount());
    EXPECT_EQ((std::vector<int>{36, 38}), r.ZoneKeys());
    // The chosen folder itself is remembered, not its parent and not the linked path.
    EXPECT_EQ(wxString::FromUTF8(folder.string()), r.folder.m_dir);
}

}  // namespace
