// The required space of a bundle's missing dependencies through the program's look-up: the
// restore helper's sizes over a real library engine (index listing files at a local HTTP
// server) and a fake library manager, partition models under the restore.

#include <gtest/gtest.h>
#include <wx/app.h>

#include "kivo/filemanager/feature/BundleSpace.h"
#include "kivo/filemanager/util/Restore.h"
#include "tests/kivo/filemanager/feature/FeatureTestUtil.h"
#include "tests/kivo/filemanager/util/RestoreFakes.h"
#include "tests/kivo/filemanager/util/TranscodeFixture.h"
#include "tests/kivo/filemanager/util/UtilTestModel.h"
#include "tests/support/FakeLibraryManager.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/LocalHttpServer.h"

namespace {

using namespace Kivo::FileManager::Feature;
// The index of "Samp Lib" in the name list that the fixture's constructor uses. Reordering those
// names means changing this number too.
constexpr int32_t kLibrarySamples = 1;
constexpr uint32_t kLibraryBlock = 4096;
constexpr uint32_t kLibraryOverhead = 64;

// Connects the restore helper, a real library engine and two models of the partitions. The command
// model supplies block sizes and overhead for the sums, while the library manager's model tells
// which files are on the instrument.
class BundleSpaceLibrary : public VaskTest::CLibraryTest {
protected:
    BundleSpaceLibrary()
    {
        Kivo::Product::GetCurrentProduct()->OnPartitionList(FmUtilTest::CNames({"Piano", "Samp Lib", "Program"}));
        // The product's list, the command model and the library manager take the same names in the
        // same order, so a partition index means the same in the three of them.
        for (const char* name : {"Piano", "Samp Lib", "Program"}) {
            Kivo::FileManager::CPartition& model = m_command.AddPartition(name, {10});
            model.GetBanks().m_blockSize = kLibraryBlock;
            model.GetBanks().m_fileOverhead = kLibraryOverhead;
            m_manager.AddPartition(name);
        }
        // The second number is the listed size in KiB, so Strings counts as 9216 bytes. The index
        // is on disk before the engine is created.
        std::vector<FmUtilTest::SLibraryFile> listed = {{m_server.Url("/lib/Strings.vsmp4"), 9},
                                                       {m_server.Url("/lib/Organ.vsmp4"), 2}};
        VaskTest::WriteText(IndexPath(), FmUtilTest::LibraryIndexXml(listed));
        m_engine = MakeEngine();
        m_engine->SetManager(&m_manager);
        m_restore = std::make_unique<Kivo::FileManager::Util::CRestore>(
            &m_owner, std::make_unique<FmUtilTest::CFakeSuggestions>(m_suggested), &m_dialog, m_engine.get(),
            m_jobs.Factory());
        m_restore->SetCommand(&m_command);
        // Organ is on the instrument already.
        m_manager.partitions[kLibrarySamples]->AddFile(
            FmUtilTest::CFakeCommand::MakeFile({kLibrarySamples, 0, 0}, wxS("Organ")));
    }
    ~BundleSpaceLibrary() override
    {
        // The order matters: the restore holds a plain pointer to the engine and goes first, then
        // the engine finishes its running work, and not until then is the manager taken away from
        // it.
        m_restore.reset();
        WaitIdle(*m_engine);
        m_engine->SetManager(nullptr);
    }

    FmUtilTest::CConversionModel m_model;
    FmUtilTest::CFakeCommand m_command;
    VaskTest::CFakeManager m_manager{wxString::FromUTF8((m_dir / "cache").string())};
    VaskTest::CLocalHttpServer m_server;
    FmUtilTest::CFakeJobs m_jobs;
    std::shared_ptr<FmUtilTest::CFakeSuggestions::SState> m_suggested =
        std::make_shared<FmUtilTest::CFakeSuggestions::SState>();
    FmUtilTest::CFakeAutoDelete m_dialog;
    FmUtilTest::CRestoreOwner m_owner;
    // The engine and the restore are declared after the objects they point to, so they are
    // destroyed before them.
    std::unique_ptr<Kivo::SoundLibrary::CSoundLibrary> m_engine;
    std::unique_ptr<Kivo::FileManager::Util::CRestore> m_restore;
};

TEST_F(BundleSpaceLibrary, MissingDependenciesCountTheLibrarySizeUnlessOnTheInstrument)
{
    const wxString folder = FeatureTest::W(m_dir / "bundle");
    // Neither file of the bundle exists in the folder, so their sizes have to come from the
    // library through this look-up.
    CRestoreSpaceLookup lookup(*m_restore, m_engine.get());
    CBundleContent content({FeatureTest::File("Samp Lib/Strings.vsmp4"), FeatureTest::File("Samp Lib/Organ.vsmp4")},
                           folder);
    // Worked through for Strings: 9216 + 64 = 9280 bytes, which takes three blocks of 4096, so
    // 12288.
    CPartitionAmounts amounts;
    wxString error;
    ASSERT_TRUE(ComputeRequiredSpace(lookup, content, m_command, amounts, error)) << error;
    // 9 KiB listed: (9216 + 64) brought up to 4096-byte blocks; Organ adds nothing.
    EXPECT_EQ(12288u, amounts.GetAmount(wxS("Samp Lib")));
    EXPECT_EQ(1u, amounts.Get().size());
    EXPECT_TRUE(m_server.Requests().empty());  // sizes come from the index, nothing is fetched

    // Organ comes first and adds 0, which still leaves its folder as a key in the sums. Ghost is
    // not in the index and ends the computation, and the key is expected to be there afterwards.
    CBundleContent unknown({FeatureTest::File("Samp Lib/Organ.vsmp4"), FeatureTest::File("Samp Lib/Ghost.vsmp4")},
                           folder);
    CPartitionAmounts partial;
    error = wxS("untouched");
    EXPECT_FALSE(ComputeRequiredSpace(lookup, unknown, m_command, partial, error));
    EXPECT_EQ(wxS("untouched"), error);  // the caller words a file the library does not know
    EXPECT_EQ(1u, partial.Get().count(wxS("Samp Lib")));
}

}  // namespace
