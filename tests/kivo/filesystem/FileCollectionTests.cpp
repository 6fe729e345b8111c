/*
 * Covers file names, the file object and the collection that gathers files from single paths, path
 * lists and folder walks. The cases for folders create real trees in a scratch folder, while the
 * others use made-up paths that need not exist. Junk filtering depends on how an entry came in: a
 * single Add keeps it, but adding a list or a folder filters the collection, including entries it
 * already held. The remaining cases cover extension lookup, iterators, copying and the common
 * folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "FsTestUtil.h"
#include "kivo/filesystem/FileCollection.h"

using namespace FsTest;
using Kivo::FileSystem::CFile;
using Kivo::FileSystem::CFileCollection;

namespace {
wxArrayString Arr(std::initializer_list<const char*> items)
{
    wxArrayString out;
    for (const char* i : items)
        out.Add(i);
    return out;
}

class FileCollection : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so no test sees files left by another.
    VaskTest::CScratchDir m_dir;
    fs::path Root() const { return m_dir.Path(); }
    static wxArrayString Paths(const CFileCollection& c)
    {
        wxArrayString out;
        c.GetPaths(out);
        return out;
    }
};
}  // namespace

TEST(FileNames, JunkFilter)
{
    // The "._" prefix counts only at the start of a name. The other junk names must match as a
    // whole, in any case, so "Thumbs.db.wav" is not junk.
    const std::pair<const char*, bool> cases[] = {
        {"._a.wav", true}, {"Desktop.ini", true}, {"desktop.ini", true}, {"thumbs.DB", true},
        {"THUMBS.DB", true}, {".DS_Store", true}, {".ds_store", true}, {"x._y.wav", false},
        {"a.wav", false}, {"Thumbs.db.wav", false}, {"_a.wav", false},
    };
    for (const auto& [name, junk] : cases)
        EXPECT_EQ(Kivo::FileSystem::IsJunkFileName(name), junk) << name;
}

TEST(FileNames, CFileParts)
{
    const CFile f("/s/Strings/Cello A.Wav");
    EXPECT_EQ(f.GetFullName(), "Cello A.Wav");
    EXPECT_EQ(f.GetName(), "Cello A");
    EXPECT_EQ(f.GetExt(), "Wav");
    const CFile dot("/s/.DS_Store");
    EXPECT_EQ(dot.GetFullName(), ".DS_Store");
    // A leading dot starts a hidden name and not an extension.
    EXPECT_EQ(dot.GetExt(), "");
    EXPECT_FALSE(dot.Exists());
    // The largest 32-bit value marks the size of a file that does not exist.
    EXPECT_EQ(dot.GetSize(), 0xFFFFFFFFu);
}

TEST(FileNames, EveryFormOfAFileAnswersWithItsPathsParts)
{
    // Paths kept as ASCII bytes and paths kept wide, made directly, copied, and assigned
    // over a file of the other form, must all answer as the path itself splits.
    std::vector<wxString> paths = {
        "/s/Strings/Cello A.Wav", "/s/.DS_Store", "name.wav", "/a/b/", "/a.b/c", "/x/._y.wav", "/", "a",
        "/s/two.dots.aif", "/s/trailing.", "//double//slash.wav", "", wxString::FromUTF8("/s/Caf\xc3\xa9.wav"),
        wxString::FromUTF8("/\xc3\xbc/x"), wxString(L"/s/a\u0000b.wav", 10),
    };
    wxString longPath = "/long/";
    longPath.append(size_t{300}, wxUniChar('n'));
    paths.push_back(longPath + ".wav");
    const CFile otherAscii = CFile::FromAscii("/other/x.wav");
    const CFile otherWide{wxString::FromUTF8("/\xc3\xa9/y.wav")};
    for (const wxString& p : paths) {
        wxString name, ext;
        wxFileName::SplitPath(p, nullptr, &name, &ext);
        std::vector<CFile> files{CFile(p)};
        // A zero character is itself ASCII, so IsAscii alone would let that path through to the
        // byte form.
        if (p.IsAscii() && p.find(wxUniChar(0)) == wxString::npos)
            files.push_back(CFile::FromAscii(p.ToStdString()));
        // The count is fixed first because the loop appends to the vector it reads. Indices are
        // used since growth would invalidate iterators. An ASCII path starts with two files and
        // ends with eight: the two, a copy of each, and each assigned over both other forms.
        const size_t made = files.size();
        for (size_t i = 0; i < made; ++i) {
            files.push_back(files[i]);
            for (const CFile* other : {&otherAscii, &otherWide}) {
                CFile assigned(*other);
                assigned = files[i];
                files.push_back(assigned);
            }
        }
        for (const CFile& f : files) {
            EXPECT_EQ(f.GetFullPath(), p) << p;
            EXPECT_EQ(f.GetFullName(), p.AfterLast('/')) << p;
            EXPECT_EQ(f.GetName(), name) << p;
            EXPECT_EQ(f.GetExt(), ext) << p;
            // Both sides go through wxFileName, so any change it makes to a path cancels out.
            EXPECT_EQ(f.GetFileName().GetFullPath(), wxFileName(p).GetFullPath()) << p;
        }
    }
}

TEST_F(FileCollection, FolderWalkKeepsEveryNameAsTheFileNameConversionGivesIt)
{
    // Names in and beyond ASCII, under an ASCII and a non-ASCII folder, with junk of
    // each kind; a link to a folder and a hidden file are left out.
    struct Case {
        std::string name;
        bool kept;
    };
    // The junk test must also work on names beyond ASCII: "._" with an accented letter is junk,
    // while an accented Thumbs.db is a different name. Bytes that are not valid UTF-8 must not
    // cause a file to be lost.
    const Case cases[] = {
        {"a.wav", true},
        {"caf\xc3\xa9.wav", true},
        {"bad\xff.wav", true},
        {"Thumbs.db", false},
        {"Th\xc3\xbcmbs.db", true},
        {"._\xc3\xa9.wav", false},
        {"DESKTOP.INI", false},
        {"\xc3\xbc/b.wav", true},
        {"\xc3\xbc/Thumbs.db", false},
        {"\xc3\xbc/\xff\xfe", true},
        {"sub/.hidden.wav", false},
    };
    std::vector<std::string> kept;
    for (const auto& c : cases) {
        Touch(Root() / "t" / c.name);
        if (c.kept)
            kept.push_back((Root() / "t" / c.name).string());
    }
    // The link is in no expected list, so a walk that reported it as an entry would fail.
    fs::create_directory_symlink(Root() / "t" / "sub", Root() / "t" / "link");
    std::vector<wxString> expected;
    for (const auto& k : kept)
        expected.push_back(wxString(k.c_str(), *wxConvFileName));
    std::sort(expected.begin(), expected.end());

    CFileCollection c;
    c.AddFolder(Wx(Root() / "t"), 0);
    std::vector<wxString> found;
    for (const CFile& f : c) {
        found.push_back(f.GetFullPath());
        const wxString path = f.GetFullPath();
        EXPECT_EQ(f.GetFullName(), path.AfterLast('/')) << path;
    }
    // Both lists are sorted because the order of the walk is not under test here.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
}

TEST_F(FileCollection, JunkIsFilteredInBothFolderModes)
{
    for (const char* name : {"a.wav", "._a.wav", "Desktop.ini", "thumbs.DB", ".DS_Store", "x._y.wav"})
        Touch(Root() / "flat" / name);
    for (const char* name : {"b.wav", "._b.wav", "Thumbs.db"})
        Touch(Root() / "flat" / "sub" / name);

    CFileCollection flat;
    // 1 takes only the files directly in the folder, while 0 descends into subfolders.
    flat.AddFolder(Wx(Root() / "flat"), 1);
    EXPECT_TRUE(flat.IsFromFolder());
    EXPECT_EQ(Relative(Paths(flat), Root()), (std::vector<std::string>{"flat/a.wav", "flat/x._y.wav"}));

    CFileCollection deep;
    deep.AddFolder(Wx(Root() / "flat"), 0);
    EXPECT_EQ(Relative(Paths(deep), Root()),
              (std::vector<std::string>{"flat/a.wav", "flat/sub/b.wav", "flat/x._y.wav"}));
}

TEST_F(FileCollection, FolderWalkFiltersJunkByNameAndKeepsHeldEntriesFirst)
{
    // Names of the junk names' lengths that are not junk, and junk in every case.
    const std::pair<const char*, bool> names[] = {
        {"Thumbs.db", true},    {"sub/DESKTOP.ini", true}, {"sub/thumbs.DB", true}, {"abcdefghi", false},
        {"Thumbs.dbx", false},  {"desktop.inx", false},    {"x._y.wav", false},     {"sub/deep/Thumbs.d", false},
        {"sub/a b.wav", false},
    };
    std::vector<std::string> expected;
    for (const auto& [name, junk] : names) {
        Touch(Root() / "tree" / name);
        if (!junk)
            expected.push_back(std::string("tree/") + name);
    }
    std::sort(expected.begin(), expected.end());

    CFileCollection c;
    // Added one by one, the two junk paths are held at first. The folder walk then removes them
    // and leaves a.wav and b.wav in front.
    for (const char* held : {"/k/a.wav", "/k/._x.wav", "/k/b.wav", "/k/Thumbs.db"})
        c.Add(wxString(held));
    c.AddFolder(Wx(Root() / "tree"), 0);
    wxArrayString all;
    c.GetPaths(all);
    // Two held files and six of the nine tree names remain, eight in all.
    ASSERT_EQ(all.size(), 2 + expected.size());
    EXPECT_EQ(all[0], "/k/a.wav");
    EXPECT_EQ(all[1], "/k/b.wav");
    all.RemoveAt(0, 2);
    EXPECT_EQ(Relative(all, Root()), expected);
}

TEST_F(FileCollection, AddFiltersConsecutiveJunkButAddPathDoesNot)
{
    CFileCollection c;
    c.Add(wxString("/k/._x.wav"));
    EXPECT_EQ(c.size(), 1u);
    wxArrayString paths;
    for (const char* p : {"/k/a.wav", "/k/._b.wav", "/k/desktop.INI", "/k/c.wav"})
        paths.Add(p);
    // Adding a list filters the whole collection, so the earlier "._x.wav" goes too. Two junk
    // entries stand side by side to catch a removal loop that skips the entry after a removed one.
    c.Add(paths);
    EXPECT_EQ(Relative(Paths(c), "/k"), (std::vector<std::string>{"a.wav", "c.wav"}));
}

TEST_F(FileCollection, CreateKeepsExistingFilesAndWalksFolders)
{
    Touch(Root() / "one.wav");
    Touch(Root() / "tree" / "a" / "two.wav");
    // Hidden folders are not entered, and hidden files inside a visible folder are left out as
    // well.
    Touch(Root() / "tree" / ".hidden" / "three.wav");
    Touch(Root() / "tree" / "a" / ".four.wav");
    Touch(Root() / "._five.wav");
    wxArrayString paths;
    // A path that does not exist is dropped without failing the whole call.
    paths.Add(Wx(Root() / "missing.wav"));
    paths.Add(Wx(Root() / "one.wav"));
    paths.Add(Wx(Root() / "tree"));
    paths.Add(Wx(Root() / "._five.wav"));  // given directly: stays
    auto c = CFileCollection::Create(paths);
    EXPECT_EQ(Relative(Paths(*c), Root()),
              (std::vector<std::string>{"._five.wav", "one.wav", "tree/a/two.wav"}));
}

TEST_F(FileCollection, ExtensionsContainsAndIterators)
{
    CFileCollection c;
    for (const char* p : {"/a/x.wav", "/a/y.aif", "/a/b.Wav", "/a/z.AIF", "/a/n.txt"})
        c.Add(wxString(p));
    wxArrayString out;
    out.Add("kept");
    // The single form clears the output first, so "kept" disappears. Extensions match in any case.
    c.GetFilesWithExtension("WAV", out);
    EXPECT_EQ(out, Arr({"/a/x.wav", "/a/b.Wav"}));

    const wxArrayString exts = Arr({"wav", "aif", "WAV"});
    out.Clear();
    out.Add("kept");
    // The plural form appends and takes the extensions in order. "wav" and "WAV" both match the
    // same two files, so these appear twice: 1 + 2 + 2 + 2 entries.
    c.GetFilesWithExtensions(exts, out);
    EXPECT_EQ(out, Arr({"kept", "/a/x.wav", "/a/b.Wav", "/a/y.aif",
                                                       "/a/z.AIF", "/a/x.wav", "/a/b.Wav"}));

    EXPECT_TRUE(c.Contains(CFile("/a/x.wav")));
    // Unlike extensions, paths are compared with their case.
    EXPECT_FALSE(c.Contains(CFile("/A/x.wav")));

    size_t n = 0;
    for (const CFile& f : c) {
        EXPECT_FALSE(f.GetFullPath().empty());
        ++n;
    }
    EXPECT_EQ(n, 5u);
    // The end iterator is checked: using it throws instead of reading past the last file.
    EXPECT_THROW(*c.end(), std::out_of_range);
    EXPECT_THROW(c.Remove(c.end()), std::out_of_range);
    c.Remove(c.begin());
    EXPECT_EQ((*c.begin()).GetFullPath(), "/a/y.aif");

    c.SetUserFlag(true);
    CFileCollection copy(c);
    EXPECT_EQ(Paths(copy), Paths(c));
    EXPECT_TRUE(copy.GetUserFlag());
    // Set replaces the files and clears the flag in the copy alone. The source keeps its four
    // files.
    copy.Set(Arr({"/q.wav"}));
    EXPECT_FALSE(copy.GetUserFlag());
    EXPECT_EQ(copy.size(), 1u);
    EXPECT_EQ(c.size(), 4u);
}

TEST(FileCollectionCommon, CommonFolder)
{
    struct Case {
        std::vector<wxString> paths;
        const char* common;
    };
    // The shared prefix is cut back to the last slash. "/Sounds/Bra" is common to both paths of
    // the third case, but Bra and Brass are different folders, so "/Sounds/" remains. Folder names
    // differing only in case count as different, and relative paths with nothing in common give an
    // empty result.
    const Case cases[] = {
        {{}, ""},
        {{"/Sounds/Strings/a.wav", "/Sounds/Brass/b.wav"}, "/Sounds/"},
        {{"/Sounds/Bra/x.wav", "/Sounds/Brass/y.wav"}, "/Sounds/"},
        {{"/Sounds/Strings/a.wav"}, "/Sounds/Strings/"},
        {{"/Sounds/a.wav", "/Sounds/a.wav2"}, "/Sounds/"},
        {{"/x/a.wav", "/y/b.wav"}, "/"},
        {{"/s/A/x.wav", "/s/a/y.wav"}, "/s/"},
        {{"rel/a.wav", "other/b.wav"}, ""},
    };
    for (const auto& c : cases) {
        CFileCollection coll;
        for (const auto& p : c.paths)
            coll.Add(p);
        EXPECT_EQ(coll.GetCommonFolder().GetFullPath(), c.common)
            << (c.paths.empty() ? wxString("(empty)") : c.paths[0]);
    }
}
