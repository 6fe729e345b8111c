// File-manager queue steps over a scripted file manager: the operation each calls with
// its stored arguments, and the texts of a refusal.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "kivo/protocolmanager/FTNotifyEntries.h"
#include "kivo/protocolmanager/FTQueueEntries.h"
#include "tests/support/FakeFileManager.h"
#include "tests/support/FileCallbackRecorder.h"

using namespace Kivo::ProtocolManager;
using PMTest::CFakeFileManager;

namespace {

const TLocations kTwo = {{1, 2, 3}, {1, 2, 4}};
const TLocations kDest = {{1, 5, 0}, {1, 5, 1}};

Kivo::FileManager::CLocalFileCollection TwoLocalFiles()
{
    Kivo::FileManager::CLocalFileCollection files;
    files.Add("/samples/Pad.wav");
    files.Add("/samples/Lead.wav");
    return files;
}

struct SKind {
    const char* op;
    const char* call;     // the call line the fake records
    const char* format;   // the failure sentence
    const char* title;    // null: no title and no details
    int32_t partition;
    bool download;
    std::function<CFTReqBase*(IFileManager*)> make;
};

const SKind kKinds[] = {
    {"OnInstrumentConnected", "OnInstrumentConnected", "GetPartitionList failed: %s", "File Listing Failed", -1, false,
     [](IFileManager* fm) { return new CFTReqPartList(fm); }},
    {"RefreshPartitionStates", "RefreshPartitionStates", "GetPartitionStatesAndFileLists failed: %s",
     "File Listing Failed", -1, false, [](IFileManager* fm) { return new CFTReqPartStates(fm); }},
    {"GetPartitionState", "GetPartitionState 3", "GetPartitionStateAndFileList failed: %s", "File Listing Failed", 3,
     false, [](IFileManager* fm) { return new CFTReqPartitionState(fm, 3); }},
    {"GetPartitionState", "GetPartitionState 4", "InvalidatePartition failed: %s", nullptr, 4, false,
     [](IFileManager* fm) { return new CFTReqInvalidate(fm, 4); }},
    {"GetFileInfo", "GetFileInfo [1.2.3 1.2.4]", "InvalidateFile failed: %s", nullptr, 1, false,
     [](IFileManager* fm) { return new CFTReqInvalidateFile(fm, kTwo); }},
    {"EnableInvalidation", "EnableInvalidation", "InvalidateEnable failed: %s", nullptr, -1, false,
     [](IFileManager* fm) { return new CFTReqInvalidateEnable(fm, true); }},
    {"DisableInvalidation", "DisableInvalidation", "InvalidateEnable failed: %s", nullptr, -1, false,
     [](IFileManager* fm) { return new CFTReqInvalidateEnable(fm, false); }},
    {"QueryContentVersion", "QueryContentVersion", "GetContentVersion failed: %s", "Get Content Version Failed", -1,
     false, [](IFileManager* fm) { return new CFTQryContentVersion(fm); }},
    {"Download", "Download 3.1.-1 1 2 files=2", "Unable to download: %s", "Download Failed", 3, true,
     [](IFileManager* fm) { return new CFTReqDownload(fm, {{3, 1, -1}, 1}, TwoLocalFiles(), 2); }},
    {"DownloadBank", "DownloadBank 2 -2 files=2", "Unable to download: %s", "Download Failed", 2, true,
     [](IFileManager* fm) { return new CFTReqDownloadBank(fm, TwoLocalFiles(), 2, -2); }},
    {"Upload", "Upload [1.2.3 1.2.4] 2 /up", "Unable to upload: %s", "Upload Failed", -1, false,
     [](IFileManager* fm) { return new CFTReqUpload(fm, kTwo, "/up", 2); }},
    {"UploadBank", "UploadBank 1 -2 /up 1", "Unable to upload: %s", "Upload Failed", 1, false,
     [](IFileManager* fm) { return new CFTReqUploadBank(fm, 1, -2, "/up", 1); }},
    {"UploadStream", "UploadStream 0.1.2 none", "Unable to upload: %s", "Upload Failed", -1, false,
     [](IFileManager* fm) { return new CFTReqUploadStream(fm, {0, 1, 2}, nullptr); }},
    {"Delete", "Delete [1.2.3 1.2.4]", "Unable to delete: %s", "Delete Failed", -1, false,
     [](IFileManager* fm) { return new CFTReqDelete(fm, kTwo); }},
    {"Convert", "Convert [1.2.3 1.2.4]", "Unable to convert: %s", "Convert Failed", -1, false,
     [](IFileManager* fm) { return new CFTReqConvert(fm, kTwo); }},
    {"Copy", "Copy [1.2.3 1.2.4] [1.5.0 1.5.1]", "Unable to duplicate: %s", "Duplicate Failed", -1, false,
     [](IFileManager* fm) { return new CFTReqCopy(fm, kTwo, kDest); }},
    {"Move", "Move [1.2.3 1.2.4] [1.5.0 1.5.1]", "Unable to move: %s", "Move Failed", -1, false,
     [](IFileManager* fm) { return new CFTReqMove(fm, kTwo, kDest); }},
    {"Swap", "Swap [1.2.3 1.2.4] [1.5.0 1.5.1]", "Unable to swap: %s", "Swap Failed", -1, false,
     [](IFileManager* fm) { return new CFTReqSwap(fm, kTwo, kDest); }},
    {"SetFileProps", "SetFileProps 3 [1.2.3 1.2.4] Pad Lead #4 #7", "Unable to rename: %s", "Rename Failed", -1, false,
     [](IFileManager* fm) {
         wxArrayString names;
         names.Add("Pad");
         names.Add("Lead");
         return new CFTReqSetFileProps(fm, 3, kTwo, names, {4, 7});
     }},
    {"Erase", "Erase 2", "Clean failed: %s", "Clean Failed", 2, false,
     [](IFileManager* fm) { return new CFTReqErase(fm, 2); }},
    {"Format", "Format 2", "Format failed: %s", "Format Failed", 2, false,
     [](IFileManager* fm) { return new CFTReqFormat(fm, 2); }},
    {"GetDependency", "GetDependency [1.2.3 1.2.4]", "GetDependency failed: %s", nullptr, -1, false,
     [](IFileManager* fm) { return new CFTReqGetDependency(fm, kTwo); }},
    {"SetDependency", "SetDependency 1.2.3 2", "SetDependency failed: %s", "Relink Failed", -1, false,
     [](IFileManager* fm) { return new CFTReqSetDependency(fm, {1, 2, 3}, {{0, 0, 1}, {0, 0, 2}}); }},
    {"SetFocus", "SetFocus 1.2.3", "Unable to set focus: %s", nullptr, -1, false,
     [](IFileManager* fm) { return new CFTReqSetFocus(fm, {1, 2, 3}); }},
    {"GetFocus", "GetFocus 5", "Unable to get focus: %s", nullptr, 5, false,
     [](IFileManager* fm) { return new CFTReqGetFocus(fm, 5); }},
};

}  // namespace

