#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "FsTestUtil.h"
#include "kivo/app/AppExit.h"
#include "kivo/filesystem/Folder.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/filesystem/TempFolder.h"

using namespace FsTest;
using Kivo::FileSystem::CTempFolder;

namespace {
class TempFolders : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(m_temp); }
    VaskTest::CScratchDir m_dir;
    fs::path m_temp = m_dir.Path() / "tmp";
    CEnvVar m_env{"TMPDIR", m_temp.string()};
};
}  // namespace

TEST_F(TempFolders, ModeZeroGoesWithTheObject)
{
    wxString path;
    {
        CTempFolder folder(0);
        path = folder.GetPath();
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(fs::path(path.ToStdString()).parent_path(), m_temp);
        EXPECT_FALSE(path.EndsWith("/"));
        struct stat st;
        ASSERT_EQ(stat(path.fn_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        Touch(fs::path(path.ToStdString()) / "sub" / "a.wav");
        EXPECT_TRUE(Kivo::FileSystem::IsInTempFolder(path + "/sub/a.wav"));
    }
    EXPECT_FALSE(fs::exists(path.ToStdString()));
}

TEST_F(TempFolders, TwoFoldersAreDistinct)
{
    CTempFolder a, b;
    EXPECT_NE(a.GetPath(), b.GetPath());
}

TEST_F(TempFolders, CreateRecreateRemove)
{
    CTempFolder folder(0);
    const fs::path p = folder.GetPath().ToStdString();
    Touch(p / "junk.wav");
    EXPECT_EQ(folder.Recreate(), 0);
    EXPECT_TRUE(fs::is_directory(p));
    EXPECT_TRUE(fs::is_empty(p));
    EXPECT_EQ(folder.Remove(), 0);
    EXPECT_FALSE(fs::exists(p));
    EXPECT_EQ(folder.Remove(), 0);
    EXPECT_EQ(folder.Create(), 0);
    EXPECT_EQ(folder.GetPath(), wxString(p.string()));
    EXPECT_TRUE(fs::is_directory(p));

    // Something planted at the path is never used: Create picks a new folder.
    EXPECT_EQ(folder.Remove(), 0);
    fs::create_directory_symlink(m_dir.Path(), p);
    EXPECT_EQ(folder.Create(), 0);
    EXPECT_NE(folder.GetPath(), wxString(p.string()));
    EXPECT_TRUE(fs::is_directory(folder.GetPath().ToStdString()));

    folder.MakeUniqueName();
    EXPECT_FALSE(fs::exists(folder.GetPath().ToStdString()));
    EXPECT_EQ(fs::path(folder.GetPath().ToStdString()).parent_path(), m_temp);
}

// The folder the object made is the one Create keeps: none is left behind when it goes.
TEST_F(TempFolders, CreateKeepsTheObjectsOwnFolder)
{
    {
        CTempFolder folder(0);
        const wxString path = folder.GetPath();
        EXPECT_EQ(folder.Create(), 0);
        EXPECT_EQ(folder.GetPath(), path);
        EXPECT_EQ(folder.Create(), 0);
        EXPECT_EQ(folder.GetPath(), path);
    }
    EXPECT_TRUE(fs::is_empty(m_temp));
}

TEST_F(TempFolders, ModeOneStaysUntilTheExitHooksRun)
{
    wxString path;
    const size_t hooksBefore = Kivo::CAppExit::GetCount();
    {
        CTempFolder folder(1);
        path = folder.GetPath();
    }
    CTempFolder second(1);
    EXPECT_TRUE(fs::is_directory(path.ToStdString()));
    EXPECT_LE(Kivo::CAppExit::GetCount(), hooksBefore + 1);
    EXPECT_GE(Kivo::CAppExit::GetCount(), 1u);
    const auto& registered = Kivo::FileSystem::CExitHook::Get().GetFolders();
    EXPECT_NE(registered.Index(path), wxNOT_FOUND);
    EXPECT_NE(registered.Index(second.GetPath()), wxNOT_FOUND);

    Kivo::CAppExit::RunAll();
    EXPECT_FALSE(fs::exists(path.ToStdString()));
    EXPECT_FALSE(fs::exists(second.GetPath().ToStdString()));
}

// A process that never runs the exit hooks (the tool, a test binary) still leaves no folder
// behind when it ends normally; one that ends abnormally is not cleaned up.
TEST_F(TempFolders, ModeOneGoesWhenTheProcessEnds)
{
    const auto leftovers = [&] {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(m_temp))
            ++n;
        return n;
    };
    EXPECT_EXIT(
        {
            CTempFolder folder(1);
            CTempFolder other(1);
            std::exit(folder.GetPath().empty() || other.GetPath().empty() ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(0u, leftovers());
    EXPECT_EXIT(
        {
            CTempFolder folder(1);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(1u, leftovers());
}

// Files below a living temporary folder skip the flush to the disk; a sibling whose name
// merely starts like it, the folder itself and anything after the folder is gone do not.
TEST_F(TempFolders, OnlyWhatLiesBelowALivingFolderIsScratch)
{
    using Kivo::FileSystem::IsInScratchFolder;
    wxString path;
    {
        CTempFolder folder(0);
        path = folder.GetPath();
        const struct {
            wxString path;
            bool scratch;
        } cases[] = {
            {path + "/a.vsmp", true},
            {path + "/Samp Lib/Library/a.vsmp", true},
            {path, false},
            {path + "/", false},
            {path + "x/a.vsmp", false},
            {m_temp.string() + "/a.vsmp", false},
        };
        for (const auto& c : cases)
            EXPECT_EQ(IsInScratchFolder(c.path), c.scratch) << c.path;
        // A replaced file lands whole all the same.
        ASSERT_TRUE(Kivo::FileSystem::WriteFileSafely(path + "/a.vsmp", std::string("bytes")));
        EXPECT_EQ(VaskTest::ReadText(fs::path((path + "/a.vsmp").ToStdString())), "bytes");
        // Made again at a new place, the old place is no longer scratch.
        const wxString before = path;
        folder.MakeUniqueName();
        ASSERT_EQ(folder.Create(), 0);
        path = folder.GetPath();
        EXPECT_FALSE(IsInScratchFolder(before + "/a.vsmp"));
        EXPECT_TRUE(IsInScratchFolder(path + "/a.vsmp"));
    }
    EXPECT_FALSE(IsInScratchFolder(path + "/a.vsmp"));
}
