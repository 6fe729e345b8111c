/*
 * Tests replacing files so that a target holds either its complete old content or its complete new
 * content. New data goes to a temporary file beside the target, Commit moves it into place, and an
 * object destroyed without a commit drops it. WriteFileSafely, CopyFileSafely, COutputFile and
 * ReplaceWithFile are tested along with CSafeWrite. FailWriteAt arms a failing write or close that
 * stays in force beyond the call, so tests must disarm it with 0 before going on. Most checks pair
 * the target's content with a folder listing, which would reveal a temporary file left behind.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "kivo/filesystem/OutputFile.h"
#include "kivo/filesystem/SafeWrite.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestSupport.h"

using namespace Kivo::FileSystem;
namespace fs = std::filesystem;

namespace {

// Encodes as UTF-8, matching the utf8_string() calls that turn GetTempPath() back into a path.
wxString SafePath(const fs::path& p)
{
    return wxString::FromUTF8(p.string());
}

TEST(SafeWrite, ReplacesTheTargetOnlyOnCommitAndLeavesNoTemporaryFile)
{
    VaskTest::CScratchDir dir;
    const fs::path target = dir / "a.bin";
    VaskTest::WriteText(target, "old");
    ::chmod(target.c_str(), 0640);
    {
        // The inner scope matters: leaving it runs the destructor with no Commit before it.
        CSafeWrite write(SafePath(target));
        ASSERT_TRUE(write.IsOk()) << write.GetErrorText();
        // The temporary file shares the target's folder because a rename cannot cross file
        // systems.
        EXPECT_EQ(fs::path(write.GetTempPath().utf8_string()).parent_path(), dir.Path());
        VaskTest::WriteText(write.GetTempPath().utf8_string(), "new");
        EXPECT_EQ(VaskTest::ReadText(target), "old");
    }  // not committed: dropped
    EXPECT_EQ(VaskTest::ListNames(dir.Path()), std::vector<std::string>{"a.bin"});
    EXPECT_EQ(VaskTest::ReadText(target), "old");

    CSafeWrite write(SafePath(target));
    // Written through its path, the way a foreign encoder or library would do it, and not through
    // the object's own Write.
    VaskTest::WriteText(write.GetTempPath().utf8_string(), "new");
    EXPECT_TRUE(write.Commit()) << write.GetErrorText();
    EXPECT_EQ(VaskTest::ReadText(target), "new");
    // The renamed file brings its own mode along, so 0640 must have been carried over from the old
    // target.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_EQ(VaskTest::ListNames(dir.Path()), std::vector<std::string>{"a.bin"});

    // A link is written through; the link stays.
    fs::create_symlink(target, dir / "link");
    EXPECT_TRUE(WriteFileSafely(SafePath(dir / "link"), std::string("linked")));
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    // Had the link itself been replaced, target would still read "new".
    EXPECT_EQ(VaskTest::ReadText(target), "linked");

    // Targets that cannot be written are refused with the system's reason, untouched.
    fs::create_directories(dir / "folder");
    wxString error;
    EXPECT_FALSE(WriteFileSafely(SafePath(dir / "folder"), std::string("x"), &error));
    EXPECT_TRUE(error.Contains("Is a directory")) << error;
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    // A missing parent folder is an error here; it is not created.
    EXPECT_FALSE(WriteFileSafely(SafePath(dir / "missing" / "a.bin"), std::string("x"), &error));
    EXPECT_TRUE(error.Contains("No such file or directory")) << error;
}

TEST(SafeWrite, AFullDiskKeepsTheTargetAndNamesTheReason)
{
    VaskTest::CScratchDir dir;
    VaskTest::CFullDisk disk(dir / "full");
    // Mounting a small disk is not possible on every machine. The injected faults in the next test
    // cover the same error without it.
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Why();
    const fs::path target = dir / "full" / "a.bin";
    // Written before Fill(), while there is still room for it.
    VaskTest::WriteText(target, "old");
    disk.Fill();
    wxString error;
    EXPECT_FALSE(WriteFileSafely(SafePath(target), std::string(100000, 'x'), &error));
    EXPECT_TRUE(error.Contains("No space left on device")) << error;
    EXPECT_EQ(VaskTest::ReadText(target), "old");
    EXPECT_EQ(VaskTest::ListNames(dir / "full"), std::vector<std::string>{"a.bin"});
}

// The full-disk seam: the nth write or close of the file layer fails with ENOSPC, on any
// machine and as any user, through each way of writing the layer offers.
TEST(SafeWrite, AnInjectedFullDiskFailsEachWayOfWritingCleanly)
{
    VaskTest::CScratchDir dir;
    const fs::path target = dir / "a.bin";
    const std::string big(200000, 'x');  // more than the layer buffers
    const fs::path source = dir / "source.bin";
    VaskTest::WriteText(source, big);
    // Each writer returns whether it succeeded and puts the reason into its argument, so one loop
    // can judge them all.
    const struct {
        const char* what;
        std::function<bool(wxString&)> write;
    } writers[] = {
        {"whole", [&](wxString& error) { return WriteFileSafely(SafePath(target), big, &error); }},
        {"in pieces",
         [&](wxString& error) {
             // Pieces of 1000, 1001, 1002 and 1003 bytes, so there is a second write for the fault
             // to hit. The loop stops at the first failure and Commit is then skipped.
             CSafeWrite write(SafePath(target));
             bool ok = write.IsOk();
             for (int i = 0; i < 4 && ok; ++i)
                 ok = write.Write(big.data(), 1000 + size_t(i));
             ok = ok && write.Commit();
             error = write.GetErrorText();
             return ok;
         }},
        {"stream",
         [&](wxString& error) {
             CSafeWrite write(SafePath(target));
             // The results of both stream writes are ignored on purpose: Commit must still report
             // a failure that happened earlier.
             write.Stream().Write(big.data(), big.size());
             write.Stream().Write("end", 3);
             const bool ok = write.Commit();
             error = write.GetErrorText();
             return ok;
         }},
        {"copy", [&](wxString& error) { return CopyFileSafely(SafePath(source), SafePath(target), true, &error); }},
    };
    for (const auto& w : writers) {
        for (const auto& [fault, nth] : {std::pair(EWriteFault::kWrite, 1), std::pair(EWriteFault::kWrite, 2),
                                         std::pair(EWriteFault::kClose, 1)}) {
            SCOPED_TRACE(std::string(w.what) + (fault == EWriteFault::kWrite ? " write " : " close ") +
                         std::to_string(nth));
            // Reset in each round, since a round that succeeds replaces the target, and done
            // before arming so the fault is left for the writer.
            VaskTest::WriteText(target, "old");
            FailWriteAt(fault, nth);
            wxString error;
            const bool written = w.write(error);
            // Disarms the fault. A second write that never came would otherwise leave it waiting
            // for a later round.
            FailWriteAt(fault, 0);
            // The whole write and the copy are one call: their second never comes.
            if ((std::string(w.what) == "whole" || std::string(w.what) == "copy") && nth == 2) {
                EXPECT_TRUE(written) << error;
                continue;
            }
            EXPECT_FALSE(written);
            EXPECT_TRUE(error.Contains("No space left on device")) << error;
            EXPECT_EQ(VaskTest::ReadText(target), "old");
            // The source is part of the listing in each round; anything beyond these two names
            // would be a leftover.
            EXPECT_EQ(VaskTest::ListNames(dir.Path()), (std::vector<std::string>{"a.bin", "source.bin"}));
        }
    }
    // Nothing armed: every way writes.
    for (const auto& w : writers) {
        wxString error;
        EXPECT_TRUE(w.write(error)) << w.what << ": " << error;
    }
}

// Every failure names the file and keeps the system's error number, whichever step failed
// and however the caller wrote: a writer that only learns "failed" can still say why.
TEST(SafeWrite, AFailureNamesTheFileAndTheSystemsReason)
{
    VaskTest::CScratchDir dir;
    const wxString target = SafePath(dir / "a.bin");
    const wxString missing = SafePath(dir / "missing");
    fs::create_directories(dir / "folder");
    // The first two cases fail without any write, so their functions do nothing. The missing
    // folder is reported under the folder's own path, not under the a.bin that was asked for.
    const struct {
        const char* what;
        wxString path;
        std::function<void(CSafeWrite&)> write;  // before Commit
        wxString file;                           // the failure names it
        int error;
        const char* text;  // GetErrorText, before the file and the reason
    } cases[] = {
        {"a missing folder", missing + "/a.bin", [](CSafeWrite&) {}, missing, ENOENT, "cannot create a file in "},
        {"a folder as the target", SafePath(dir / "folder"), [](CSafeWrite&) {}, SafePath(dir / "folder"), EISDIR,
         "cannot write "},
        {"a write of its own", target,
         [](CSafeWrite& w) {
             FailWriteAt(EWriteFault::kWrite, 1);
             w.Write("x", 1);
         },
         target, ENOSPC, "cannot write "},
        {"a write through Output()", target,
         [](CSafeWrite& w) {
             FailWriteAt(EWriteFault::kWrite, 1);
             w.Output().Write("x", 1);
         },
         target, ENOSPC, "cannot write "},
        {"a write through Stream()", target,
         [](CSafeWrite& w) {
             FailWriteAt(EWriteFault::kWrite, 1);
             w.Stream().Write("x", 1);
         },
         target, ENOSPC, "cannot write "},
        {"the close", target,
         [](CSafeWrite& w) {
             // This write has to succeed. The fault is armed after it and strikes at the close
             // inside Commit.
             w.Output().Write("x", 1);
             FailWriteAt(EWriteFault::kClose, 1);
         },
         target, ENOSPC, "cannot write "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSafeWrite write(c.path);
        c.write(write);
        // Read before Commit, to tell a failure that was already known from one that Commit itself
        // met.
        const bool beforeCommit = write.GetFailure().HasFailed();
        EXPECT_FALSE(write.Commit());
        // Either kind may have been armed by the case, so both are cleared.
        FailWriteAt(EWriteFault::kWrite, 0);
        FailWriteAt(EWriteFault::kClose, 0);
        const SWriteFailure failure = write.GetFailure();
        EXPECT_EQ(failure.m_file, c.file);
        // The number must survive the cleanup after the failure; a plain errno could be
        // overwritten by later calls.
        EXPECT_EQ(failure.m_error, c.error);
        EXPECT_EQ(failure.GetReason(), SystemErrorText(c.error));
        EXPECT_EQ(write.GetErrorText(), c.text + failure.Describe());
        // For the first case this reads "Unable to write to stream: ", the path of the missing
        // folder, then ": No such file or directory".
        EXPECT_EQ(failure.Explain("Unable to write to stream"),
                  "Unable to write to stream: " + c.file + ": " + SystemErrorText(c.error));
        // A failed write is known at once, before the commit is tried.
        EXPECT_TRUE(beforeCommit || std::string(c.what) == "the close");
    }
    EXPECT_EQ(VaskTest::ListNames(dir.Path()), std::vector<std::string>{"folder"});
    // Nothing failed: nothing to tell, and a message stays as it is.
    CSafeWrite write(target);
    // After a success the failure object is empty, and Explain returns its message unchanged.
    ASSERT_TRUE(write.Write("x", 1) && write.Commit());
    EXPECT_FALSE(write.GetFailure().HasFailed());
    EXPECT_EQ(write.GetFailure().Describe(), "");
    EXPECT_EQ(write.GetFailure().Explain("Saved"), "Saved");
    EXPECT_EQ(write.GetErrorText(), "");
}

TEST(SafeWrite, ACopyRefusesWhatItCannotCopyAndKeepsTheTarget)
{
    VaskTest::CScratchDir dir;
    const fs::path source = dir / "take.wav";
    const fs::path target = dir / "media" / "take.wav";
    fs::create_directories(target.parent_path());
    const std::string bytes(3 << 20, 'a');  // more than one read
    VaskTest::WriteText(source, bytes);
    wxString error;
    // Overwriting is off, which is fine as long as no target exists.
    ASSERT_TRUE(CopyFileSafely(SafePath(source), SafePath(target), false, &error)) << error;
    EXPECT_EQ(VaskTest::ReadText(target), bytes);

    // Now the target exists, so the same copy without overwrite is refused with "File exists".
    VaskTest::WriteText(target, "old");
    const struct {
        fs::path from;
        bool overwrite;
        const char* reason;
    } refused[] = {
        {source, false, "File exists"},
        {dir / "gone.wav", true, "No such file or directory"},
        {dir / "media", true, "Is a directory"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.from.string());
        // Cleared so that the reason found below cannot come from the round before.
        error.clear();
        EXPECT_FALSE(CopyFileSafely(SafePath(r.from), SafePath(target), r.overwrite, &error));
        EXPECT_TRUE(error.Contains(r.reason)) << error;
        EXPECT_EQ(VaskTest::ReadText(target), "old");
        // The refused copies leave no partial file next to the target.
        EXPECT_EQ(VaskTest::ListNames(target.parent_path()), std::vector<std::string>{"take.wav"});
    }
    ASSERT_TRUE(CopyFileSafely(SafePath(source), SafePath(target), true, &error)) << error;
    EXPECT_EQ(VaskTest::ReadText(target), bytes);
}

// A file written, moved about and read back: the buffer keeps what was written where.
TEST(OutputFile, SeeksWithinBufferedWritesAndClosesOnce)
{
    VaskTest::CScratchDir dir;
    const fs::path path = dir / "f.bin";
    COutputFile file;
    ASSERT_TRUE(file.Open(SafePath(path)));
    ASSERT_TRUE(file.Write("abcdef", 6));
    EXPECT_EQ(file.Tell(), 6);
    // Overwriting from offset 2 turns "abcdef" into "abXYef". The length stays 6, and the "g"
    // written at offset 6 then makes it "abXYefg".
    EXPECT_EQ(file.Seek(2), 2);
    ASSERT_TRUE(file.Write("XY", 2));
    EXPECT_EQ(file.Length(), 6);
    EXPECT_EQ(file.Seek(6), 6);
    ASSERT_TRUE(file.Write("g", 1));
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(VaskTest::ReadText(path), "abXYefg");
    // A failed close leaves the file closed; closing again answers false without a second close.
    ASSERT_TRUE(file.Open(SafePath(path)));
    FailWriteAt(EWriteFault::kClose, 1);
    EXPECT_FALSE(file.Close());
    FailWriteAt(EWriteFault::kClose, 0);
    EXPECT_FALSE(file.IsOpen());
    // The reason is still available after the file has been closed.
    EXPECT_EQ(file.GetErrorText(), "No space left on device");
    EXPECT_FALSE(file.Close());
}

TEST(SafeWrite, StaleTemporaryFilesAreRemovedByNameAndAge)
{
    VaskTest::CScratchDir dir;
    // One hour back, old enough to count as left by a run that ended early.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // A leftover's name has a leading dot, the target's name, ".part-" and six characters.
    // ".a.wav.part-short" has only five after the dash, and "x.part-Ab12Cd" lacks the dot, so both
    // stay however old they are.
    for (const char* name : {".a.wav.part-Ab12Cd", ".b.part-XXXXXX", "a.wav", ".a.wav.part-short", "x.part-Ab12Cd",
                             ".a.wav.part-Fresh1"}) {
        VaskTest::WriteText(dir / name, "x");
        if (std::string(name) != ".a.wav.part-Fresh1")
            fs::last_write_time(dir / name, old);
    }
    // The name fits the pattern, but this is a folder and must stay.
    fs::create_directories(dir / ".c.part-Folder");
    // A new write of a.wav removes its own leftovers only, and only those a killed run left.
    {
        // The constructor does the cleaning, so the old leftover is gone before anything is
        // written. The recent one may belong to a writer still at work.
        CSafeWrite write(SafePath(dir / "a.wav"));
        ASSERT_TRUE(write.IsOk());
        EXPECT_FALSE(fs::exists(dir / ".a.wav.part-Ab12Cd"));
        EXPECT_TRUE(fs::exists(dir / ".a.wav.part-Fresh1"));
        EXPECT_TRUE(fs::exists(dir / ".b.part-XXXXXX"));
    }
    // Only .b.part-XXXXXX is left to remove: the old leftover of a.wav went with the write above.
    EXPECT_EQ(RemoveStaleTempFiles(SafePath(dir.Path())), 1);
    EXPECT_EQ(VaskTest::ListNames(dir.Path()), (std::vector<std::string>{".a.wav.part-Fresh1", ".a.wav.part-short",
                                                                         ".c.part-Folder", "a.wav", "x.part-Ab12Cd"}));
}

}  // namespace

namespace {

// What stands at the target path before the replace; the switch in the test below builds each
// kind.
enum class ETarget { kMissing, kSmallFile, kLargeFile, kLargeFileLinkedTwice, kPipe, kLinkToLargeFile };

struct SReplaceCase {
    const char* name;
    ETarget target;
};

}  // namespace

// Whatever stood at the target, the rename puts the complete new file there and leaves
// every other name of the old content as it was, a reader of the old file included.
TEST(SafeWrite, ReplacingPutsTheNewFileOverEveryKindOfTarget)
{
    // The old content is far longer than the 5000 new bytes, so writing over it in place would
    // leave a visible tail.
    const std::string large(3 << 20, 'o');
    const std::string fresh(5000, 'n');
    const SReplaceCase cases[] = {
        {"no file yet", ETarget::kMissing},
        {"a small file", ETarget::kSmallFile},
        {"a large file", ETarget::kLargeFile},
        {"a large file with a second name", ETarget::kLargeFileLinkedTwice},
        {"a named pipe", ETarget::kPipe},
        {"a link to a large file", ETarget::kLinkToLargeFile},
    };
    for (const SReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so the fixed names below cannot collide with the previous
        // round.
        VaskTest::CScratchDir dir;
        const fs::path target = dir / "a.bin";
        // The second name of the old content: a hard link to it, or the file that the link points
        // at.
        const fs::path other = dir / "other.bin";
        switch (c.target) {
        case ETarget::kMissing:
            break;
        case ETarget::kSmallFile:
            VaskTest::WriteText(target, "old");
            break;
        case ETarget::kLargeFile:
            VaskTest::WriteText(target, large);
            break;
        case ETarget::kLargeFileLinkedTwice:
            VaskTest::WriteText(target, large);
            fs::create_hard_link(target, other);
            break;
        case ETarget::kPipe:
            // A pipe has to be replaced by name; opening it for writing would wait for a reader.
            ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
            break;
        case ETarget::kLinkToLargeFile:
            VaskTest::WriteText(other, large);
            fs::create_symlink(other, target);
            break;
        }
        // A reader that opened the old file before the replace keeps reading all of it.
        std::FILE* reader = c.target == ETarget::kLargeFile ? std::fopen(target.c_str(), "rb") : nullptr;
        const fs::path temp = dir / "a.bin.tmp";
        VaskTest::WriteText(temp, fresh);

        wxString error;
        ASSERT_TRUE(ReplaceWithFile(SafePath(temp), SafePath(target), &error)) << error;
        // symlink_status does not follow links, so the link itself must have become a regular
        // file. This differs from WriteFileSafely, which writes through a link.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
        EXPECT_EQ(VaskTest::ReadText(target), fresh);
        // The temporary file was moved, not copied.
        EXPECT_FALSE(fs::exists(temp));
        if (c.target == ETarget::kLargeFileLinkedTwice || c.target == ETarget::kLinkToLargeFile) {
            EXPECT_EQ(VaskTest::ReadText(other), large);
        }
        if (reader) {
            // One byte more than expected, so that a file that had grown would show as a longer
            // string. fread's count then trims the buffer to what was really read.
            std::string seen(large.size() + 1, '\0');
            seen.resize(std::fread(seen.data(), 1, seen.size(), reader));
            std::fclose(reader);
            EXPECT_EQ(seen, large);
        }
    }
}
