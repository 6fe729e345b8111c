// What a bundle needs on the instrument and what its files take now, per partition folder,
// against a model of the instrument's partitions and a scripted library and size look-up.

#include <map>

#include <gtest/gtest.h>

#include "kivo/filemanager/feature/BundleSpace.h"
#include "tests/kivo/filemanager/feature/FeatureTestUtil.h"
#include "tests/kivo/filemanager/util/UtilTestModel.h"

namespace {

using namespace Kivo::FileManager::Feature;
using FmUtilTest::CFakeCommand;

// Answers from tables that the tests fill. The keys differ: addresses are found by the bare name
// ("lib"), while local and library sizes are found by the name with its extension ("lib.vsmp4"). A
// missing entry gives an empty address or -1.
class CScriptedLookup : public IBundleSpaceLookup {
public:
    wxString GetFileUrl(const wxString& name) override
    {
        // Recorded before the search, so names the library does not know are noted too.
        m_asked.push_back(name);
        const auto it = m_urls.find(name);
        return it == m_urls.end() ? wxString() : it->second;
    }
    bool IsOnInstrument(const wxString& url) override { return m_onInstrument.count(url) > 0; }
    int64_t GetLocalFileSize(const wxString& path) override
    {
        const auto it = m_localSizes.find(wxFileName(path).GetFullName());
        return it == m_localSizes.end() ? -1 : it->second;
    }
    int64_t GetLibraryFileSize(const wxString& name) override
    {
        const auto it = m_librarySizes.find(name);
        return it == m_librarySizes.end() ? -1 : it->second;
    }

    std::map<wxString, wxString> m_urls;
    std::set<wxString> m_onInstrument;
    std::map<wxString, int64_t> m_localSizes, m_librarySizes;
    std::vector<wxString> m_asked;
};

using FeatureTest::File;

class BundleSpace : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Program counts its room in locations.
        m_model.m_command.GetPartition(FmUtilTest::kProgram).GetBanks().m_flags[13] = true;
        // The folders carry the names of partitions, as the first folder of an entry decides which
        // partition it is counted for.
        for (const char* folder : {"Samp Lib", "Program"})
            std::filesystem::create_directories(m_model.m_dir / folder);
        m_model.Write("Samp Lib/there.vsmp4", "vsmp", 410);
        m_model.Write("Samp Lib/new.vsmp4", "vsmp", 410);
        m_model.Write("Program/prog.vt4p", "vt4p", 100);
        m_model.WritePlain("loose.bin");
        CFakeCommand::CPartition& sampLib = m_model.m_command.GetPartition(FmUtilTest::kSampLib);
        // The file on the instrument is called "there", without an extension; the bundle's
        // "there.vsmp4" has to match it.
        sampLib.AddFile(CFakeCommand::MakeFile({FmUtilTest::kSampLib, 0, 1}, wxS("there")));
        m_lookup.m_localSizes[wxS("new.vsmp4")] = 4096;
        // Deliberately large: if Program were counted in bytes, the sum would show this number
        // instead of 1.
        m_lookup.m_localSizes[wxS("prog.vt4p")] = 999999;
        m_lookup.m_localSizes[wxS("loose.bin")] = 0;
        // These three files are not written to the bundle folder, so they go through the library.
        // Just lib gets a library size: libthere is on the instrument, and libprog belongs to a
        // partition counted in files.
        m_lookup.m_urls[wxS("lib")] = wxS("https://127.0.0.1/lib.vsmp4");
        m_lookup.m_urls[wxS("libthere")] = wxS("https://127.0.0.1/libthere.vsmp4");
        m_lookup.m_urls[wxS("libprog")] = wxS("https://127.0.0.1/libprog.vt4p");
        m_lookup.m_onInstrument.insert(wxS("https://127.0.0.1/libthere.vsmp4"));
        m_lookup.m_librarySizes[wxS("lib.vsmp4")] = 3072;
    }
    wxString Folder() const { return wxString::FromUTF8(m_model.m_dir.Path().string()); }
    // Builds a new content for each call, while the look-up and its record of asked names carry
    // over within a test.
    bool Required(const std::vector<CBundleMeta::SFile>& files, CPartitionAmounts& amounts, wxString& error)
    {
        CBundleContent content(files, Folder());
        return ComputeRequiredSpace(m_lookup, content, m_model.m_command, amounts, error);
    }

    FmUtilTest::CUtilModel m_model;
    CScriptedLookup m_lookup;
};

