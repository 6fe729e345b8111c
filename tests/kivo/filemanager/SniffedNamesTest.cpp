/*
 * Checks the registry that maps name hashes back to sound names, in table 0 for pianos and table 1
 * for the sample library. Both tables start from the factory records built into the resources, and
 * learned names are added on top, so the tests measure learning as a count above the factory
 * count. They cover lookup, the versions added with a learned name, the XML file that Save writes
 * and Load reads, use from a second thread, and the process-wide instance saved at exit.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <thread>

#include <wx/mstream.h>

#include "FileManagerTestUtil.h"
#include "kivo/app/AppExit.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/SniffedNames.h"
#include "kivo/filemanager/names/SoundName.h"
#include "kivo/filesystem/StandardFolders.h"
#include "resources/Resources.h"
#include "tumo/NameHash.h"

using namespace Kivo::FileManager::Util;
using FmTest::Wx;

namespace {

// Record counts of the two factory resources. GetCount includes the factory names, so nearly every
// expectation below adds to these, and they must change together with the resources.
constexpr size_t kFactory0 = 118;
constexpr size_t kFactory1 = 2029;

// Values go in without XML escaping, so a name holding a quote, an ampersand or a less-than sign
// would make the document malformed.
std::string Document(const std::string& version, const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root version=\"" + version + "\">\n";
    for (const auto& [map, name] : entries)
        doc += "  <entry map=\"" + map + "\" name=\"" + name + "\"/>\n";
    return doc + "</root>\n";
}

// Splits a resource into records of a fixed width. A name ends at its first zero byte or at the
// full width, and a partial record at the end is dropped. An unknown resource gives an empty list,
// which the count assertions in the first test then catch.
std::vector<std::string> Records(const char* resource, size_t width)
{
    const Resources::SResource* r = Resources::Find(resource);
    std::vector<std::string> names;
    if (!r)
        return names;
    for (size_t i = 0; i + width <= r->m_size; i += width) {
        const char* p = reinterpret_cast<const char*>(r->m_data) + i;
        names.emplace_back(p, strnlen(p, width));
    }
    return names;
}

}  // namespace

TEST(SniffedNames, FactoryTablesKeepTheirRules)
{
    const auto piano = Records("names/piano.names", kPianoRecordBytes);
    const auto library = Records("names/samplib.names", kLibraryRecordBytes);
    ASSERT_EQ(piano.size(), kFactory0);
    ASSERT_EQ(library.size(), kFactory1);
    // One set serves both tables, so a hash shared between a piano and a library name fails too.
    // Names are looked up by hash alone, and two names with one hash could not be told apart.
    std::set<uint32_t> hashes;
    for (const auto* table : {&piano, &library})
        for (const std::string& name : *table) {
            EXPECT_TRUE(hashes.insert(Tumo::MurmurHash2(name)).second) << name;
            EXPECT_LT(name.size(), table == &piano ? kPianoRecordBytes : kLibraryRecordBytes);
        }
    // Only piano names must carry a version number; -1 is the parser's answer when there is none.
    for (const std::string& name : piano)
        EXPECT_NE(ParseSoundName(name, false).GetVersionNumber(), -1) << name;

    VaskTest::CScratchDir dir;
    CSniffedNames names(Wx(dir / "sniffed_names.xml"));
    EXPECT_EQ(names.GetCount(0), kFactory0);
    EXPECT_EQ(names.GetCount(1), kFactory1);
    // A name is found only in its own table, and a table index out of range gives an empty name.
    EXPECT_EQ(names.GetName(0, Tumo::MurmurHash2(piano[5])), piano[5]);
    EXPECT_EQ(names.GetName(1, Tumo::MurmurHash2(piano[5])), "");
    EXPECT_EQ(names.GetName(2, Tumo::MurmurHash2(piano[5])), "");
}

TEST(SniffedNames, Tables)
{
    // Table names match exactly, including case, so "piano" is refused.
    int table = -1;
    EXPECT_TRUE(CSniffedNames::GetTable("Piano", table));
    EXPECT_EQ(table, 0);
    EXPECT_TRUE(CSniffedNames::GetTable("Samp Lib", table));
    EXPECT_EQ(table, 1);
    EXPECT_FALSE(CSniffedNames::GetTable("piano", table));
    EXPECT_FALSE(CSniffedNames::GetTable("Program", table));
}

TEST(SniffedNames, LearningAddsLowerMinorVersions)
{
    struct SCase {
        std::string name;
        std::vector<std::string> added;  // besides the name itself
    };
    // The versions expected for 5.150: the walk down starts at 99, not 149, which gives 100 names,
    // 5.99 to 5.0.
    std::vector<std::string> down99;
    for (int k = 99; k >= 0; --k)
        down99.push_back("Grand Learned 5." + std::to_string(k));
    // The minor number is read as a value: 5.05 counts as 5, and since "5.5" is a different text
    // it is added as well, making seven names in all. A bare "5.3" or a name with no version adds
    // nothing but itself.
    const SCase cases[] = {
        {"Grand Learned 5.3", {"Grand Learned 5.2", "Grand Learned 5.1", "Grand Learned 5.0"}},
        {"Grand Learned 5.150", down99},
        {"Grand Learned 5.05",
         {"Grand Learned 5.5", "Grand Learned 5.4", "Grand Learned 5.3", "Grand Learned 5.2", "Grand Learned 5.1",
          "Grand Learned 5.0"}},
        {"5.3", {}},
        {"Grand Learned", {}},
    };
    for (const SCase& c : cases) {
        VaskTest::CScratchDir dir;
        CSniffedNames names(Wx(dir / "sniffed_names.xml"));
        names.AddName(0, c.name);
        EXPECT_TRUE(names.Contains(0, c.name)) << c.name;
        for (const std::string& v : c.added)
            EXPECT_EQ(names.GetName(0, Tumo::MurmurHash2(v)), v) << c.name;
        // The total is compared with the distinct names, so a version added beyond the list fails
        // as well as one left out.
        std::set<std::string> distinct(c.added.begin(), c.added.end());
        distinct.insert(c.name);
        EXPECT_EQ(names.GetCount(0), kFactory0 + distinct.size()) << c.name;
        EXPECT_EQ(names.GetCount(1), kFactory1) << c.name;
    }
}

TEST(SniffedNames, SaveAndLoad)
{
    VaskTest::CScratchDir dir;
    // The test does not create "sub" itself, so Save has to.
    const auto path = dir / "sub" / "sniffed_names.xml";
    const auto piano = Records("names/piano.names", kPianoRecordBytes);
    {
        CSniffedNames names(Wx(path));
        names.AddSingleName(0, "Learned Piano");
        names.AddSingleName(0, piano[0]);     // collides with a factory name: not learned
        names.AddSingleName(1, piano[0]);     // a factory piano name learned for the library table
        names.AddSingleName(1, "caf\xe9 Pad");  // Windows-1252, not ASCII: kept, not written
        // There is no table 5, so this name is dropped and must not reach the file.
        names.AddSingleName(5, "Nowhere");
        names.AddName(0, wxString(L"Caf\u00e9 \u4e00"));  // no Windows-1252 form: ignored
        names.Save();
    }
    const std::string text = VaskTest::ReadText(path);
    EXPECT_EQ(text.find("caf"), std::string::npos);
    EXPECT_EQ(text.find("Nowhere"), std::string::npos);
    // Newest first; the factory name under the table it was learned into.
    EXPECT_LT(text.find("<entry map=\"1\" name=\"" + piano[0] + "\"/>"), text.find("<entry map=\"0\" name=\"Learned Piano\"/>"));
    EXPECT_EQ(text.find("map=\"0\" name=\"" + piano[0]), std::string::npos);

    CSniffedNames back(Wx(path));
    back.Load();
    // One learned name comes back per table: "Learned Piano" in table 0 and the factory piano name
    // in table 1. The other four additions leave no trace.
    EXPECT_EQ(back.GetCount(0), kFactory0 + 1);
    EXPECT_EQ(back.GetCount(1), kFactory1 + 1);
    EXPECT_EQ(back.GetName(0, Tumo::MurmurHash2(std::string("Learned Piano"))), "Learned Piano");
    EXPECT_EQ(back.GetName(1, Tumo::MurmurHash2(piano[0])), piano[0]);
}

TEST(SniffedNames, LoadStopsAtTheFirstBadEntry)
{
    // The learned count is the sum over both tables. Entries read before the bad one are kept, and
    // those after it are not reached.
    struct SCase {
        std::string text;
        size_t learned;
    };
    const std::string longName(129, 'x');
    // "A 1.2" counts as 3 because loading also adds 1.1 and 1.0. The document with an unclosed
    // root gives 0 although its entry is complete, so a malformed file is refused as a whole,
    // unlike a bad entry.
    const SCase cases[] = {
        {Document("1", {{"0", "A"}, {"1", "B"}}), 2},
        {Document("2", {{"0", "A"}, {"1", "B"}}), 0},
        {Document("x", {{"0", "A"}}), 0},
        {Document("1", {{"0", "A"}, {"2", "B"}, {"1", "C"}}), 1},
        {Document("1", {{"0", "A"}, {"-1", "B"}, {"1", "C"}}), 1},
        {Document("1", {{"0", "A"}, {"z", "B"}}), 1},
        {Document("1", {{"0", "A"}, {"1", longName}, {"1", "C"}}), 1},
        {Document("1", {{"0", "A"}, {"1", "caf\xc3\xa9"}, {"1", "C"}}), 1},
        {"<root version=\"1\"><entry map=\"0\"/><entry map=\"0\" name=\"A\"/></root>", 0},
        {"<root version=\"1\"><entry map=\"0\" name=\"A 1.2\"/></root>", 3},
        {"<root version=\"1\"><entry map=\"0\" name=\"A\"/>", 0},
        {"", 0},
    };
    for (const SCase& c : cases) {
        VaskTest::CScratchDir dir;
        VaskTest::WriteText(dir / "n.xml", c.text);
        CSniffedNames names(Wx(dir / "n.xml"));
        names.Load();
        EXPECT_EQ(names.GetCount(0) + names.GetCount(1) - kFactory0 - kFactory1, c.learned) << c.text;

        // The same bytes from memory read the same, and write what Save writes to the file.
        CSniffedNames fromMemory(Wx(dir / "other.xml"));
        wxMemoryInputStream in(c.text.data(), c.text.size());
        fromMemory.Load(in);
        EXPECT_EQ(fromMemory.GetCount(0), names.GetCount(0)) << c.text;
        EXPECT_EQ(fromMemory.GetCount(1), names.GetCount(1)) << c.text;
        wxMemoryOutputStream out;
        ASSERT_TRUE(fromMemory.Save(out));
        // This replaces the input file, so it has to come after Load. It writes a fresh document
        // even where the old one was refused.
        names.Save();
        std::string written(out.GetLength(), '\0');
        out.CopyTo(written.data(), written.size());
        EXPECT_EQ(written, VaskTest::ReadText(dir / "n.xml")) << c.text;
    }
    // Registries share the factory names only: what one learns, another does not know.
    VaskTest::CScratchDir dir;
    CSniffedNames first(Wx(dir / "a.xml"));
    CSniffedNames second(Wx(dir / "b.xml"));
    first.AddSingleName(1, "Only In First");
    EXPECT_TRUE(first.Contains(1, "Only In First"));
    EXPECT_FALSE(second.Contains(1, "Only In First"));
    EXPECT_FALSE(first.Contains(0, "Only In First"));
    EXPECT_EQ(second.GetCount(1), kFactory1);
    EXPECT_EQ(first.GetCount(1), kFactory1 + 1);
}

TEST(SniffedNames, ReadOnlyFileIsNeverOverwritten)
{
    VaskTest::CScratchDir dir;
    const auto path = dir / "n.xml";
    const std::string original = Document("1", {{"0", "Kept"}});
    VaskTest::WriteText(path, original);
    ::chmod(path.c_str(), 0444);
    CSniffedNames names(Wx(path));
    names.Load();
    names.AddName(0, "Another");
    names.Save();
    EXPECT_EQ(VaskTest::ReadText(path), original);
    // The folder must hold nothing but the original file, so a failed save may not leave a
    // temporary file beside it.
    EXPECT_EQ(FmTest::ListFolder(dir.Path()), (std::vector<std::string>{"n.xml"}));
}

TEST(SniffedNames, LearningFromAnotherThread)
{
    VaskTest::CScratchDir dir;
    CSniffedNames names(Wx(dir / "n.xml"));
    // Each call learns three names, such as "Worker Pad 7.2", 7.1 and 7.0, so 300 calls add 900.
    std::thread worker([&] {
        for (int i = 0; i < 300; ++i)
            names.AddName(1, "Worker Pad " + std::to_string(i) + ".2");
    });
    // How many names the main thread finds depends on timing, so only the upper bound is checked.
    // The exact count is read after the join, when the worker has finished.
    size_t seen = 0;
    for (int i = 0; i < 300; ++i)
        seen += names.GetName(1, Tumo::MurmurHash2("Worker Pad " + std::to_string(i) + ".0")).empty() ? 0 : 1;
    worker.join();
    EXPECT_LE(seen, 300u);
    EXPECT_EQ(names.GetCount(1), kFactory1 + 900);
}

// The installed registry is answered while its guard lives, and Free leaves it alone; without
// one, the process's own is built from the user data folder and saved at exit.
TEST(SniffedNames, ProcessWideRegistrySavesAtExit)
{
    VaskTest::CScratchDir home;
    const char* saved = std::getenv("HOME");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    const std::string savedHome = saved ? saved : "";
    ::setenv("HOME", home.Path().c_str(), 1);
    // Asked for after HOME has been changed, so the folder lies in the scratch directory and not
    // in the real user's data.
    const wxString folder = Kivo::FileSystem::GetUserDataFolder();
    {
        CSniffedNames own(wxString::FromUTF8((home.Path() / "own.xml").string()));
        Kivo::TScopedService<CSniffedNames> install(own);
        EXPECT_EQ(&CSniffedNames::Get(), &own);
        CSniffedNames::Get().AddName(0, "Scoped Piano");
        CSniffedNames::Free();
        EXPECT_EQ(&CSniffedNames::Get(), &own);
    }
    // The guard is gone, so this is the process's own registry. Its plain factory count shows that
    // "Scoped Piano" stayed in the installed one.
    CSniffedNames& names = CSniffedNames::Get();
    EXPECT_EQ(&names, &CSniffedNames::Get());
    EXPECT_EQ(names.GetCount(0), kFactory0);
    names.AddName(0, "Exit Piano");
    // Runs the exit handlers early, which save the registry. The reference taken above must not be
    // used after this; the code below calls Get again.
    Kivo::CAppExit::RunAll();
    const std::string text = VaskTest::ReadText(std::string(folder.fn_str()) + "/sniffed_names.xml");
    EXPECT_NE(text.find("name=\"Exit Piano\""), std::string::npos);
    EXPECT_EQ(text.find("Scoped Piano"), std::string::npos);
    // Built again, it reads the names back.
    EXPECT_EQ(CSniffedNames::Get().GetCount(0), kFactory0 + 1);
    // Dropped so that a later test does not get a registry bound to this scratch folder.
    CSniffedNames::Free();
    ::setenv("HOME", savedHome.c_str(), 1);
}
