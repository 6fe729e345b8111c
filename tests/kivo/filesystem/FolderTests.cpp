#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "FsTestUtil.h"
#include "kivo/filesystem/FileCollection.h"
#include "kivo/filesystem/Folder.h"
#include "kivo/filesystem/StandardFolders.h"

using namespace FsTest;
namespace kfs = Kivo::FileSystem;

namespace {
class Folders : public ::testing::Test {
protected:
    VaskTest::CScratchDir m_dir;
    fs::path Root() const { return m_dir.Path(); }
};
}  // namespace

TEST_F(Folders, FolderExists)
{
    Touch(Root() / "file.txt");
    EXPECT_TRUE(kfs::FolderExists(Wx(Root())));
    EXPECT_TRUE(kfs::FolderExists(Wx(Root()) + "/"));
    EXPECT_FALSE(kfs::FolderExists(Wx(Root() / "file.txt")));
    EXPECT_FALSE(kfs::FolderExists(""));
    EXPECT_FALSE(kfs::IsFolder(Wx(Root() / "missing")));
}

TEST_F(Folders, CreateFolderMakesEveryMissingParent)
{
    EXPECT_FALSE(kfs::CreateFolder(""));
    EXPECT_TRUE(kfs::CreateFolder(Wx(Root())));
    EXPECT_TRUE(kfs::CreateFolder(Wx(Root() / "New" / "A" / "B")));
    EXPECT_TRUE(fs::is_directory(Root() / "New" / "A" / "B"));
    Touch(Root() / "blocker");
    EXPECT_FALSE(kfs::MakeFolder(Wx(Root() / "blocker" / "sub")));
}

TEST_F(Folders, RemoveFolderRemovesTreeWithHiddenEntries)
{
    Touch(Root() / "t" / ".hidden");
    Touch(Root() / "t" / "a" / "b" / "c.wav");
    fs::create_directories(Root() / "t" / ".hdir" / "empty");
    EXPECT_TRUE(kfs::RemoveFolder(Wx(Root() / "t") + "/"));
    EXPECT_FALSE(fs::exists(Root() / "t"));
    EXPECT_TRUE(kfs::RemoveFolder(Wx(Root() / "missing")));
    // A regular file is not a folder: nothing is removed.
    Touch(Root() / "plain");
    EXPECT_TRUE(kfs::RemoveFolder(Wx(Root() / "plain")));
    EXPECT_TRUE(fs::exists(Root() / "plain"));
}

TEST_F(Folders, RemoveFolderRefusesRootsAndTheHomeFolder)
{
    // A fake home keeps the test harmless if the guard ever fails.
    const fs::path home = Root() / "users" / "me";
    Touch(home / "keep.txt");
    CEnvVar env("HOME", home.string());
    fs::create_directory_symlink(home, Root() / "homelink");
    const wxString cases[] = {
        "", "/", "//", "/usr", "/tmp/", "/tmp/..", "/nonexistent-top",
        Wx(home), Wx(home) + "/", Wx(home / ".." / "me"), Wx(Root() / "users"),
        Wx(Root() / "users" / "me" / ".." / ".."),
    };
    for (const auto& c : cases)
        EXPECT_FALSE(kfs::RemoveFolder(c)) << c;
    EXPECT_TRUE(fs::exists(home / "keep.txt"));
    // A link to the home folder is only a link: it goes, the home folder stays.
    EXPECT_TRUE(kfs::RemoveFolder(Wx(Root() / "homelink") + "/"));
    EXPECT_FALSE(fs::is_symlink(Root() / "homelink"));
    EXPECT_TRUE(fs::exists(home / "keep.txt"));
    // A real folder reached through a link to an ancestor of home is refused too.
    fs::create_directory_symlink(Root(), Root() / "rootlink");
    EXPECT_FALSE(kfs::RemoveFolder(Wx(Root() / "rootlink" / "users")));
    EXPECT_TRUE(fs::exists(home / "keep.txt"));
    EXPECT_TRUE(fs::exists("/usr"));
}

