/*
 * Feeds index documents to the engine and checks the records, the error texts and the choice
 * between the cached index and a fetched one. The index is written to the scratch folder first,
 * because the engine has already loaded it when MakeEngine returns. Parse errors are posted as GUI
 * tasks and reach the recording prompt only when the test calls RunPosted. The update tests add a
 * manual clock and a local HTTP server, so that the age of the cache and the answer to a fetch are
 * both under control.
 */
#include <gtest/gtest.h>

#include <wx/filename.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/SniffedNames.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tumo/NameHash.h"

using Kivo::SoundLibrary::CSoundLibrary;
using Kivo::SoundLibrary::SIndexData;

namespace VaskTest {
namespace {

std::string Fixture()
{
    return ReadText(DataDir() / "index.xml");
}

// A document with the given "sound_libraries" content.
std::string WithLibraries(const std::string& libraries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ostrel><sound_libraries>" + libraries +
           "</sound_libraries></ostrel>";
}

class SoundLibraryIndex : public CLibraryTest {
protected:
    // The parse errors of LoadIndex on this document, and the records it left.
    std::vector<std::string> LoadErrors(CSoundLibrary& engine, const std::string& document)
    {
        WriteText(IndexPath(), document);
        // Runs tasks left over from earlier loads and then clears their boxes, so that the texts
        // returned belong to this document alone.
        m_posted.RunPosted();
        m_prompt.m_boxes.clear();
        // Loads on the calling thread, so the records can be compared as soon as this returns,
        // while the error boxes still wait in the posted tasks.
        engine.LoadIndex();
        EXPECT_TRUE(m_prompt.m_boxes.empty()) << "boxes are shown on the GUI thread only";
        m_posted.RunPosted();
        for (const auto& box : m_prompt.m_boxes)
            EXPECT_EQ("XML parsing error", box.m_title);
        return m_prompt.Texts();
    }
};

TEST_F(SoundLibraryIndex, FixtureRecords)
{
    WriteText(IndexPath(), Fixture());
    auto engine = MakeEngine();
    const SIndexData index = engine->GetIndex();
    EXPECT_EQ("2024-05-17 12:00", index.date);
    ASSERT_EQ(2u, index.libraries.size());
    const auto& grand = index.libraries[0].banks.at(0);
    EXPECT_EQ("Pianos", index.libraries[0].name);
    EXPECT_EQ("piano", index.libraries[0].type);
    // The category packs two 16-bit numbers: 0x00020001 holds 2 in the upper half and 1 in the
    // lower.
    EXPECT_EQ(0x00020001, grand.GetCategory());
    const auto& item = grand.instruments.at(0).items.at(0);
    EXPECT_EQ("Bright Upright", item.name);
    EXPECT_EQ("Upright piano", item.description);
    EXPECT_EQ("5.3", item.version);
    // Sizes are kept in bytes: 1536000 is 1500 kB.
    EXPECT_EQ(1536000, item.files.at(0).size);
    // A named item keeps its name and still carries the instrument's description.
    const auto& strings = index.libraries[1].banks.at(0).instruments.at(0).items;
    EXPECT_EQ("Strings A Old", strings.at(0).name);
    EXPECT_EQ("Bowed", strings.at(0).description);
    // Sizes are 64-bit: 2097153 kB is above 2 GiB.
    EXPECT_EQ(int64_t(2097153) * 1024, engine->GetFileSize("https://lib.test/samples/Choir_5.0.vsmp"));

    ASSERT_EQ(3u, index.devices.size());
    EXPECT_EQ((std::vector<int32_t>{12, 14}), index.devices[1].deviceIds);
    EXPECT_EQ(51, index.devices[2].version);
    EXPECT_EQ(7, engine->GetApplicationInfo().version);
    EXPECT_EQ("https://lib.test/setup.exe", engine->GetApplicationInfo().urlWin);
    EXPECT_EQ(512, engine->GetInstrumentInfo(40).version);
    // An id without a record answers version 0 instead of failing.
    EXPECT_EQ(0, engine->GetInstrumentInfo(41).version);

    wxString title;
    wxString type;
    wxString bank;
    // The address names another host, yet the record is found through the file name at its end.
    engine->DescribeFile(title, "https://elsewhere/x/Bright_Upright_5.3.vpno", &type, &bank);
    EXPECT_EQ("Bright Upright Lrg", title);
    EXPECT_EQ("piano", type);
    EXPECT_EQ("Grand", bank);
    // For a file the index does not know, the title falls back to the file name, the type is left
    // as the caller set it, and a null bank pointer is accepted.
    wxString otherType = "kept";
    engine->DescribeFile(title, "https://lib.test/none.vsmp", &otherType, nullptr);
    EXPECT_EQ("none.vsmp", title);
    EXPECT_EQ("kept", otherType);
    // Without this run the check below would pass even with errors pending.
    m_posted.RunPosted();
    EXPECT_TRUE(m_prompt.m_boxes.empty());
}

TEST_F(SoundLibraryIndex, FileNamesAreRegisteredWithTheirLowerVersions)
{
    WriteText(IndexPath(), Fixture());
    auto engine = MakeEngine();
    // This is the registry installed by the fixture, so names learned here do not reach other
    // tests.
    auto& names = Kivo::FileManager::Util::CSniffedNames::Get();
    // A file at version 5.3 also registers each lower minor version down to 5.0, so a sound saved
    // under an older name can still be named from its hash.
    for (const char* name : {"Bright Upright 5.3", "Bright Upright 5.2", "Bright Upright 5.1", "Bright Upright 5.0"})
        EXPECT_EQ(name, names.GetName(0, Tumo::MurmurHash2(name))) << name;
    // Names are kept per partition: the same hash is known under 1 and unknown under 0.
    EXPECT_EQ("Strings_A", names.GetName(1, Tumo::MurmurHash2("Strings_A")));
    EXPECT_EQ("", names.GetName(0, Tumo::MurmurHash2("Strings_A")));
}

TEST_F(SoundLibraryIndex, ErrorTextsAndWhatEachDrops)
{
    // One engine serves all the cases, so each load must also replace the records of the case
    // before it. A case that expects no banks would fail if old ones stayed.
    auto engine = MakeEngine();
    // A valid bank that the cases place before or after a faulty element to show how far the
    // damage reaches. A fault inside a bank costs that bank alone: its neighbours stay, whether
    // they come before or after it.
    const std::string bank = "<bank name=\"Ok\"><instrument name=\"I\"><item version=\"1\"><file url=\"u/ok.vsmp\"/>"
                             "</item></instrument></bank>";
    // Faults higher up cost more. A foreign child in a library drops that library with its valid
    // banks, as L is lost while A stays. A foreign child between libraries ends the list, so A is
    // kept and C after it is not read.
    const struct {
        const char* name;
        std::string document;
        // Expected in the order of the document. A bad device version does not end the device
        // list, since the organ element after it is still reported, and each of the three
        // applications sections reports its own fault.
        std::vector<std::string> errors;
        std::vector<std::string> banks;  // "lib/bank" left
    } cases[] = {
        {"category single",
         WithLibraries("<lib name=\"L\">" + bank + "<bank name=\"B\" category=\"3\"/></lib>"),
         {"Bad XML format. bank attribute 'category' malformed. Expected format \"x,y\""},
         {"L/Ok"}},
        {"category second",
         WithLibraries("<lib name=\"L\"><bank name=\"B\" category=\"3,x\"/>" + bank + "</lib>"),
         {"Bad XML format. bank attribute 'category' malformed. Second arg not integer"},
         {"L/Ok"}},
        {"category first",
         WithLibraries("<lib name=\"L\"><bank name=\"B\" category=\",3\"/></lib>"),
         {"Bad XML format. bank attribute 'category' malformed. First arg not integer"},
         {}},
        {"item without version",
         WithLibraries("<lib name=\"L\"><bank name=\"B\"><instrument><item><file url=\"a\"/></item></instrument>"
                       "</bank>" + bank + "</lib>"),
         {"Bad XML format. Invalid 'item' tag"},
         {"L/Ok"}},
        {"file without url",
         WithLibraries("<lib name=\"L\"><bank name=\"B\"><instrument><item version=\"1\"><file url=\"\"/></item>"
                       "</instrument></bank></lib>"),
         {"Bad XML format. Invalid 'item' tag"},
         {}},
        {"non-item child", WithLibraries("<lib name=\"L\"><bank name=\"B\"><instrument><x/></instrument></bank></lib>"),
         {"Bad XML format. Expected 'item' tag"}, {}},
        {"non-instrument child", WithLibraries("<lib name=\"L\"><bank name=\"B\"><x/></bank></lib>"),
         {"Bad XML format. Expected 'instrument' tag"}, {}},
        {"non-bank child drops the library",
         WithLibraries("<lib name=\"A\">" + bank + "</lib><lib name=\"L\">" + bank + "<x/>" + bank + "</lib>"),
         {"Bad XML format expected 'bank' tag"},
         {"A/Ok"}},
        {"non-lib child", WithLibraries("<lib name=\"A\">" + bank + "</lib><x/><lib name=\"C\">" + bank + "</lib>"),
         {"Bad XML format expected 'lib' tag"}, {"A/Ok"}},
        {"unknown root child",
         "<ostrel><sound_libraries><lib name=\"A\">" + bank + "</lib></sound_libraries><x/>"
         "<sound_libraries><lib name=\"C\"/></sound_libraries></ostrel>",
         {"Bad XML format expected 'sound_libraries' tag"}, {"A/Ok"}},
        {"devices", "<ostrel><supported_devices><piano version=\"v\"/><organ/><sample/></supported_devices></ostrel>",
         {"Bad XML format. supported_devices item expected valid 'version' attribute",
          "Bad XML format. 'supported_devices' expected 'piano' or 'sample' tag"},
         {}},
        {"applications",
         "<ostrel><applications><apps><x/></apps></applications><applications><y/></applications>"
         "<applications><instruments><z/></instruments></applications></ostrel>",
         {"Bad XML format. 'apps' expected 'app' tag",
          "Bad XML format. 'applications' expected 'apps' or 'instruments' tag",
          "Bad XML format. 'instruments' expected 'instrument' tag"},
         {}},
    };
    for (const auto& c : cases) {
        // LoadErrors has to come first, as it performs the load whose records are collected below.
        EXPECT_EQ(c.errors, LoadErrors(*engine, c.document)) << c.name;
        std::vector<std::string> banks;
        for (const auto& library : engine->GetIndex().libraries)
            for (const auto& b : library.banks)
                banks.push_back((library.name + "/" + b.name).utf8_string());
        EXPECT_EQ(c.banks, banks) << c.name;
    }
}

// A document with another root is reported but replaces nothing, unlike one with the right root
// and faulty content, which replaces the earlier records with whatever could be read.
TEST_F(SoundLibraryIndex, WrongRootKeepsTheRecords)
{
    WriteText(IndexPath(), Fixture());
    auto engine = MakeEngine();
    EXPECT_EQ((std::vector<std::string>{"Bad XML format"}),
              LoadErrors(*engine, "<?xml version=\"1.0\"?><html><body/></html>"));
    EXPECT_EQ(2u, engine->GetIndex().libraries.size());
    // A document that does not load at all changes nothing and says nothing.
    EXPECT_TRUE(LoadErrors(*engine, "<ostrel><unclosed></ostrel>").empty());
    EXPECT_EQ(2u, engine->GetIndex().libraries.size());
}

class SoundLibraryUpdate : public SoundLibraryIndex {
protected:
    void SetUp() override
    {
        WriteText(IndexPath(), Fixture());
        // The clock stands in the second the cache was written.
        const int64_t written = wxFileName(wxString::FromUTF8(IndexPath())).GetModificationTime().GetTicks();
        // The file time is taken in whole seconds and the clock in milliseconds. Half a second is
        // added, so the clock is in the same second as the file and an advance of 1000 ms lands in
        // the next one.
        m_clock.SetWallMillis(written * 1000 + 500);
    }
    Kivo::CManualClock m_clock;
    // Declared after the clock, so it is destroyed first and never outlives the object it refers
    // to.
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    CLocalHttpServer m_server;
    CRecordingStatusBar m_statusBar;
    CRecordingListener m_listener;
};

TEST_F(SoundLibraryUpdate, FreshCacheIsNotFetchedAgain)
{
    auto engine = MakeEngine(m_server.Url("/"));
    engine->SetStatusBarDispatcher(&m_statusBar);
    // Added after the engine's own first load, so the count below covers only the requested
    // update.
    engine->AddListener(&m_listener);
    // With false, the age of the cache decides whether the server is asked. The request runs on
    // the worker, hence the wait before anything is checked.
    engine->RequestIndexUpdate(false);
    WaitIdle(*engine);
    EXPECT_TRUE(m_server.Requests().empty());
    EXPECT_TRUE(m_statusBar.Has("Updating Sound Library...", false));
    EXPECT_TRUE(m_statusBar.Has("Using Cached Sound Library", false));
    // Listeners are told even when the cached index is used.
    EXPECT_EQ(1, m_listener.Updates());

    // A second later the cache is stale; a good document replaces it.
    std::string newer = Fixture();
    // 16 is the length of the date text, so only the date differs from the cached document.
    newer.replace(newer.find("2024-05-17 12:00"), 16, "2024-06-01 08:00");
    m_server.SetRoute("/ostrel_sound_libraries.xml", Answer(200, newer));
    // Moves the clock from .5 of the second of writing to .5 of the next, which is enough to make
    // the cache stale.
    m_clock.Advance(1000);
    engine->RequestIndexUpdate(false);
    WaitIdle(*engine);
    // The request list covers the whole test, so one entry also proves that the first update sent
    // nothing.
    EXPECT_EQ((std::vector<std::string>{"/ostrel_sound_libraries.xml"}), m_server.Requests());
    EXPECT_TRUE(m_statusBar.Has("Sound Library Updated", false));
    EXPECT_EQ("2024-06-01 08:00", engine->GetIndex().date);
    // The cache receives the document exactly as it was served.
    EXPECT_EQ(newer, ReadText(IndexPath()));
    engine->RemoveListener(&m_listener);
}

TEST_F(SoundLibraryUpdate, PageThatIsNoIndexLeavesTheCache)
{
    auto engine = MakeEngine(m_server.Url("/"));
    engine->SetStatusBarDispatcher(&m_statusBar);
    // Three kinds of refusal: well-formed XML with a foreign root, text that is no XML, and the
    // right root under status 404, where the status alone must decide.
    const struct {
        SRoute route;
    } cases[] = {
        {Answer(200, "<html><body>Sign in</body></html>")},
        {Answer(200, "not xml at all")},
        {Answer(404, "<ostrel/>")},
    };
    for (const auto& c : cases) {
        m_server.SetRoute("/ostrel_sound_libraries.xml", c.route);
        EXPECT_FALSE(engine->UpdateIndex(true));
        // The cache is compared byte for byte, so a partly written or reformatted file would show
        // up here.
        EXPECT_EQ(Fixture(), ReadText(IndexPath()));
        EXPECT_FALSE(TempLeftBeside(IndexPath()));
    }
    // The 404 route is still set. The queued update therefore fails as well and must fall back to
    // the records already loaded.
    engine->RequestIndexUpdate(true);
    WaitIdle(*engine);
    EXPECT_TRUE(m_statusBar.Has("Using Cached Sound Library", false));
    EXPECT_EQ(2u, engine->GetIndex().libraries.size());
}

}  // namespace
}  // namespace VaskTest
