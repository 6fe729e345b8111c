// The "/Global" settings: keys, defaults, fix-ups of the folders, exact doubles and the
// recent-project list, over a configuration file in a scratch folder.

#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/filename.h>

#include "kivo/app/Services.h"
#include "kivo/filesystem/OutputFile.h"
#include "src/main/settings/Settings.h"
#include "tests/support/TestSupport.h"

namespace {

const char* const kKeys[] = {"WorkingDir",        "MediaFilesDir",     "ProjectFileDir", "AudioLevel",
                             "ToolTipEnable",     "PlayKbdEnable",     "OutputCodec",    "DefaultProjectDir",
                             "ConsolidateAtSave", "RecordTrig",        "RecordCountIn",  "RecordThreshold",
                             "InputMono",         "CreateProjectFolder"};

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest()
    {
        std::filesystem::create_directories(m_dir / "docs");
        m_documents = wxString((m_dir / "docs").string());
        m_current = wxString(m_dir.Path().string());
    }

    // A store over the scratch file; a new one reads what the last one flushed.
    std::unique_ptr<wxFileConfig> OpenStore() const
    {
        return std::make_unique<wxFileConfig>("vask", "", wxString((m_dir / "settings.conf").string()), "",
                                              wxCONFIG_USE_LOCAL_FILE);
    }

    void WriteStore(const std::string& text) const { VaskTest::WriteText(m_dir / "settings.conf", text); }

    CSettings Load(wxConfigBase& store) const
    {
        CSettings settings(&store);
        settings.SetFolderQueries([this] { return m_documents; }, [this] { return m_current; });
        settings.LoadSettings();
        return settings;
    }

    wxString DefaultProjectDir() const { return m_documents + "/VaskSampleEditor3Projects"; }

    VaskTest::CScratchDir m_dir;
    wxString m_documents;
    wxString m_current;
};

TEST_F(SettingsTest, FirstStartGivesTheDefaultsAndCreatesTheProjectFolder)
{
    auto store = OpenStore();
    CSettings settings = Load(*store);
    EXPECT_EQ(settings.GetWorkingDir(), m_documents);
    EXPECT_EQ(settings.GetDefaultProjectDir(), DefaultProjectDir());
    EXPECT_TRUE(wxFileName::DirExists(DefaultProjectDir()));
    EXPECT_EQ(settings.GetMediaFilesDir(), "");
    EXPECT_EQ(settings.GetProjectFileDir(), "");
    EXPECT_EQ(settings.GetAudioLevel(), 0.8);
    EXPECT_TRUE(settings.GetToolTipEnable());
    EXPECT_TRUE(settings.GetPlayKbdEnable());
    EXPECT_EQ(settings.GetOutputCodec(), 0);
    EXPECT_TRUE(settings.GetConsolidateAtSave());
    EXPECT_EQ(settings.GetRecordTrig(), 0);
    EXPECT_EQ(settings.GetRecordCountIn(), 4);
    EXPECT_EQ(settings.GetRecordThreshold(), -40.0f);
    EXPECT_FALSE(settings.GetInputMono());
    EXPECT_FALSE(settings.GetCreateProjectFolder());
    EXPECT_EQ(settings.GetDefaultAudioLevel(), 0.8f);
    // Nothing is written before SaveSettings.
    store->SetPath("/Global");
    EXPECT_EQ(store->GetNumberOfEntries(), 0u);
}