TEST_F(Folders, RemoveFolderNeverFollowsLinks)
{
    Touch(Root() / "outside" / "precious.txt");
    Touch(Root() / "t" / "f.txt");
    fs::create_directory_symlink(Root() / "outside", Root() / "t" / "linkdir");
    fs::create_symlink(Root() / "outside" / "precious.txt", Root() / "t" / "linkfile");
    fs::create_directory_symlink(Root() / "t", Root() / "t" / "loop");
    EXPECT_TRUE(kfs::RemoveFolder(Wx(Root() / "t")));
    EXPECT_FALSE(fs::exists(Root() / "t"));
    EXPECT_TRUE(fs::exists(Root() / "outside" / "precious.txt"));

    // A link to a folder named directly: the link goes, its target stays.
    fs::create_directory_symlink(Root() / "outside", Root() / "direct");
    EXPECT_TRUE(kfs::RemoveFolder(Wx(Root() / "direct")));
    EXPECT_FALSE(fs::is_symlink(Root() / "direct"));
    EXPECT_TRUE(fs::exists(Root() / "outside" / "precious.txt"));
}

TEST_F(Folders, WalksEndOnLinkLoopsAndStayInsideTheTree)
{
    Touch(Root() / "outside" / "o.wav");
    Touch(Root() / "t" / "a.wav");
    Touch(Root() / "t" / "s" / ".h.wav");
    fs::create_directory_symlink(Root() / "t", Root() / "t" / "s" / "up");
    fs::create_directory_symlink(Root() / "outside", Root() / "t" / "out");

    wxArrayString files, folders;
    kfs::TraverseFolder(Wx(Root() / "t"), files, folders);
    EXPECT_EQ(Relative(files, Root() / "t"), (std::vector<std::string>{"a.wav", "out", "s/.h.wav", "s/up"}));
    EXPECT_EQ(Relative(folders, Root() / "t"), std::vector<std::string>{"s"});

    Kivo::FileSystem::CFileCollection c;
    c.AddFolder(Wx(Root() / "t"), 0);
    wxArrayString paths;
    c.GetPaths(paths);
    EXPECT_EQ(Relative(paths, Root() / "t"), std::vector<std::string>{"a.wav"});

    files.Clear();
    kfs::TraverseFolder(Wx(Root() / "missing"), files, folders);
    EXPECT_TRUE(files.empty());
}

TEST_F(Folders, IsInTempFolderIsAPathPrefixTest)
{
    const fs::path temp = Root() / "tmp";
    fs::create_directories(temp);
    CEnvVar env("TMPDIR", temp.string());
    ASSERT_EQ(kfs::GetTempFolder(), Wx(temp));
    const std::pair<wxString, bool> cases[] = {
        {Wx(temp / "a.wav"), true},
        {Wx(temp / "x" / "y.wav"), true},
        {Wx(temp), true},
        {Wx(temp) + "/", true},
        {Wx(temp) + "data/a.wav", false},
        {Wx(Root() / "home" / "u" / "x") + Wx(temp) + "/a.wav", false},
        {Wx(temp / ".." / "b.wav"), false},
        {Wx(Root() / "." / "tmp" / "c.wav"), true},
        {"", false},
    };
    for (const auto& [path, inside] : cases)
        EXPECT_EQ(kfs::IsInTempFolder(path), inside) << path;
}

TEST_F(Folders, FileTimes)
{
    Touch(Root() / "f.txt");
    const wxDateTime when(1, wxDateTime::Mar, 2020, 12, 30, 0);
    EXPECT_TRUE(kfs::SetFileTimes(Wx(Root() / "f.txt"), &when, &when, nullptr));
    EXPECT_EQ(kfs::GetModificationTime(Wx(Root() / "f.txt")), when);
    wxDateTime access;
    EXPECT_TRUE(kfs::GetFileTimes(Wx(Root() / "f.txt"), &access, nullptr, nullptr));
    EXPECT_EQ(access, when);
    EXPECT_FALSE(kfs::GetModificationTime(Wx(Root() / "missing")).IsValid());
}

TEST(StandardFolders, Paths)
{
    char exe[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    EXPECT_EQ(kfs::GetExecutableFolder(), wxString(fs::path(exe).parent_path().string()));
    for (const wxString& p : {kfs::GetTempFolder(), kfs::GetUserDataFolder(), kfs::GetUserLocalDataFolder(),
                              kfs::GetDocumentsFolder(), kfs::GetResourcesFolder()}) {
        EXPECT_FALSE(p.empty());
        EXPECT_FALSE(p.length() > 1 && p.EndsWith("/")) << p;
    }
}
