// Queue steps, the queue's insertion rules and the progress accounting.
#include <cmath>
#include <filesystem>
#include <limits>

#include <gtest/gtest.h>

#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/QueueProgress.h"
#include "tests/support/TestSupport.h"

using namespace Kivo::FileManager;
using namespace Kivo::FileManager::Queue;

namespace {

// Stands for "no rate measured", both as an argument to StepProgress and as a result of GetRate.
constexpr double kNoRate = std::numeric_limits<double>::max();

// The empty file reference is enough here, since the accounting looks at the partition and the
// block count.
std::unique_ptr<CEntry> Download(int32_t partition, int32_t blocks)
{
    return std::make_unique<CDownload>(SFileLocation(partition, 0, -1), blocks, CLocalFileRef());
}

TEST(QueueProgress, StepsWithoutSizesCountWholePercents)
{
    CProgress progress;
    CQueue queue(&progress);
    queue.Push(std::make_unique<CBegin>(0));
    queue.Push(std::make_unique<CDelete>(SFileLocation(0, 0, 1), 12));
    queue.Push(std::make_unique<CDelete>(SFileLocation(0, 0, 2), 12));
    queue.Push(std::make_unique<CPartState>(0));
    queue.Push(std::make_unique<CEnd>(0));
    // Five entries were pushed, so each one taken adds 20 percent. The 12 blocks of each delete
    // carry no weight, because deletes have no rate kind.
    for (double expected : {20.0, 40.0, 60.0, 80.0}) {
        std::unique_ptr<CEntry> step = queue.Pop();
        const SQueueProgress p = progress.QueueProgress(0);
        EXPECT_EQ(expected, p.m_totalPercent);
        EXPECT_FALSE(p.m_estimateValid);
    }
    // The final figures need no queue state: both percentages are 100 and no time remains.
    const SQueueProgress last = CProgress::FinalProgress();
    EXPECT_EQ(100.0, last.m_stepPercent);
    EXPECT_EQ(100.0, last.m_totalPercent);
    EXPECT_FALSE(last.m_estimateValid);
    EXPECT_EQ(0.0, last.m_remaining);
    EXPECT_EQ(0.0, last.m_rate);
}

TEST(QueueProgress, RunningDownloadEstimate)
{
    CProgress progress;
    progress.SetBlockFactor(0, 4096);
    CQueue queue(&progress);
    queue.Push(std::make_unique<CBegin>(0));
    queue.Push(Download(0, 100));
    queue.Push(std::make_unique<CEnd>(0));
    // Takes the begin step off, so that the next Pop returns the download.
    queue.Pop();
    const std::unique_ptr<CEntry> step = queue.Pop();
    SQueueProgress p = progress.StepProgress(step.get(), 50.0, 480.0);
    EXPECT_TRUE(p.m_estimateValid);
    // Half of 100 blocks of 4096 bytes is 200 KiB; at a rate of 480 that leaves about 0.42.
    EXPECT_DOUBLE_EQ(100 * 0.5 * 4096 / 1024.0 / 480.0, p.m_remaining);
    // Once blocks can be measured, the begin and end steps no longer count towards the total.
    EXPECT_DOUBLE_EQ(50.0, p.m_totalPercent);
    EXPECT_EQ(50.0, p.m_stepPercent);
    EXPECT_EQ(480.0, p.m_rate);

    // Queued blocks add to the estimate and to the total.
    CQueue second(&progress);
    // The blocks of the first queue do not carry over: 50 of 200 blocks done gives 25 percent,
    // though both queues use one progress object.
    second.Push(Download(0, 100));
    second.Push(Download(0, 100));
    const std::unique_ptr<CEntry> first = second.Pop();
    p = progress.StepProgress(first.get(), 50.0, 480.0);
    // 50 blocks of the running step plus 100 queued ones make 600 KiB, or 1.25 at a rate of 480.
    EXPECT_DOUBLE_EQ((50 + 100) * 4096 / 1024.0 / 480.0, p.m_remaining);
    EXPECT_DOUBLE_EQ(25.0, p.m_totalPercent);
}

TEST(QueueProgress, RatesOfOtherKindsFollowTheMeasuredOne)
{
    CProgress progress;
    progress.SetBlockFactor(1, 1024);
    CQueue queue(&progress);
    queue.Push(std::make_unique<CUploadStream>(SFileLocation(1, 0, 0), 10, nullptr));
    queue.Push(std::make_unique<CErase>(1, 10));
    const std::unique_ptr<CEntry> upload = queue.Pop();
    // The measured 442 equals the base rate for uploads, so the other kinds come out at their own
    // base rates, 480, 475 and 530.
    EXPECT_TRUE(progress.StepProgress(upload.get(), 10.0, 442.0).m_estimateValid);
    EXPECT_DOUBLE_EQ(442.0, progress.GetRate(kRateUpload));
    EXPECT_DOUBLE_EQ(480.0, progress.GetRate(kRateDownload));
    EXPECT_DOUBLE_EQ(475.0, progress.GetRate(kRateErase));
    EXPECT_DOUBLE_EQ(530.0, progress.GetRate(kRateFormat));

    // The erase reports no rate: its own kind is unknown until measured, so no estimate.
    const std::unique_ptr<CEntry> erase = queue.Pop();
    SQueueProgress p = progress.StepProgress(erase.get(), 0.0, kNoRate);
    EXPECT_FALSE(p.m_estimateValid);
    EXPECT_EQ(0.0, p.m_remaining);
    EXPECT_EQ(0.0, p.m_rate);
    // Once measured, the others keep their measured or scaled values.
    progress.StepProgress(erase.get(), 50.0, 500.0);
    EXPECT_DOUBLE_EQ(442.0, progress.GetRate(kRateUpload));
    // A kind without a measurement is scaled from a measured one by the ratio of their base rates,
    // here 480 / 475 * 500, about 505.3. The upload keeps its measured 442.
    EXPECT_DOUBLE_EQ(480.0 / 475.0 * 500.0, progress.GetRate(kRateDownload));
    // Rates are kept per partition.
    progress.StepProgress(Download(2, 1).get(), 0.0, kNoRate);
    // The step just reported belongs to partition 2, so GetRate now answers for that partition,
    // where nothing has been measured.
    EXPECT_EQ(kNoRate, progress.GetRate(kRateUpload));
    progress.ResetRates();
    // Makes partition 1 current again. Without this the check would still be asking about
    // partition 2 and would not show that the reset forgot the old rates.
    progress.StepProgress(upload.get(), 0.0, kNoRate);
    EXPECT_EQ(kNoRate, progress.GetRate(kRateUpload));
}

TEST(QueueProgress, NothingMeasurableGivesZeroAndNoEstimate)
{
    CProgress progress;
    // Nothing has been added yet, so the percentage must not be computed by dividing by zero.
    EXPECT_EQ(0.0, progress.QueueProgress(0).m_totalPercent);
    CQueue queue(&progress);
    queue.Push(Download(0, 100));  // block factor unknown
    const std::unique_ptr<CEntry> step = queue.Pop();
    const SQueueProgress p = progress.StepProgress(step.get(), 30.0, 480.0);
    EXPECT_EQ(0.0, p.m_totalPercent);
    EXPECT_FALSE(p.m_estimateValid);
    // Without a block factor no size is known, yet the remaining time must still be a finite
    // number a display can use.
    EXPECT_TRUE(std::isfinite(p.m_remaining));
    // An empty block entry with a known factor measures nothing either.
    progress.SetBlockFactor(0, 512);
    CQueue empty(&progress);
    // Zero blocks make the total zero, which again has to give 0 percent and no estimate.
    empty.Push(Download(0, 0));
    const SQueueProgress q = progress.StepProgress(empty.Pop().get(), 30.0, 480.0);
    EXPECT_EQ(0.0, q.m_totalPercent);
    EXPECT_FALSE(q.m_estimateValid);
}

TEST(QueueProgress, RemovingAnEraseLowersRemainingAndTotalTogether)
{
    CProgress progress;
    progress.SetBlockFactor(0, 1024);
    CQueue queue(&progress);
    queue.Push(Download(0, 100));
    queue.Push(std::make_unique<CErase>(0, 200));
    const std::unique_ptr<CEntry> step = queue.Pop();
    // Half the download is 50 of 300 blocks, about 16.7 percent.
    EXPECT_NEAR(50.0 / 3.0, progress.StepProgress(step.get(), 50.0, 480.0).m_totalPercent, 1e-9);
    // The download has been popped, so the front is the erase. Its 200 blocks leave both the
    // remaining and the total count; if the total kept them, the percentage below would stay at
    // 16.7 instead of rising to 50.
    EXPECT_TRUE(queue.Remove(queue.Front()));
    EXPECT_EQ(0u, progress.GetRemaining(kErase, 0));
    EXPECT_EQ(100u, progress.GetTotal(0));
    EXPECT_DOUBLE_EQ(50.0, progress.StepProgress(step.get(), 50.0, 480.0).m_totalPercent);
    // The popped download no longer counts as outstanding, and the erase was removed.
    EXPECT_EQ(0u, progress.GetOutstanding());

    CQueue again(&progress);
    again.Push(std::make_unique<CErase>(0, 200));
    progress.ReduceErase(0, 50);
    EXPECT_EQ(150u, progress.GetRemaining(kErase, 0));
    EXPECT_EQ(150u, progress.GetTotal(0));
    // Asking for more than the 150 blocks left stops at zero; the counters are unsigned and would
    // otherwise wrap to a huge value.
    progress.ReduceErase(0, 500);
    EXPECT_EQ(0u, progress.GetRemaining(kErase, 0));
}

TEST(Queue, InsertionRules)
{
    CProgress progress;
    CQueue queue(&progress);
    queue.Push(std::make_unique<CBegin>(1));
    queue.Push(std::make_unique<CEnd>(1));
    queue.PushFront(std::make_unique<CPartStateAndFileList>(2));
    EXPECT_EQ(3u, progress.GetAdded());

    std::unique_ptr<CEntry> entry = Download(0, 10);
    // Insertion needs an end step for the entry's own partition, and partition 0 has none. The
    // pointer is moved from just on success, so a refused entry stays with the caller and the
    // counts do not change.
    EXPECT_FALSE(queue.InsertBeforeEnd(std::move(entry)));
    ASSERT_TRUE(entry);  // still the caller's
    EXPECT_EQ(3u, progress.GetAdded());
    EXPECT_EQ(0u, progress.GetTotal(0));

    std::unique_ptr<CEntry> mine = Download(1, 10);
    EXPECT_TRUE(queue.InsertBeforeEnd(std::move(mine)));
    EXPECT_FALSE(mine);
    // The order is now state-and-file-list, begin, download, end.
    EXPECT_EQ(kDownload, queue.At(2)->m_type);
    EXPECT_EQ(kEnd, queue.At(3)->m_type);
    EXPECT_EQ(4u, progress.GetAdded());

    // A state step first, else the state-and-file-list step.
    EXPECT_TRUE(queue.InsertBeforeState(std::make_unique<CDelete>(SFileLocation(2, 0, 0), 1)));
    EXPECT_EQ(kDelete, queue.At(0)->m_type);
    queue.Push(std::make_unique<CPartState>(2));
    EXPECT_TRUE(queue.InsertBeforeState(std::make_unique<CConvert>(SFileLocation(2, 0, 1))));
    // The queue held six entries with the new state step last, at index 5. The convert takes that
    // place, although a state-and-file-list step for partition 2 stands earlier.
    EXPECT_EQ(kConvert, queue.At(5)->m_type);
    EXPECT_FALSE(queue.InsertBeforeState(std::make_unique<CConvert>(SFileLocation(1, 0, 1))));
    // Three pushes and four successful insertions; the two refused entries are not counted.
    EXPECT_EQ(7u, progress.GetAdded());
}

TEST(Queue, TakingFindingAndDropping)
{
    CProgress progress;
    CQueue queue(&progress);
    EXPECT_EQ(kNoEntry, queue.GetLastType());
    EXPECT_EQ(-1, queue.GetLastPartition());
    EXPECT_FALSE(queue.IsStarted());
    // Popping an empty queue returns null and does not mark the queue as started.
    EXPECT_EQ(nullptr, queue.Pop());
    queue.Push(std::make_unique<CMove>(SFileLocation(3, 1, 2), SFileLocation(3, 1, 5)));
    queue.Push(std::make_unique<CRename>(SFileLocation(3, 1, 6), "New"));
    EXPECT_EQ(queue.At(1), queue.Find(SFileLocation(3, 1, 6)));
    // Find compares the location an entry works on. For a move that is the source, so its target
    // is not found.
    EXPECT_EQ(nullptr, queue.Find(SFileLocation(3, 1, 5)));
    EXPECT_EQ(nullptr, queue.At(2));
    const std::unique_ptr<CEntry> taken = queue.Pop();
    EXPECT_EQ(kMove, queue.GetLastType());
    EXPECT_EQ(3, queue.GetLastPartition());
    EXPECT_TRUE(queue.IsStarted());
    // The entry is still alive in the caller's hands but has left the queue, so there is nothing
    // to remove.
    EXPECT_FALSE(queue.Remove(taken.get()));
    EXPECT_EQ(1u, progress.GetOutstanding());
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
    // Clear empties the queue but leaves the progress counts as they were, so the dropped rename
    // is still outstanding.
    EXPECT_EQ(1u, progress.GetOutstanding());

    // A queue without a progress object counts nothing.
    CQueue local;
    local.Push(Download(0, 5));
    EXPECT_EQ(1u, local.GetCount());
    EXPECT_EQ(0u, progress.GetTotal(0));
}

// Notes whether the target file still existed when it was destroyed.
class CWitnessOutput final : public Kivo::Stream::IOutput {
public:
    // The flag is held by reference and written in the destructor, so it must be declared before
    // the object that reports to it.
    CWitnessOutput(std::filesystem::path path, bool& existed) : m_path(std::move(path)), m_existed(existed) {}
    ~CWitnessOutput() override { m_existed = std::filesystem::exists(m_path); }
    bool IsOk() const override { return true; }
    IOutput& Write(const void*, uint64_t) override { return *this; }
    uint64_t LastWrite() const override { return 0; }
    int64_t Seek(int64_t) override { return 0; }
    int64_t Tell() const override { return 0; }
    int64_t GetLength() const override { return 0; }
    bool Close() override { return true; }

private:
    std::filesystem::path m_path;
    bool& m_existed;
};

TEST(QueueEntries, Ownership)
{
    VaskTest::CScratchDir dir;
    const std::filesystem::path half = dir / "Pad.part";
    VaskTest::WriteText(half, "half written");
    bool existed = false;
    {
        auto upload = std::make_unique<CUploadTempFile>(SFileLocation(1, 0, 0), 4,
                                                        CLocalFile::Create(wxString(half.string())));
        upload->m_output = std::make_unique<CWitnessOutput>(half, existed);
        upload->m_record = std::make_unique<CFile>();
        // Once an output is attached, GetOutput returns it.
        EXPECT_NE(nullptr, upload->GetOutput());
    }
    // The upload has to release its output before it deletes the temporary file, since Windows
    // normally refuses to delete a file that is open. The witness saw the file still there, and
    // the next check finds it gone.
    EXPECT_TRUE(existed);  // the output went first
    EXPECT_FALSE(std::filesystem::exists(half));

    // A completed upload's temporary has been renamed: nothing to delete, nothing else touched.
    const std::filesystem::path done = dir / "Done.vsmp";
    VaskTest::WriteText(done, "complete");
    { CUploadTempFile upload(SFileLocation(1, 0, 0), 4, CLocalFile::Create(wxString((dir / "Gone.part").string()))); }
    EXPECT_TRUE(std::filesystem::exists(done));

    // A stream upload leaves the caller's stream alone.
    bool streamGone = false;
    // The path points to an existing file, so the flag would turn true if the upload destroyed
    // this stream.
    CWitnessOutput caller(done, streamGone);
    { CUploadStream upload(SFileLocation(1, 0, 0), 4, &caller); }
    EXPECT_FALSE(streamGone);

    // A download gives the local file's handle back, then its reference.
    const std::filesystem::path raw = dir / "Raw.bin";
    VaskTest::WriteText(raw, "plain bytes");
    CLocalFileRef file = CLocalFile::Create(wxString(raw.string()));
    // Asking for the stream opens the file, which gives the download a handle to release.
    ASSERT_NE(nullptr, file->GetStream());
    EXPECT_TRUE(file->IsFileOpen());
    {
        CDownload download(SFileLocation(0, 0, 0), 1, file);
        // One reference is held by the test and one by the download.
        EXPECT_EQ(2, file->GetRefCount());
    }
    // The handle is closed even though the test still holds a reference, so closing does not wait
    // for the last one to go.
    EXPECT_FALSE(file->IsFileOpen());
    EXPECT_EQ(1, file->GetRefCount());
}

TEST(QueueEntries, BlocksAndKinds)
{
    // Block count and rate kind are independent: a delete reports its 11 blocks but has no rate
    // kind, while entries without blocks report 0.
    const struct {
        std::unique_ptr<CEntry> entry;
        int32_t blocks, kind;
    } cases[] = {
        {Download(0, 7), 7, kRateDownload},
        {std::make_unique<CUploadStream>(SFileLocation(0, 0, 0), 8, nullptr), 8, kRateUpload},
        {std::make_unique<CErase>(0, 9), 9, kRateErase},
        {std::make_unique<CFormat>(0, 10), 10, kRateFormat},
        {std::make_unique<CDelete>(SFileLocation(0, 0, 0), 11), 11, kRateNone},
        {std::make_unique<CSetCategory>(SFileLocation(0, 0, 0), 3), 0, kRateNone},
        {std::make_unique<CInvalidateEnable>(0, 1), 0, kRateNone},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.blocks, GetEntryBlocks(*c.entry)) << c.entry->m_type;
        EXPECT_EQ(c.kind, GetRateKind(c.entry->m_type)) << c.entry->m_type;
    }
    const CErase erase(4, 1);
    // An erase concerns a whole partition, so bank and location are both -1.
    EXPECT_EQ(SFileLocation(4, -1, -1), erase.m_location);
    const CGetDependency get(SFileLocation(0, 0, 0));
    EXPECT_EQ(kGetDependency, get.m_type);
    const CFileInfo info(SFileLocation(0, 0, 0));
    EXPECT_EQ(kFileInfo, info.m_type);
    const CSetFocus focus(SFileLocation(0, 0, 0));
    EXPECT_EQ(kSetFocus, focus.m_type);
    const CCopy copy(SFileLocation(0, 0, 0), SFileLocation(0, 1, 0));
    EXPECT_EQ(kCopy, copy.m_type);
}

}  // namespace