// Every key is written, in the table's order, and read back into the same field.
TEST_F(SettingsTest, SaveWritesTheFourteenKeysInOrderAndLoadReadsThemBack)
{
    std::filesystem::create_directories(m_dir / "work");
    std::filesystem::create_directories(m_dir / "projects");
    const wxString work((m_dir / "work").string());
    const wxString projects((m_dir / "projects").string());
    {
        auto store = OpenStore();
        CSettings settings = Load(*store);
        settings.SetMediaFilesDir("/media/x");
        settings.SetProjectFileDir("/sets");
        settings.SetDefaultProjectDir(projects);
        settings.SetToolTipEnable(false);
        settings.SetOutputCodec(2);
        settings.SetConsolidateAtSave(false);
        settings.SetRecordTrig(1);
        settings.SetRecordThreshold(-37.5f);
        settings.SetInputMono(true);
        settings.SetCreateProjectFolder(true);
        store->Write("/Global/WorkingDir", work);  // overwritten by the save below
        settings.SaveSettings();
    }
    const std::string text = VaskTest::ReadText(m_dir / "settings.conf");
    size_t at = text.find("[Global]");
    ASSERT_NE(at, std::string::npos);
    for (const char* key : kKeys) {
        const size_t next = text.find(std::string("\n") + key + "=", at);
        EXPECT_NE(next, std::string::npos) << key << " missing or out of order";
        if (next != std::string::npos)
            at = next;
    }

    auto store = OpenStore();
    CSettings again = Load(*store);
    EXPECT_EQ(again.GetWorkingDir(), m_documents);
    EXPECT_EQ(again.GetMediaFilesDir(), "/media/x");
    EXPECT_EQ(again.GetProjectFileDir(), "/sets");
    EXPECT_EQ(again.GetDefaultProjectDir(), projects);
    EXPECT_FALSE(again.GetToolTipEnable());
    EXPECT_TRUE(again.GetPlayKbdEnable());
    EXPECT_EQ(again.GetOutputCodec(), 2);
    EXPECT_FALSE(again.GetConsolidateAtSave());
    EXPECT_EQ(again.GetRecordTrig(), 1);
    EXPECT_EQ(again.GetRecordCountIn(), 4);
    EXPECT_EQ(again.GetRecordThreshold(), -37.5f);
    EXPECT_TRUE(again.GetInputMono());
    EXPECT_TRUE(again.GetCreateProjectFolder());
}

// Doubles come back bit for bit, whatever their digits.
TEST_F(SettingsTest, DoublesRoundTripExactly)
{
    const float thresholds[] = {-37.5f, -40.0f, -0.1f, -96.3f, 1e-7f};
    for (float threshold : thresholds) {
        {
            auto store = OpenStore();
            CSettings settings = Load(*store);
            settings.ResetAudioLevel();
            settings.SetRecordThreshold(threshold);
            settings.SaveSettings();
        }
        auto store = OpenStore();
        CSettings again = Load(*store);
        EXPECT_EQ(again.GetAudioLevel(), double(0.8f));
        EXPECT_EQ(again.GetRecordThreshold(), threshold);
        double raw = 0.0;
        ASSERT_TRUE(store->Read("/Global/RecordThreshold", &raw));
        EXPECT_EQ(raw, double(threshold));
    }
    const std::string text = VaskTest::ReadText(m_dir / "settings.conf");
    EXPECT_NE(text.find("AudioLevel=0.800000011920929\n"), std::string::npos) << text;
}


// The store expands variables as it reads and takes "\$" for "$": a folder text with dollars,
// percents and backslashes is saved so that it reads back as it was, through the file and
// through a second save.
TEST_F(SettingsTest, FolderTextsReadBackAsSavedWhateverTheirDollarsAndBackslashes)
{
    ASSERT_TRUE(wxSetEnv("VASK_SETTINGS_TEST_VAR", "expanded"));
    const char* const texts[] = {"$",          "\\$",         "\\\\$",      "/m/$VASK_SETTINGS_TEST_VAR",
                                 "/m/${VASK_SETTINGS_TEST_VAR}", "/m/$(VASK_SETTINGS_TEST_VAR)", "50%", "\\%",
                                 "C:\\media\\", "a$b\\",       "${open",     "\\\\\\$x"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        for (int save = 0; save < 2; ++save) {
            auto store = OpenStore();
            CSettings settings = Load(*store);
            if (save == 0) {
                settings.SetMediaFilesDir(text);
                settings.SetProjectFileDir(text);
            }
            settings.SaveSettings();
        }
        auto store = OpenStore();
        CSettings again = Load(*store);
        EXPECT_EQ(again.GetMediaFilesDir(), wxString(text));
        EXPECT_EQ(again.GetProjectFileDir(), wxString(text));
        wxString read;
        ASSERT_TRUE(ReadSetting(*store, "/Global/MediaFilesDir", read));
        EXPECT_EQ(read, wxString(text));
    }
    wxUnsetEnv("VASK_SETTINGS_TEST_VAR");
}
// A default level written as plain 0.8 stays 0.8 in the file.
TEST_F(SettingsTest, TheUnchangedLevelIsWrittenAsPointEight)
{
    {
        auto store = OpenStore();
        Load(*store).SaveSettings();
    }
    const std::string text = VaskTest::ReadText(m_dir / "settings.conf");
    EXPECT_NE(text.find("AudioLevel=0.8\n"), std::string::npos) << text;
    EXPECT_NE(text.find("RecordThreshold=-40\n"), std::string::npos) << text;
}

