/*
 * Exercises the local file object and the collection that holds it. A file starts unread; asking
 * for metadata parses only the header, while a checked stream or a computed checksum reads the
 * payload and marks the file verified. The tests follow the error code, the error text and the
 * open handle through these steps, for good and damaged files alike. The collection tests cover
 * folder scans, sorting, common parents and access past the end. Several checks compare descriptor
 * counts, since a large collection must not keep a handle per file.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <zlib.h>

#include "FileManagerTestUtil.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "tests/support/NumberedName.h"

using namespace Kivo::FileManager;
using FmTest::Wx;

namespace {

// The count includes the "." and ".." entries and the descriptor opendir itself uses, so only the
// difference between two calls means anything.
size_t CountOpenDescriptors()
{
    size_t count = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++count;
        closedir(d);
    }
    return count;
}

uint32_t Crc32(const std::vector<unsigned char>& bytes)
{
    return static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

// Lists names without their folders, in collection order, so the result also checks sorting.
std::vector<wxString> Names(const CLocalFileCollection& files)
{
    std::vector<wxString> names;
    for (auto it = files.Begin(); !(it == files.End()); ++it)
        names.push_back((*it)->GetFullName());
    return names;
}

}  // namespace

TEST(LocalFile, NewFileHasNoErrorText)
{
    CLocalFileRef file = CLocalFile::Create("/nowhere/x.vsmp");
    // Code 1 is the state before anything was read. It shares the text "No error" with code 0, so
    // the text alone cannot tell an unread file from a good one.
    EXPECT_EQ(file->GetError(), 1);
    EXPECT_EQ(file->GetErrorText(), "No error");
    EXPECT_EQ(file->GetRefCount(), 1);
    int32_t error = 0;
    file->GetMetaData(&error);
    EXPECT_NE(error, 0);
    EXPECT_EQ(file->GetOpenErrorMessage(), "Unable to open file x.vsmp: " + file->GetErrorText());
}

TEST(LocalFile, UnsupportedVersionMessage)
{
    VaskTest::CScratchDir dir;
    const auto path = dir / "Pad.vsmp";
    FmTest::WriteContainer(path, 1, "vsmp", 1, 2, FmTest::Payload(64));
    std::vector<unsigned char> bytes = VaskTest::ReadBytes(path);
    // Only the low byte of the version changes. The stored checksum covers the payload alone and
    // still matches, so the version is the sole reason for refusal.
    bytes[4] = 2;  // container format version 2
    VaskTest::WriteBytes(path, bytes);
    // The message quotes the application's display name, so a wxApp instance must exist when this
    // runs.
    wxAppConsole::GetInstance()->SetAppDisplayName("Vask Sample Editor");
    CLocalFileRef file = CLocalFile::Create(Wx(path));
    int32_t error = 0;
    file->GetMetaData(&error);
    EXPECT_EQ(error, 8);
    EXPECT_EQ(file->GetOpenErrorMessage(),
              "Unable to open file Pad.vsmp: Unsupported version\n\nPlease make sure that you are running the latest "
              "version of Vask Sample Editor, and try again.\n\nSoftware updates are found at "
              "www.vaskinstruments.com.");
}

TEST(LocalFile, CheckedStreamAfterMetadataReopensAndFindsBrokenPayload)
{
    VaskTest::CScratchDir dir;
    const auto path = dir / "Pad.vsmp";
    FmTest::WriteContainer(path, 1, "vsmp", 1, 2, FmTest::Payload(4000));
    FmTest::Corrupt(path);
    CLocalFileRef file = CLocalFile::Create(Wx(path));
    int32_t error = -1;
    ASSERT_NE(file->GetMetaData(&error), nullptr);
    // A damaged payload goes unnoticed here because only the header was read, which is why the
    // file does not yet count as verified.
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(file->IsVerified());
    // Asking for the stream with false as second argument checks the payload, even though the
    // metadata was already read without error.
    file->GetStream(&error, false);
    EXPECT_EQ(error, 3);
    EXPECT_EQ(file->GetErrorText(), "Checksum error (File seems broken)");
    EXPECT_FALSE(file->IsVerified());
}

// The read-back check before a replacement: a checked stream of every kind of bad file
// fails with its code and text and holds no descriptor afterwards.
TEST(LocalFile, CheckedOpenFailuresKeepCodeAndText)
{
    VaskTest::CScratchDir dir;
    FmTest::WriteContainer(dir / "Good.vsmp", 1, "vsmp", 1, 2, FmTest::Payload(3000));
    FmTest::WriteContainer(dir / "Broken0.vsmp", 0, "vsmp", 1, 2, FmTest::Payload(3000));
    FmTest::Corrupt(dir / "Broken0.vsmp");
    FmTest::WriteContainer(dir / "Broken1.vsmp", 1, "vsmp", 1, 2, FmTest::Payload(3000));
    FmTest::Corrupt(dir / "Broken1.vsmp");
    std::vector<unsigned char> bytes = VaskTest::ReadBytes(dir / "Good.vsmp");
    // Thirty bytes end inside the 44-byte header. This copy is cut before the version byte is
    // changed below, so Short fails for its size and Future for its version.
    VaskTest::WriteBytes(dir / "Short.vsmp", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 30));
    bytes[4] = 2;
    VaskTest::WriteBytes(dir / "Future.vsmp", bytes);
    std::filesystem::create_directory(dir / "Folder.vsmp");
    // Opening a pipe for reading normally blocks until a writer appears, so the file layer has to
    // refuse it instead of waiting, or the test would hang.
    ASSERT_EQ(0, ::mkfifo((dir / "Pipe.vsmp").c_str(), 0600));
    const struct {
        const char* name;
        int32_t error;
        const char* text;
    } cases[] = {
        {"Good.vsmp", 0, "No error"},
        {"Missing.vsmp", 15, "Stream error"},
        {"Folder.vsmp", 15, "Stream error"},
        {"Pipe.vsmp", 15, "Stream error"},
        {"Short.vsmp", 17, "File is too small"},
        {"Future.vsmp", 8, "Unsupported version"},
        {"Broken0.vsmp", 3, "Checksum error (File seems broken)"},
        {"Broken1.vsmp", 3, "Checksum error (File seems broken)"},
    };
    // Taken once the fixtures are written and closed, so that any later surplus comes from the
    // loop.
    const size_t descriptors = CountOpenDescriptors();
    for (const auto& c : cases) {
        CLocalFileRef file = CLocalFile::Create(Wx(dir / c.name));
        // Reading the metadata first means the checked open must also give the right code on a
        // file object that has already been used or has already failed.
        file->GetMetaData();
        int32_t error = -1;
        file->GetStream(&error, false);
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(file->GetErrorText(), c.text) << c.name;
        EXPECT_EQ(file->IsVerified(), c.error == 0) << c.name;
        // Good.vsmp may still hold its stream at this point, so the handle is released explicitly
        // before the check.
        file->ReleaseFileHandle();
        EXPECT_FALSE(file->IsFileOpen()) << c.name;
    }
    EXPECT_EQ(CountOpenDescriptors(), descriptors);
}

// Reading metadata leaves no handle open. Asking for the checksum opens the file again, runs over
// all 70000 payload bytes, closes it and marks the file verified.
TEST(LocalFile, LazyCrcReopensAndGivesTheHandleBack)
{
    VaskTest::CScratchDir dir;
    const auto path = dir / "Pad.vsmp";
    const auto payload = FmTest::Payload(70000);
    FmTest::WriteContainer(path, 0, "vsmp", 1, 2, payload);
    CLocalFileRef file = CLocalFile::Create(Wx(path));
    Kivo::FileStream::CMetaData* meta = file->GetMetaData();
    ASSERT_NE(meta, nullptr);
    EXPECT_FALSE(file->IsFileOpen());
    EXPECT_EQ(meta->GetCRC(), Crc32(payload));
    EXPECT_FALSE(file->IsFileOpen());
    EXPECT_TRUE(file->IsVerified());
    // A stream that was opened stays open across the computation.
    ASSERT_NE(file->GetStream(), nullptr);
    EXPECT_TRUE(file->IsFileOpen());
}

TEST(LocalFile, LazyCrcOfBrokenFileReportsChecksumError)
{
    VaskTest::CScratchDir dir;
    const auto path = dir / "Pad.vsmp";
    FmTest::WriteContainer(path, 0, "vsmp", 1, 2, FmTest::Payload(300));
    FmTest::Corrupt(path, 10);
    CLocalFileRef file = CLocalFile::Create(Wx(path));
    Kivo::FileStream::CMetaData* meta = file->GetMetaData();
    ASSERT_NE(meta, nullptr);
    // On failure the checksum comes back as all ones. As that is also a possible 32-bit value, the
    // file's error code is what tells the two apart.
    EXPECT_EQ(meta->GetCRC(), 0xFFFFFFFFu);
    EXPECT_EQ(file->GetError(), 3);
    EXPECT_FALSE(file->IsFileOpen());
}

TEST(LocalFile, ReferencesShareAndFree)
{
    CLocalFileRef a = CLocalFile::Create("/x/a.vsmp");
    CLocalFileRef b = a;
    EXPECT_EQ(a->GetRefCount(), 2);
    // Self-assignment must leave the count at 2; dropping the old reference without regard to this
    // case would upset the count.
    b = b;
    EXPECT_EQ(a->GetRefCount(), 2);
    b = CLocalFile::Create("/x/b.vsmp");
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 1);
    // The empty file is one shared object, so callers can recognise it by comparing pointers.
    CLocalFileRef empty = CLocalFile::GetEmpty();
    EXPECT_EQ(empty.Get(), CLocalFile::GetEmpty().Get());
    EXPECT_EQ(empty->GetFullPath(), "");
}

// Mode 1 takes the folder's own files and mode 0 goes into subfolders too. Junk names match in any
// letter case, and names starting with "._" are skipped as well.
TEST(LocalFileCollection, FolderModesAndJunk)
{
    VaskTest::CScratchDir dir;
    std::filesystem::create_directories(dir / "sub");
    for (const char* name : {"a.vsmp", "THUMBS.DB", ".DS_Store", "._a.vsmp", "Desktop.INI", "sub/b.vpno",
                             "sub/thumbs.db", "sub/._b.vpno"})
        VaskTest::WriteText(dir / name, "x");
    CLocalFileCollection flat;
    flat.AddFolder(Wx(dir.Path()), 1);
    EXPECT_EQ(Names(flat), (std::vector<wxString>{"a.vsmp"}));
    EXPECT_TRUE(flat.IsFromFolder());
    CLocalFileCollection deep;
    deep.AddFolder(Wx(dir.Path()), 0);
    // Directory listing order is not fixed, so the deep scan is sorted before comparison.
    deep.Sort(1);
    EXPECT_EQ(Names(deep), (std::vector<wxString>{"a.vsmp", "b.vpno"}));

    wxArrayString paths;
    paths.Add(Wx(dir / "missing.vsmp"));
    paths.Add(Wx(dir / "a.vsmp"));
    paths.Add(Wx(dir / "sub"));
    // Missing paths are dropped without an error, and a folder is replaced by the files in it.
    const auto made = CLocalFileCollection::CreateFromPaths(paths);
    EXPECT_EQ(Names(*made), (std::vector<wxString>{"a.vsmp", "b.vpno"}));
    // A newly created object is found, so Contains compares paths rather than object identity, and
    // it respects letter case.
    EXPECT_TRUE(made->Contains(CLocalFile::Create(Wx(dir / "a.vsmp"))));
    EXPECT_FALSE(made->Contains(CLocalFile::Create(Wx(dir / "A.vsmp"))));
}

// The result is cut back to a whole folder, not to the longest run of equal characters: "/ab/x"
// and "/ac/y" share "/a" but give "/", and Bra and Brass give "/s/". A single file or a repeated
// path gives its own folder, and no files give an empty string.
TEST(LocalFileCollection, CommonParent)
{
    struct SCase {
        std::vector<const char*> paths;
        const char* parent;
    };
    const SCase cases[] = {
        {{"/home/u/a/b/x.wav", "/home/u/a/c/y.wav"}, "/home/u/a/"},
        {{"/ab/x", "/ac/y"}, "/"},
        {{"/home/u/x.wav"}, "/home/u/"},
        {{"/s/Bra/x.wav", "/s/Brass/y.wav"}, "/s/"},
        {{"/a/b/x", "/a/b/x"}, "/a/b/"},
        {{}, ""},
    };
    for (const SCase& c : cases) {
        CLocalFileCollection files;
        for (const char* p : c.paths)
            files.Add(p);
        EXPECT_EQ(files.GetCommonParent(), c.parent) << (c.paths.empty() ? "" : c.paths[0]);
    }
}

// Bank is compared first, then location, then name: First at bank 1, location 9 precedes Alpha at
// bank 2, location 5, and Alpha precedes Zed on an equal slot. A container with an unset slot
// follows the placed ones, and a file without metadata comes last.
TEST(LocalFileCollection, SortByLocationThenName)
{
    VaskTest::CScratchDir dir;
    FmTest::WriteContainer(dir / "Zed.vsmp", 1, "vsmp", 2, 5, FmTest::Payload(10));
    FmTest::WriteContainer(dir / "Alpha.vsmp", 1, "vsmp", 2, 5, FmTest::Payload(10));
    FmTest::WriteContainer(dir / "First.vsmp", 1, "vsmp", 1, 9, FmTest::Payload(10));
    FmTest::WriteContainer(dir / "Unset.vsmp", 1, "vsmp", 0xFFFF, -1, FmTest::Payload(10));
    VaskTest::WriteText(dir / "plain.vsmp", "not a container");
    CLocalFileCollection files;
    for (const char* n : {"Zed.vsmp", "plain.vsmp", "Unset.vsmp", "Alpha.vsmp", "First.vsmp"})
        files.Add(Wx(dir / n));
    files.Sort(0);
    EXPECT_EQ(Names(files),
              (std::vector<wxString>{"First.vsmp", "Alpha.vsmp", "Zed.vsmp", "Unset.vsmp", "plain.vsmp"}));
}

// Access past the end yields the shared empty file instead of failing, and erasing at the end
// changes nothing. A copied collection has its own list, so adding to the copy leaves the source
// empty.
TEST(LocalFileCollection, OutOfRangeGivesTheEmptyFile)
{
    CLocalFileCollection files;
    files.Add("/x/a.vsmp");
    EXPECT_EQ(files.At(1).Get(), CLocalFile::GetEmpty().Get());
    EXPECT_EQ((*files.End()).Get(), CLocalFile::GetEmpty().Get());
    files.Erase(files.End());
    EXPECT_EQ(files.Size(), 1u);
    files.Erase(files.Begin());
    EXPECT_EQ(files.Size(), 0u);
    CLocalFileCollection copy = files;
    copy.Add("/x/b.vsmp");
    EXPECT_EQ(files.Size(), 0u);
}

TEST(LocalFileCollection, MetadataOfManyFilesHoldsFewOpen)
{
    VaskTest::CScratchDir dir;
    const auto payload = FmTest::Payload(32);
    constexpr int kFiles = 2000;
    // The header version alternates with the index, so both formats are read 1000 times each.
    for (int i = 0; i < kFiles; ++i)
        FmTest::WriteContainer(dir / VaskTest::NumberedName("f", i, ".vsmp"), i % 2, "vsmp", 1, i, payload);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // Only the soft limit drops, to at most 256. The collection keeps all 2000 file objects alive,
    // so one handle held per file would run out long before the end.
    low.rlim_cur = std::min<rlim_t>(256, saved.rlim_cur);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    const size_t before = CountOpenDescriptors();
    CLocalFileCollection files;
    files.AddFolder(Wx(dir.Path()), 1);
    int good = 0;
    for (uint32_t i = 0; i < files.Size(); ++i) {
        int32_t error = 0;
        Kivo::FileStream::CMetaData* meta = files.At(i)->GetMetaData(&error);
        if (error == 0 && meta && meta->GetCRC() == Crc32(payload))
            ++good;
    }
    const size_t after = CountOpenDescriptors();
    // The limit applies to the whole process, so it is restored before the results are checked and
    // other tests run.
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(good, kFiles);
    EXPECT_LE(after, before + 3);
}