TEST_F(BundleSpace, RequiredSpacePerPartitionFolder)
{
    CPartitionAmounts amounts;
    wxString error;
    // The list takes one file through each route: on the instrument, local and new, known to the
    // library, and without a folder.
    ASSERT_TRUE(Required({File("Samp Lib/there.vsmp4"), File("Samp Lib/new.vsmp4"), File("Program/prog.vt4p"),
                          File("Samp Lib/lib.vsmp4"), File("Samp Lib/libthere.vsmp4"), File("Program/libprog.vt4p"),
                          File("loose.bin")},
                         amounts, error))
        << error;
    // there: on the instrument, 0; new: its size; lib: the library's size; libthere: on the
    // instrument; both programs 1 each on the banked partition whatever their size.
    EXPECT_EQ(4096u + 3072u, amounts.GetAmount(wxS("Samp Lib")));
    // One for the local prog and one for libprog from the library.
    EXPECT_EQ(2u, amounts.GetAmount(wxS("Program")));
    EXPECT_EQ(3u, amounts.Get().size());  // "" for the entry without folder too
    EXPECT_EQ(1u, amounts.Get().count(wxString()));
    EXPECT_TRUE(error.empty());
    // The library is asked by name without folder and extension.
    EXPECT_NE(m_lookup.m_asked.end(), std::find(m_lookup.m_asked.begin(), m_lookup.m_asked.end(), wxS("lib")));
}

TEST_F(BundleSpace, FailuresKeepTheSumsSoFar)
{
    struct SCase {
        const char* name;
        const char* file;
        const char* error;  // null: no text
    };
    const SCase cases[] = {
        {"unknown to the library", "Samp Lib/nowhere.vsmp4", nullptr},
        {"library size unknown", "Samp Lib/nosize.vsmp4", "Unable to get file size of nosize.vsmp4"},
    };
    // This name has an address but no library size, which separates "the library does not know it"
    // from "the library cannot tell its size".
    m_lookup.m_urls[wxS("nosize")] = wxS("https://127.0.0.1/nosize.vsmp4");
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPartitionAmounts amounts;
        wxString error = wxS("untouched");
        // The failing file stands in the middle. The 4096 bytes of the file before it stay in the
        // sums, and the Program file after it is not reached, so that folder has no key at all.
        EXPECT_FALSE(Required({File("Samp Lib/new.vsmp4"), File(c.file), File("Program/prog.vt4p")}, amounts, error));
        // For an unknown file the function leaves the error text as it was, so a caller has to go
        // by the return value and not by an empty or filled text.
        EXPECT_EQ(c.error ? wxString(c.error) : wxString(wxS("untouched")), error);
        EXPECT_EQ(4096u, amounts.GetAmount(wxS("Samp Lib")));
        EXPECT_EQ(0u, amounts.Get().count(wxS("Program")));
    }
    // A local file whose size cannot be told: its open message.
    m_lookup.m_localSizes.erase(wxS("new.vsmp4"));
    CPartitionAmounts amounts;
    wxString error;
    EXPECT_FALSE(Required({File("Samp Lib/new.vsmp4")}, amounts, error));
    // A file that fails on its own size leaves no key for its folder, not even one with 0.
    EXPECT_TRUE(amounts.Get().empty());
}