// The fix-ups of the working and default project folders, one row per stored state.
TEST_F(SettingsTest, FolderFixUps)
{
    std::filesystem::create_directories(m_dir / "kept");
    const wxString kept((m_dir / "kept").string());
    const wxString gone((m_dir / "gone").string());
    struct SCase {
        const char* name;
        wxString storedWorking;
        wxString storedDefault;
        bool documentsExist;
        wxString expectWorking;
        wxString expectDefault;
    };
    const wxString projectsUnderDocs = DefaultProjectDir();
    const SCase cases[] = {
        {"deleted working folder", gone, kept, true, m_documents, kept},
        {"existing folders kept", kept, kept, true, kept, kept},
        {"empty default project folder", kept, "", true, kept, projectsUnderDocs},
        {"deleted default project folder", kept, gone, true, kept, projectsUnderDocs},
        // Without a documents folder: the current folder, and no project folder can be made
        // one level under a missing folder, so it falls back to the working folder.
        {"no documents folder", gone, gone, false, m_current, m_current},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(m_dir / "docs");
        if (row.documentsExist)
            std::filesystem::create_directories(m_dir / "docs");
        auto store = OpenStore();
        store->DeleteAll();
        store->Write("/Global/WorkingDir", row.storedWorking);
        store->Write("/Global/DefaultProjectDir", row.storedDefault);
        CSettings settings = Load(*store);
        EXPECT_EQ(settings.GetWorkingDir(), row.expectWorking);
        EXPECT_EQ(settings.GetDefaultProjectDir(), row.expectDefault);
        EXPECT_EQ(wxFileName::DirExists(projectsUnderDocs), row.expectDefault == projectsUnderDocs);
    }
}

// Values the store cannot read as their type keep the default; readable ones are taken.
TEST_F(SettingsTest, UnreadableValuesGiveTheDefault)
{
    WriteStore("[Global]\nOutputCodec=abc\nRecordThreshold=x1\nAudioLevel=\nRecordCountIn=99999999999\n"
               "ToolTipEnable=maybe\nInputMono=1\nPlayKbdEnable=0\nRecordTrig= 1 \nConsolidateAtSave=false\n");
    auto store = OpenStore();
    CSettings settings = Load(*store);
    EXPECT_EQ(settings.GetOutputCodec(), 0);
    EXPECT_EQ(settings.GetRecordThreshold(), -40.0f);
    EXPECT_EQ(settings.GetAudioLevel(), 0.8);
    EXPECT_EQ(settings.GetRecordCountIn(), 4);
    EXPECT_TRUE(settings.GetToolTipEnable());
    EXPECT_TRUE(settings.GetInputMono());
    EXPECT_FALSE(settings.GetPlayKbdEnable());
    EXPECT_EQ(settings.GetRecordTrig(), 1);
    EXPECT_FALSE(settings.GetConsolidateAtSave());
}

// The stroke cache's budget lives beside "/Global": a readable positive value is taken, the
// rest read as unset (0); unset, it is not written, and a value set is written and read back.
TEST_F(SettingsTest, StrokeCacheBudgetIsReadAndWrittenOnlyWhenSet)
{
    const struct {
        const char* stored;
        int32_t expect;
    } rows[] = {{"512", 512}, {"-3", 0}, {"lots", 0}, {"", 0}};
    for (const auto& row : rows) {
        WriteStore(std::string("[Memory]\nStrokeCacheMB=") + row.stored + "\n");
        auto store = OpenStore();
        EXPECT_EQ(Load(*store).GetStrokeCacheMB(), row.expect) << row.stored;
    }

    WriteStore("");
    {
        auto store = OpenStore();
        CSettings settings = Load(*store);
        EXPECT_EQ(settings.GetStrokeCacheMB(), 0);
        settings.SaveSettings();
    }
    EXPECT_EQ(VaskTest::ReadText(m_dir / "settings.conf").find("StrokeCacheMB"), std::string::npos);
    {
        auto store = OpenStore();
        CSettings settings = Load(*store);
        settings.SetStrokeCacheMB(256);
        settings.SaveSettings();
    }
    auto store = OpenStore();
    EXPECT_EQ(Load(*store).GetStrokeCacheMB(), 256);
}