TEST(FTQueueEntries, EachKindCallsItsOperationAndFillsItsTexts)
{
    for (const SKind& k : kKinds) {
        SCOPED_TRACE(k.call);
        CFakeFileManager fm;
        std::unique_ptr<CFTReqBase> started(k.make(&fm));
        EXPECT_EQ(Kivo::FileManager::ICommand::kGenericError, started->GetResult());  // until run
        EXPECT_EQ(k.partition, started->GetPartition());
        EXPECT_EQ(k.download, started->IsDownload());
        EXPECT_EQ(0, started->Execute());
        EXPECT_FALSE(started->IsDone());
        EXPECT_EQ(0, started->GetResult());
        EXPECT_EQ(std::vector<std::string>{k.call}, fm.m_calls);
        EXPECT_TRUE(started->GetText().empty());

        fm.m_answers[k.op] = 1;
        std::unique_ptr<CFTReqBase> refused(k.make(&fm));
        EXPECT_EQ(1, refused->Execute());
        EXPECT_EQ(1, refused->GetResult());
        EXPECT_EQ(wxString::Format(k.format, "Instrument is not ready"), refused->GetText());
        EXPECT_EQ(k.title ? k.title : "", refused->GetTitle());
        EXPECT_EQ(k.title ? "fake last error" : "", refused->GetDetails());
    }
}