TEST_F(BundleSpace, PartitionsByNameAndAllocatedSizes)
{
    Kivo::FileManager::ICommandEx& command = m_model.m_command;
    EXPECT_EQ(wxS("Program"), FindPartitionByName(command, wxS("Program")).GetName());
    // An unknown name gives a reference to a default partition rather than a failure, so callers
    // have to recognise it by its name. Sizes allocated on it come out as 0.
    const CFakeCommand::CPartition& undefined = FindPartitionByName(command, wxS("Nowhere"));
    EXPECT_EQ(wxS("Undefined"), undefined.GetName());
    EXPECT_EQ(&undefined, &FindPartitionByName(command, wxString()));  // one shared default
    EXPECT_EQ(0u, AllocatedSize(undefined, 12345));
    int32_t index = -1;
    ASSERT_TRUE(FindPartitionIndex(command, wxS("Samp Lib/x.vsmp4"), index));
    EXPECT_EQ(FmUtilTest::kSampLib, index);
    // A name without a folder belongs to no partition, and here that is reported as false.
    EXPECT_FALSE(FindPartitionIndex(command, wxS("x.vsmp4"), index));

    CFakeCommand::CPartition& sampLib = m_model.m_command.GetPartition(FmUtilTest::kSampLib);
    sampLib.GetBanks().m_fileOverhead = 100;
    // Block size 1024: (s + 100) brought up to whole blocks, in 64 bits.
    EXPECT_EQ(1024u, AllocatedSize(sampLib, 1));
    // 924 + 100 is exactly 1024 and fits one block; one byte more makes 1025 and takes a second.
    EXPECT_EQ(1024u, AllocatedSize(sampLib, 924));
    EXPECT_EQ(2048u, AllocatedSize(sampLib, 925));
    // With the overhead added back the size is 10737418240, already a whole number of blocks, so
    // nothing is rounded up. Arithmetic in 32 bits would cut it down to 2147483648.
    EXPECT_EQ(uint64_t(5) << 31, AllocatedSize(sampLib, (uint64_t(5) << 31) - 100));

    uint64_t size = 0;
    wxString error;
    // Takes the size from the file on disk and not from the scripted look-up, which says 4096 for
    // the same name. The file and the 100 bytes of overhead fit one block.
    ASSERT_TRUE(GetAllocatedSize(Kivo::FileManager::CLocalFile::Create(Folder() + wxS("/Samp Lib/new.vsmp4")), sampLib,
                                 size, error));
    EXPECT_EQ(1024u, size);
    // A file that does not exist gives false and a text in error, so a failure is not mistaken for
    // a size of 0.
    EXPECT_FALSE(GetAllocatedSize(Kivo::FileManager::CLocalFile::Create(Folder() + wxS("/none.vsmp4")), sampLib,
                                  size, error));
    EXPECT_FALSE(error.empty());

    bool differs = true;
    EXPECT_TRUE(IsOnPartition(sampLib, Kivo::FileManager::CLocalFile::Create(Folder() + wxS("/Samp Lib/there.vsmp4")),
                              &differs));
    // The second out parameter may be left out when just the presence matters.
    EXPECT_FALSE(IsOnPartition(sampLib, Kivo::FileManager::CLocalFile::Create(Folder() + wxS("/Samp Lib/new.vsmp4"))));
}

TEST_F(BundleSpace, CurrentSpaceOfTheEntriesInstrumentFiles)
{
    // Four situations: a file on a byte partition, a location without a file, an entry on the
    // partition counted in locations, and a location whose partition index is -1.
    const Kivo::Protocol::FileTransfer::SFileLocation there{FmUtilTest::kSampLib, 0, 1}, empty{FmUtilTest::kSampLib, 0, 9},
        program{FmUtilTest::kProgram, 0, 0}, unknown{-1, -1, -1};
    CBundleContent content(std::vector<Kivo::Protocol::FileTransfer::SFileLocation>{there, empty, program, unknown},
                           Folder());
    CPartitionAmounts amounts;
    ComputeCurrentSpace(content, m_model.m_command, amounts);
    // The expected amount goes through AllocatedSize with 300 bytes for the file, so it follows
    // the model's block size and overhead if those change.
    EXPECT_EQ(AllocatedSize(m_model.m_command.GetPartition(FmUtilTest::kSampLib), 300),
              amounts.GetAmount(wxS("Samp Lib")));
    EXPECT_EQ(1u, amounts.GetAmount(wxS("Program")));
    // Just the two real files leave keys. The empty and the unknown location add nothing, not even
    // a folder with 0, and the call has no failure to report for them.
    EXPECT_EQ(2u, amounts.Get().size());
}

}  // namespace