// The libraries reach the same object through their settings interfaces; changes stay in
// memory until SaveSettings.
TEST_F(SettingsTest, ServesTheProjectAndAudioSettings)
{
    auto store = OpenStore();
    CSettings settings = Load(*store);
    Kivo::TScopedService<Kivo::IProjectSettings> project(settings);
    Kivo::TScopedService<Kivo::IAudioSettings> audio(settings);
    Kivo::GetProjectSettings().SetProjectFileDir("/sets");
    EXPECT_EQ(settings.GetProjectFileDir(), "/sets");
    EXPECT_EQ(Kivo::GetProjectSettings().GetWorkingDir(), m_documents);
    EXPECT_EQ(Kivo::GetProjectSettings().GetDefaultProjectDir(), DefaultProjectDir());
    settings.SetRecordThreshold(-22.5f);
    settings.SetRecordTrig(1);
    EXPECT_EQ(Kivo::GetAudioSettings().GetRecordThreshold(), -22.5f);
    EXPECT_EQ(Kivo::GetAudioSettings().GetRecordTrig(), 1);
    EXPECT_FALSE(store->HasEntry("/Global/ProjectFileDir"));
    Kivo::GetAudioSettings().ResetAudioLevel();
    settings.SaveSettings();
    EXPECT_EQ(store->Read("/Global/ProjectFileDir", ""), "/sets");
    EXPECT_EQ(store->ReadDouble("/Global/AudioLevel", 0.0), double(0.8f));
}

// The recent-project list lives under "/FileHistory"; "/Global" is left alone.
TEST_F(SettingsTest, FileHistoryUsesItsOwnGroup)
{
    struct SHistory {
        void Load(const wxConfigBase& config) { m_loadPath = config.GetPath(); }
        void Save(wxConfigBase& config)
        {
            m_savePath = config.GetPath();
            config.Write("file1", "/p/a.vsmpproj");
        }
        wxString m_loadPath;
        wxString m_savePath;
    } history;
    auto store = OpenStore();
    CSettings settings = Load(*store);
    SaveFileHistory(settings, history);
    EXPECT_EQ(history.m_savePath, "/FileHistory");
    EXPECT_EQ(store->Read("/FileHistory/file1", ""), "/p/a.vsmpproj");
    LoadFileHistory(settings, history);
    EXPECT_EQ(history.m_loadPath, "/FileHistory");
    store->SetPath("/Window");
    settings.SaveSettings();
    EXPECT_EQ(store->GetPath(), "/Window");  // the caller's path is put back
    store->SetPath("/FileHistory");
    EXPECT_EQ(store->GetNumberOfEntries(), 1u);
    EXPECT_TRUE(store->HasEntry("/Global/WorkingDir"));
}

// Keys without a name, or with an empty group on their way, never reach the store.
TEST_F(SettingsTest, NamelessKeysAreRefusedAndTheRestStays)
{
    auto store = OpenStore();
    const struct {
        const char* key;
        bool usable;
    } keys[] = {{"", false},      {"/", false},         {"/Global/", false}, {"Global//Name", false},
                {"//Name", false}, {"/Global/Name", true}, {"Name", true},      {"/A/B/C", true}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(IsSettingKey(k.key), k.usable);
        EXPECT_EQ(WriteSetting(*store, k.key, "value"), k.usable);
        wxString value;
        EXPECT_EQ(ReadSetting(*store, k.key, value), k.usable);
        EXPECT_EQ(value, k.usable ? "value" : "");
    }
    store->Flush();
    const std::string text = VaskTest::ReadText(m_dir / "settings.conf");
    EXPECT_EQ(text.find("\n="), std::string::npos) << text;
    EXPECT_EQ(text.rfind("=", 0), std::string::npos) << text;
}

// A file with nameless entries: they are dropped, the rest of the file reads as before.
TEST_F(SettingsTest, NamelessEntriesOfAFileAreDropped)
{
    int dropped = -1;
    const wxString text = "[Global]\n=lost\nOutputCodec=3\n\t = x\n[Window]\nx=10\n=5";
    EXPECT_EQ(WithoutNamelessEntries(text, &dropped), "[Global]\nOutputCodec=3\n[Window]\nx=10\n");
    EXPECT_EQ(dropped, 3);
    EXPECT_EQ(WithoutNamelessEntries("a=1\nb=2", &dropped), "a=1\nb=2");
    EXPECT_EQ(dropped, 0);
    WriteStore(WithoutNamelessEntries(text).utf8_string());
    auto store = OpenStore();
    EXPECT_EQ(Load(*store).GetOutputCodec(), 3);
    EXPECT_EQ(store->Read("/Window/x", ""), "10");
}

