// A local file that cannot be opened (missing, a folder, a FIFO) is refused when the
// download is planned, with the file's own error text, and nothing is queued.
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "tests/kivo/filemanager/FileManagerTestUtil.h"

namespace Kivo::FileManager::Testing {
namespace {

class UnreadableLocalFileTest : public CManagerFixture {
protected:
    // The model starts with two files in partition 0, which is the count every refusal below must
    // leave unchanged.
    void SetUp() override { SynchroniseTwoFiles(); }

    // One good file (naming bank 0) and the unreadable one after it.
    CLocalFileCollection Files(const CLocalFileRef& unreadable)
    {
        // The readable file comes first, so planning has already accepted one file when it meets
        // the unreadable one and must still refuse the whole collection.
        const auto good = m_dir / "Good.vsmp";
        FmTest::WriteContainer(good, 1, "vsmp", 0, -1, FmTest::Payload(1000));
        CLocalFileCollection files;
        files.AddRef(CLocalFile::Create(FmTest::Wx(good)));
        files.AddRef(unreadable);
        return files;
    }

    VaskTest::CScratchDir m_dir;
};

TEST_F(UnreadableLocalFileTest, RefusedAtPlanning)
{
    std::filesystem::create_directory(m_dir / "Folder.vsmp");
    // Nothing ever opens the writing end of this FIFO, so a plain blocking open for reading would
    // hang the test instead of failing it.
    ASSERT_EQ(mkfifo((m_dir / "Fifo.vsmp").c_str(), 0600), 0);
    for (const char* name : {"Missing.vsmp", "Folder.vsmp", "Fifo.vsmp"}) {
        SCOPED_TRACE(name);
        struct SCall {
            const char* what;
            std::function<int32_t(const CLocalFileCollection&)> call;
        };
        // Four ways into download planning: Download with its last argument 0 and 1, and
        // DownloadBank for bank 0 and for -2, the whole partition. All must refuse alike.
        const SCall calls[] = {
            {"download",
             [&](const CLocalFileCollection& files) {
                 SDownloadDestination destination;
                 destination.m_location = SFileLocation(0, -1, -1);
                 return m_manager->Download(destination, files, 0);
             }},
            {"replace", [&](const CLocalFileCollection& files) {
                 SDownloadDestination destination;
                 destination.m_location = SFileLocation(0, -1, -1);
                 return m_manager->Download(destination, files, 1);
             }},
            {"bank", [&](const CLocalFileCollection& files) { return m_manager->DownloadBank(files, 0, 0); }},
            {"whole partition",
             [&](const CLocalFileCollection& files) { return m_manager->DownloadBank(files, 0, -2); }},
        };
        for (const SCall& c : calls) {
            SCOPED_TRACE(c.what);
            // A new reference for each call, so an error kept in the object by an earlier call
            // cannot stand in for this one.
            CLocalFileRef unreadable = CLocalFile::Create(FmTest::Wx(m_dir / name));
            EXPECT_EQ(c.call(Files(unreadable)), ICommand::kLocalFileError);
            // Not a regular file: refused before it is ever opened.
            EXPECT_EQ(m_manager->GetErrorText(), "Local file does not exist");
            // Nothing was sent, no run was started and the model was not touched, so there is
            // nothing to undo after the refusal.
            EXPECT_TRUE(m_client->TakeCalls().empty());
            EXPECT_TRUE(m_manager->IsIdle());
            EXPECT_EQ(m_manager->GetPartitionConst(0).GetFileCount(), 2u);
        }
        // The space check for a single file looks at the file too and refuses with the same code,
        // before a shortage could be worked out.
        Kivo::ProtocolManager::SSpaceShortage shortage;
        EXPECT_EQ(m_manager->CheckSpaceForFile(CLocalFile::Create(FmTest::Wx(m_dir / name)), m_first, 0, shortage),
                  ICommand::kLocalFileError);
    }
}

}  // namespace
}  // namespace Kivo::FileManager::Testing