TEST(FTQueueEntries, ContentVersionSettledAtOnceGoesOn)
{
    CFakeFileManager fm;
    fm.m_answers["QueryContentVersion"] = 20;
    CFTQryContentVersion settled(&fm);
    EXPECT_EQ(0, settled.Execute());
    EXPECT_TRUE(settled.IsDone());
    EXPECT_EQ(20, settled.GetResult());
    EXPECT_TRUE(settled.GetText().empty());

    fm.m_answers["QueryContentVersion"] = 4;
    CFTQryContentVersion failed(&fm);
    EXPECT_EQ(1, failed.Execute());
    EXPECT_FALSE(failed.IsDone());
    EXPECT_EQ("GetContentVersion failed: Generic error", failed.GetText());
}

TEST(FTQueueEntries, InvalidateFileWithoutLocationsFails)
{
    CFakeFileManager fm;
    CFTReqInvalidateFile entry(&fm, {});
    EXPECT_EQ(-1, entry.GetPartition());
    EXPECT_EQ(1, entry.Execute());
    EXPECT_EQ("InvalidateFile failed: Input argument error", entry.GetText());
    EXPECT_TRUE(entry.GetTitle().empty());
    EXPECT_TRUE(fm.m_calls.empty());
}

TEST(FTQueueEntries, QueuePostKeepsTheBatch)
{
    CFakeFileManager fm;
    CFTQueuePost post(&fm);
    EXPECT_EQ(0, post.Execute());
    EXPECT_EQ(std::vector<std::string>{"EndUpdate"}, fm.m_calls);
    EXPECT_EQ(Kivo::FileManager::ICommand::kGenericError, post.GetResult());
    // It waits for the ready state while the batch's commands run, not after an empty batch.
    fm.m_ready = false;
    EXPECT_FALSE(post.IsDone());
    fm.m_ready = true;
    EXPECT_TRUE(post.IsDone());

    fm.m_answers["EndUpdate"] = 0;
    fm.m_lastError = "Not updating";
    CFTQueuePost refused(&fm);
    EXPECT_EQ(1, refused.Execute());
    EXPECT_EQ("Unable to start processing.", refused.GetText());
    EXPECT_EQ("Restore Failed", refused.GetTitle());
    EXPECT_EQ("Not updating", refused.GetDetails());
    EXPECT_EQ((std::vector<std::string>{"EndUpdate", "EndUpdate"}), fm.m_calls);
}

namespace {

class CResultOwner : public IQueueProcessor {
public:
    void OnFinished(int32_t result) override { m_results.push_back(result); }
    void OnError(int32_t, const SQueueError&) override { m_results.push_back(-1); }
    std::vector<int32_t> m_results;
};

}  // namespace

TEST(FTQueueEntries, NotificationsArriveInQueueOrder)
{
    PMTest::CRecorder listener;
    listener.m_cancel = 1;  // dropped: the run goes on
    CFakeFileManager fm;
    Kivo::FileManager::SCommandResult result;
    result.m_command = 5;
    result.m_location = {2, 0, 7};
    result.m_text = "Delete completed successfully.";
    Kivo::FileManager::SPartitionInfo info;
    info.m_name = "Samp Lib";
    Kivo::Protocol::FileTransfer::CFileMap files;
    files.Insert(std::make_unique<Kivo::Protocol::FileTransfer::CFile>(SFileLocation{2, 0, 7}));

    auto queue = std::make_unique<CQueue>();
    queue->Push(new CFTNotifyStarted(&listener, 2, 5, "Deleting..."));
    queue->Push(new CFTNotifyProgress(&listener, 2, 5, {50.0, 25.0, false, 0.0, 0.0}));
    queue->Push(new CFTReqDelete(&fm, {{2, 0, 7}}));
    queue->Push(new CFTNotifyCompleted(&listener, result));
    queue->Push(new CFTNotifyPartitionState(&listener, 2, 0, files, info, "Partition updated"));
    queue->Push(new CFTNotifyState(&listener, -2, 0, 0, "Ready"));
    files.DeleteAll();  // the entry holds its own copies

    CResultOwner owner;
    CQueueProcessor processor(std::move(queue), &owner);
    processor.Run();
    EXPECT_EQ((std::vector<std::string>{"started 2 5 Deleting...", "progress 2 5 25"}), listener.m_calls);
    processor.Run();  // the delete's completion
    EXPECT_EQ((std::vector<std::string>{"started 2 5 Deleting...", "progress 2 5 25",
                                        "completed 5 0 2 Delete completed successfully.",
                                        "partstate 2 0 Samp Lib 1 Partition updated 0", "state -2 0 0 Ready"}),
              listener.m_calls);
    EXPECT_EQ(std::vector<int32_t>{0}, owner.m_results);
}