// An entry and its twin marked "!" (the toolkit's mark of an entry the program may not change)
// are one entry, read the same before and after a save: the store kept both and answered with
// one of them before the save and the other after it.
TEST_F(SettingsTest, AnEntryAndItsMarkedTwinReadTheSameBeforeAndAfterASave)
{
    const std::filesystem::path path = m_dir / "settings.conf";
    WriteStore("[Global]\n\x8B=\nOutputCodec=2\n!OutputCodec=\n  !!RecordTrig=3\n");
    int32_t codecs[2] = {-1, -1};
    for (int32_t& codec : codecs) {
        auto store = OpenSettingsFile("vask", "", wxString(path.string()));
        CSettings settings = Load(*store);
        codec = settings.GetOutputCodec();
        EXPECT_EQ(settings.GetRecordTrig(), 3);
        settings.SaveSettings();
        EXPECT_TRUE(store->Flush());
    }
    EXPECT_EQ(codecs[0], codecs[1]);
    // The later of two values of one name counts: an empty one leaves the default.
    EXPECT_EQ(codecs[0], 0);
    EXPECT_EQ(VaskTest::ReadText(path).find('!'), std::string::npos) << VaskTest::ReadText(path);
}

// The program's store on a file with nameless entries opens without the toolkit's assert and
// reads the other entries; the file stays as it was until the content changes, and a change
// writes every other entry back (not at all on a full disk).
TEST_F(SettingsTest, TheProgramsStoreOpensAFileWithNamelessEntries)
{
    const std::string text = "[Global]\n=lost\nOutputCodec=3\nWorkingDir=" + m_documents.utf8_string() +
                             "\n[Window]\nx=10\n  =5\n[FileHistory]\nfile1=/a/b.vsmpproj\n";
    const std::filesystem::path path = m_dir / "settings.conf";
    WriteStore(text);
    int dropped = 0;
    auto store = OpenSettingsFile("vask", "", wxString(path.string()), &dropped);
    ASSERT_TRUE(store);
    EXPECT_EQ(dropped, 2);
    CSettings settings = Load(*store);
    EXPECT_EQ(settings.GetOutputCodec(), 3);
    EXPECT_EQ(store->Read("/Window/x", ""), "10");
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(VaskTest::ReadText(path), text) << "a flush without a change leaves the file";

    settings.SetOutputCodec(5);
    settings.SaveSettings();
    for (const auto fault : {Kivo::FileSystem::EWriteFault::kWrite, Kivo::FileSystem::EWriteFault::kClose}) {
        Kivo::FileSystem::FailWriteAt(fault, 1);
        EXPECT_FALSE(store->Flush());
        Kivo::FileSystem::FailWriteAt(fault, 0);
        EXPECT_EQ(VaskTest::ReadText(path), text) << "a full disk leaves the file";
    }
    EXPECT_TRUE(store->Flush());
    store.reset();
    const std::string saved = VaskTest::ReadText(path);
    EXPECT_EQ(saved.find("\n="), std::string::npos) << saved;
    EXPECT_EQ(saved.find("lost"), std::string::npos) << saved;
    auto again = OpenStore();
    EXPECT_EQ(Load(*again).GetOutputCodec(), 5);
    EXPECT_EQ(again->Read("/Window/x", ""), "10");
    EXPECT_EQ(again->Read("/FileHistory/file1", ""), "/a/b.vsmpproj");
    EXPECT_EQ(again->Read("/Global/WorkingDir", ""), m_documents);

    // A file without them opens as it is; a missing one is written at the first change.
    dropped = -1;
    EXPECT_EQ(OpenSettingsFile("vask", "", wxString(path.string()), &dropped)->Read("/Window/x", ""), "10");
    EXPECT_EQ(dropped, 0);
    const std::filesystem::path fresh = m_dir / "sub" / "new.conf";
    std::filesystem::create_directories(fresh.parent_path());
    auto created = OpenSettingsFile("vask", "", wxString(fresh.string()));
    EXPECT_TRUE(created->Flush());
    EXPECT_FALSE(std::filesystem::exists(fresh)) << "nothing to write yet";
    EXPECT_TRUE(created->Write("/Global/OutputCodec", 4L));
    EXPECT_TRUE(created->Flush());
    EXPECT_EQ(OpenStore()->Read("/Global/OutputCodec", 0L), 5) << "the other file is untouched";
    EXPECT_NE(VaskTest::ReadText(fresh).find("OutputCodec=4"), std::string::npos);
}

}  // namespace
