/*
 * Exercises CRestoreQueue, an ordered list of local files with a posted and an auto-restore flag,
 * through filling, posting, removal and clearing. The fixture writes real containers into a
 * scratch folder, since the queue is asked to remove files by name, without folder or extension.
 * Paths reads the queue back in order, so files that share a name can be told apart by their
 * folders. The last test replaces the process-wide queue for a limited scope.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kivo/app/Services.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/util/RestoreQueue.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "tests/support/TestSupport.h"

using Kivo::FileManager::CLocalFileCollection;
using Kivo::FileManager::Util::CRestoreQueue;

namespace {

class RestoreQueueTest : public testing::Test {
protected:
    // A container in folder; its metadata name is the file name without extension.
    wxString Named(const std::string& folder, const std::string& fileName)
    {
        // Succeeds for a folder that already exists, so several files can be put into one.
        std::filesystem::create_directories(m_dir / folder);
        const std::filesystem::path path = m_dir / folder / fileName;
        const unsigned char payload[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        Kivo::FileStream::CMetaData meta(-1, 0, "", -1, int32_t(sizeof(payload)),
                                         Kivo::FileStream::CTag("vsmp"), 0, 4, 0);
        Kivo::FileStream::DUZOFileOutputStream out(wxString::FromUTF8(path.string()), &meta, 1);
        out.Write(payload, sizeof(payload));
        // Closed before the path is handed out, so that the container is complete when it is
        // opened again.
        out.Close();
        return wxString::FromUTF8(path.string());
    }

    static std::vector<wxString> Paths(const CRestoreQueue& queue)
    {
        std::vector<wxString> paths;
        for (auto it = queue.Begin(); it != queue.End(); ++it)
            paths.push_back((*it)->GetFullPath());
        return paths;
    }

    VaskTest::CScratchDir m_dir;
};

TEST_F(RestoreQueueTest, FlagsThroughTheCycle)
{
    CRestoreQueue queue;
    EXPECT_TRUE(queue.IsPosted());
    EXPECT_FALSE(queue.IsAutoRestore());

    CLocalFileCollection files;
    files.Add(Named("a", "A.vsmp4"));
    // Set here ahead of Set to show that a new list drops the request along with the posted flag.
    queue.SetAutoRestore();
    queue.Set(files);
    EXPECT_FALSE(queue.IsPosted());
    EXPECT_FALSE(queue.IsAutoRestore());
    EXPECT_EQ(queue.Size(), 1u);

    queue.SetPosted(true);
    queue.SetAutoRestore();
    EXPECT_TRUE(queue.IsAutoRestore());
    queue.ClearAutoRestore();
    EXPECT_FALSE(queue.IsAutoRestore());

    queue.Clear();
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_FALSE(queue.IsPosted());

    // Clearing an empty queue leaves both flags false, not as they were at creation.
    CRestoreQueue fresh;
    fresh.Clear();
    EXPECT_FALSE(fresh.IsPosted());
    EXPECT_FALSE(fresh.IsAutoRestore());
}

TEST_F(RestoreQueueTest, RemoveTakesOnlyTheFirstOfASharedName)
{
    CRestoreQueue queue;
    const wxString first = Named("one", "Strings.vsmp4");
    const wxString other = Named("one", "Piano.vsmp4");
    const wxString second = Named("two", "Strings.vsmp4");
    CLocalFileCollection files;
    files.Add(first);
    files.Add(other);
    queue.Set(files);
    // Add appends, so the two files named Strings end up first and last with Piano between them.
    queue.Add(second);

    queue.Remove("strings");  // case matters
    queue.Remove("Nobody");
    EXPECT_EQ(Paths(queue), (std::vector<wxString>{first, other, second}));

    queue.Remove("Strings");
    EXPECT_EQ(Paths(queue), (std::vector<wxString>{other, second}));
    queue.Remove("Strings");
    EXPECT_EQ(Paths(queue), (std::vector<wxString>{other}));
}

// One queue per process unless a guard installs another for its life.
TEST_F(RestoreQueueTest, OneInstancePerProcess)
{
    CRestoreQueue* const processQueue = &CRestoreQueue::Get();
    EXPECT_EQ(&CRestoreQueue::Get(), processQueue);
    {
        CRestoreQueue own;
        // Declared after own and therefore destroyed before it, which puts the former queue back
        // while own still exists.
        Kivo::TScopedService<CRestoreQueue> install(own);
        EXPECT_EQ(&CRestoreQueue::Get(), &own);
    }
    EXPECT_EQ(&CRestoreQueue::Get(), processQueue);
}

}  // namespace
