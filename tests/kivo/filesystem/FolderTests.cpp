/*
 * Exercises folder creation, removal, walking, the temp-folder test, file times and the standard
 * folders on a real disk tree. The fixture tests lay out files below Root() with Touch, hand the
 * library paths converted by Wx, and the creation and removal tests then check the outcome with
 * std::filesystem, so the library does not confirm its own answers. HOME and TMPDIR are redirected
 * through CEnvVar, which restores them when the test's scope ends. Walk results are sorted by
 * Relative before comparing, except where the listing order itself is under test.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "FsTestUtil.h"
#include "kivo/filesystem/FileCollection.h"
#include "kivo/filesystem/Folder.h"
#include "kivo/filesystem/FolderWalk.h"
#include "kivo/filesystem/StandardFolders.h"

using namespace FsTest;
namespace kfs = Kivo::FileSystem;

namespace {
// GoogleTest builds a new fixture object for each test, so each one has its own m_dir and its own
// Root().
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
    // A trailing slash must not change the answer.
    EXPECT_TRUE(kfs::FolderExists(Wx(Root()) + "/"));
    EXPECT_FALSE(kfs::FolderExists(Wx(Root() / "file.txt")));
    EXPECT_FALSE(kfs::FolderExists(""));
    EXPECT_FALSE(kfs::IsFolder(Wx(Root() / "missing")));
}

TEST_F(Folders, CreateFolderMakesEveryMissingParent)
{
    EXPECT_FALSE(kfs::CreateFolder(""));
    // An existing folder counts as success, so callers need not test for it first.
    EXPECT_TRUE(kfs::CreateFolder(Wx(Root())));
    EXPECT_TRUE(kfs::CreateFolder(Wx(Root() / "New" / "A" / "B")));
    EXPECT_TRUE(fs::is_directory(Root() / "New" / "A" / "B"));
    Touch(Root() / "blocker");
    // A regular file stands where a parent folder would have to be, so nothing can be created
    // below it.
    EXPECT_FALSE(kfs::MakeFolder(Wx(Root() / "blocker" / "sub")));
}

TEST_F(Folders, RemoveFolderRemovesTreeWithHiddenEntries)
{
    Touch(Root() / "t" / ".hidden");
    Touch(Root() / "t" / "a" / "b" / "c.wav");
    // A hidden folder with an empty child: a removal that skipped dot names would leave "t"
    // non-empty, and a non-empty folder cannot be deleted.
    fs::create_directories(Root() / "t" / ".hdir" / "empty");
    EXPECT_TRUE(kfs::RemoveFolder(Wx(Root() / "t") + "/"));
    EXPECT_FALSE(fs::exists(Root() / "t"));
    // Nothing to remove is success, because the wanted state already holds.
    EXPECT_TRUE(kfs::RemoveFolder(Wx(Root() / "missing")));
    // A regular file is not a folder: nothing is removed.
    Touch(Root() / "plain");
    // The result is still true, so true alone does not prove that the path is gone.
    EXPECT_TRUE(kfs::RemoveFolder(Wx(Root() / "plain")));
    EXPECT_TRUE(fs::exists(Root() / "plain"));
}

TEST_F(Folders, RemoveFolderRefusesRootsAndTheHomeFolder)
{
    // A fake home keeps the test harmless if the guard ever fails.
    const fs::path home = Root() / "users" / "me";
    Touch(home / "keep.txt");
    // Set before the first removal, so that the home folder to be protected is the one in the
    // scratch tree.
    CEnvVar env("HOME", home.string());
    fs::create_directory_symlink(home, Root() / "homelink");
    // The same few places in different spellings. "/tmp/.." resolves to "/", and users/me/../..
    // resolves to Root(), which contains the home folder. "/nonexistent-top" is refused although
    // it does not exist, while a missing folder deeper down gives true.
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
    // The link was named with a trailing slash, which a POSIX lookup resolves to the target.
    // is_symlink looks at the link itself, so false here means the link is gone.
    EXPECT_FALSE(fs::is_symlink(Root() / "homelink"));
    EXPECT_TRUE(fs::exists(home / "keep.txt"));
    // A real folder reached through a link to an ancestor of home is refused too.
    fs::create_directory_symlink(Root(), Root() / "rootlink");
    // The text of this path does not contain the home folder's path as a child. Only resolving
    // rootlink shows that it is Root()/users, the parent of home.
    EXPECT_FALSE(kfs::RemoveFolder(Wx(Root() / "rootlink" / "users")));
    EXPECT_TRUE(fs::exists(home / "keep.txt"));
    EXPECT_TRUE(fs::exists("/usr"));
}

TEST_F(Folders, RemoveFolderNeverFollowsLinks)
{
    Touch(Root() / "outside" / "precious.txt");
    Touch(Root() / "t" / "f.txt");
    // Three links, three ways to go wrong: following linkdir or linkfile would reach precious.txt
    // outside the tree, and following loop would lead back into "t" without end.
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
    // Links to folders, "out" and "s/up", are reported among the files and not entered, so o.wav
    // is absent. The hidden .h.wav is listed.
    EXPECT_EQ(Relative(files, Root() / "t"), (std::vector<std::string>{"a.wav", "out", "s/.h.wav", "s/up"}));
    // The start folder itself is not in the list.
    EXPECT_EQ(Relative(folders, Root() / "t"), std::vector<std::string>{"s"});

    Kivo::FileSystem::CFileCollection c;
    c.AddFolder(Wx(Root() / "t"), 0);
    wxArrayString paths;
    c.GetPaths(paths);
    // With these arguments the collection takes neither the links nor the file in the subfolder.
    EXPECT_EQ(Relative(paths, Root() / "t"), std::vector<std::string>{"a.wav"});

    files.Clear();
    kfs::TraverseFolder(Wx(Root() / "missing"), files, folders);
    EXPECT_TRUE(files.empty());
}

namespace {
// The walk as opendir/readdir give it: "D path" before a folder's contents, "F path" for the
// rest, in the order the directory lists them.
void ReaddirWalk(const std::string& path, bool hidden, std::vector<std::string>& out)
{
    DIR* dir = opendir(path.c_str());
    // ASSERT macros need a function that returns void, which is why the result comes back through
    // out.
    ASSERT_NE(dir, nullptr) << path;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        // "." and ".." are skipped even when hidden entries are wanted, or the recursion would
        // never end.
        if (name == "." || name == ".." || (name[0] == '.' && !hidden))
            continue;
        const std::string full = path + "/" + name;
        struct stat st;
        // lstat and not stat, so a link to a folder counts as "F" and is not entered.
        ASSERT_EQ(lstat(full.c_str(), &st), 0) << full;
        if (S_ISDIR(st.st_mode)) {
            out.push_back("D " + full);
            // Recursing before the next readdir puts a folder's contents right after its "D" line,
            // ahead of the rest of its parent's listing.
            ReaddirWalk(full, hidden, out);
        } else {
            out.push_back("F " + full);
        }
    }
    closedir(dir);
}
}  // namespace

TEST_F(Folders, WalkListsEveryEntryInReaddirOrderThroughLargeAndNestedFolders)
{
    // Long names make each large folder take several reads, and folders met part-way
    // through them are walked before the rest of the listing, at several depths.
    const std::string pad(60, 'n');
    const fs::path top = Root() / "t";
    for (int i = 0; i < 1200; ++i)
        Touch(top / (pad + std::to_string(i) + (i % 97 == 0 ? "" : ".wav")));
    for (int d = 0; d < 4; ++d) {
        const fs::path sub = top / ("sub" + std::to_string(d));
        for (int i = 0; i < 700; ++i)
            Touch(sub / (pad + std::to_string(i)));
        Touch(sub / ".hidden");
        for (int n = 0; n < 3; ++n)
            Touch(sub / ("deep" + std::to_string(n)) / "x" / (pad + std::to_string(n)));
    }
    fs::create_directories(top / "empty");
    Touch(top / ".h" / "in-hidden.wav");

    for (const bool hidden : {false, true}) {
        std::vector<std::string> expected;
        ReaddirWalk(top.string(), hidden, expected);
        // Guards against a tree too small to prove anything. Without hidden entries there are 1200
        // files, 4 * 710 entries for the sub folders and "empty", 4041 in all; hidden entries add
        // 6.
        ASSERT_GT(expected.size(), 4000u);
        std::vector<std::string> walked;
        kfs::Walk::SOptions options;
        options.includeHidden = hidden;
        // Both callbacks append to one vector, so the interleaving of files and folders is
        // compared too.
        ASSERT_TRUE(kfs::Walk::WalkTree(
            top.string(), options, [&](const std::string& f) { walked.push_back("F " + f); },
            [&](const std::string& d) { walked.push_back("D " + d); }));
        EXPECT_EQ(walked, expected) << "hidden " << hidden;
    }
}

TEST_F(Folders, IsInTempFolderIsAPathPrefixTest)
{
    const fs::path temp = Root() / "tmp";
    fs::create_directories(temp);
    CEnvVar env("TMPDIR", temp.string());
    // Fatal, since every case below assumes that this is the temp folder.
    ASSERT_EQ(kfs::GetTempFolder(), Wx(temp));
    // The comparison goes by whole path components after "." and ".." are resolved.
    // "tmpdata/a.wav" starts with the same characters as "tmp" but is another folder, and the temp
    // path in the middle of a longer path does not count.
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
    // Whole seconds, so a file system with coarse time stamps can still return the exact value.
    const wxDateTime when(1, wxDateTime::Mar, 2020, 12, 30, 0);
    EXPECT_TRUE(kfs::SetFileTimes(Wx(Root() / "f.txt"), &when, &when, nullptr));
    EXPECT_EQ(kfs::GetModificationTime(Wx(Root() / "f.txt")), when);
    wxDateTime access;
    EXPECT_TRUE(kfs::GetFileTimes(Wx(Root() / "f.txt"), &access, nullptr, nullptr));
    EXPECT_EQ(access, when);
    // A missing file gives an invalid date, which callers must test for before using it.
    EXPECT_FALSE(kfs::GetModificationTime(Wx(Root() / "missing")).IsValid());
}

TEST(StandardFolders, Paths)
{
    char exe[4096] = {};
    // readlink does not terminate its result. The zeroed buffer and the one byte held back do.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    EXPECT_EQ(kfs::GetExecutableFolder(), wxString(fs::path(exe).parent_path().string()));
    for (const wxString& p : {kfs::GetTempFolder(), kfs::GetUserDataFolder(), kfs::GetUserLocalDataFolder(),
                              kfs::GetDocumentsFolder(), kfs::GetResourcesFolder()}) {
        EXPECT_FALSE(p.empty());
        // Callers can append "/" and a name without doubling the slash; only the root itself may
        // end in one.
        EXPECT_FALSE(p.length() > 1 && p.EndsWith("/")) << p;
    }
}
