/*
 * Lets a test play the instrument's side of a file manager. Make builds the manager and its fake
 * client, and Synchronise connects them and answers the first requests. After that the client
 * records what the manager sends as text, and Drive turns each text into the matching completion
 * call until no request is left. What the manager reports back is collected as lines in two logs,
 * which Synchronise empties, so later expectations start from a blank log.
 */
#pragma once
// A file manager on the fake client with a recording listener and back channel.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeClient.h"
#include "kivo/filemanager/manager/FileManager.h"

namespace Kivo::FileManager::Testing {

class CRecordingListener final : public ICallback {
public:
    void OnStateText(int32_t partition, int32_t state, const wxString& text) override
    {
        Log("State " + std::to_string(partition) + " " + std::to_string(state) + " " + text.utf8_string());
    }
    void OnStarted(int32_t partition, int32_t command, const wxString& text) override
    {
        Log("Started " + std::to_string(partition) + " " + std::to_string(command) + " " + text.utf8_string());
    }
    // Progress calls leave no line, so expected logs do not depend on how many arrive. The manager
    // gets m_cancel back, 0 unless a test changes it.
    int32_t OnProgress(int32_t, int32_t, const SQueueProgress&) override { return m_cancel; }
    void OnCompleted(const SCommandResult& result) override
    {
        Log("Completed " + std::to_string(result.m_command) + " " + std::to_string(result.m_kind) + " " +
            result.m_text.utf8_string());
    }
    void OnPartitionState(int32_t partition, int32_t kind, const SPartitionInfo&,
                          const Kivo::Protocol::FileTransfer::CFileMap& files, const wxString& text,
                          int32_t fromCache) override
    {
        // The files are logged as a count and the descriptor is left out. "Partition 1 0 1
        // Partition cache update: Download 1" means partition 1, kind 0, one file, the text, and
        // fromCache 1.
        Log("Partition " + std::to_string(partition) + " " + std::to_string(kind) + " " +
            std::to_string(files.GetCount()) + " " + text.utf8_string() + " " + std::to_string(fromCache));
    }
    void OnFileUpdated(int32_t partition, const Kivo::Protocol::FileTransfer::CFile&) override
    {
        Log("FileUpdated " + std::to_string(partition));
    }

    // Hands the lines over and leaves the log empty, so the next call returns just what came
    // later.
    std::vector<std::string> Take() { return std::exchange(m_log, {}); }
    int32_t m_cancel = 0;

private:
    void Log(const std::string& line) { m_log.push_back(line); }
    std::vector<std::string> m_log;
};

// Keeps a log separate from the listener's, so a test cannot see the order between a listener line
// and a back channel line.
class CRecordingBackChannel final : public Hack_IFileManager {
public:
    void OnContentChanged() override { m_log.push_back("ContentChanged"); }
    void InvalidateFile(const Kivo::Protocol::FileTransfer::SFileLocation& location) override
    {
        m_log.push_back("InvalidateFile " + CFakeClient::Text(location));
    }
    void InvalidatePartition(int32_t partition) override
    {
        m_log.push_back("InvalidatePartition " + std::to_string(partition));
    }
    void OnContentVersion(int32_t version) override { m_log.push_back("ContentVersion " + std::to_string(version)); }

    std::vector<std::string> Take() { return std::exchange(m_log, {}); }

private:
    std::vector<std::string> m_log;
};

class CManagerFixture : public ::testing::Test {
protected:
    using SFileLocation = Kivo::Protocol::FileTransfer::SFileLocation;
    using CFile = Kivo::Protocol::FileTransfer::CFile;

    static constexpr uint32_t kBlockSize = 4096;

    CManagerFixture() { Make(Kivo::ProtocolManager::SFileManagerConfig{}); }

    // A new file manager on a new fake client speaking version; cache may be null.
    void Make(const Kivo::ProtocolManager::SFileManagerConfig& config, int32_t version = 10,
              CFileCache* cache = nullptr)
    {
        // The old manager has to go first: make_unique would otherwise build the new one while the
        // old one still exists, with the same listener and back channel attached.
        m_manager.reset();
        m_manager = std::make_unique<CFileManager>(
            [this](Kivo::Protocol::FileTransfer::IFileTransfer& listener) {
                auto client = std::make_unique<CFakeClient>(listener);
                // Ownership passes to the manager on return; the raw pointer is kept so that tests
                // can still reach the client.
                m_client = client.get();
                return client;
            },
            config, cache);
        // Relies on the manager's constructor having already called the factory; otherwise
        // m_client would still be null on the first Make.
        m_client->SetVersion(version);
        m_manager->SetBackChannel(&m_back);
        ASSERT_EQ(m_manager->AddCallback(0, &m_listener), 0);
    }

    // A partition table of count partitions, each with two banks of 10 locations.
    static TPartitionTable MakeTable(uint32_t count)
    {
        // Rows from count onwards keep their default values and so act as partitions that were not
        // reported.
        TPartitionTable table;
        for (uint32_t i = 0; i < std::min<uint32_t>(count, kMaxPartitions); ++i) {
            SPartitionInfo& info = table[i];
            info.m_index = int32_t(i);
            info.m_bankCount = 2;
            info.m_blockSize = kBlockSize;
            info.m_value4 = 24;
            info.m_name = wxString::Format("Part%u", i);
            for (int32_t bank = 0; bank < 2; ++bank) {
                info.m_banks[size_t(bank)].SetLocationCount(10);
                info.m_banks[size_t(bank)].SetName(wxString::Format("Bank%d", bank));
            }
            info.m_usage.m_freeBlocks = 1000;
        }
        return table;
    }

    // Connects and answers the reset and the partition list; logs are cleared.
    void Synchronise(uint32_t count = 2)
    {
        ASSERT_EQ(m_manager->OnInstrumentConnected(), 0);
        // The reset reply is posted from version 5 on, ahead of the partition list; for older
        // versions the list is the first reply.
        if (m_client->GetVersion() >= 5)
            m_client->Post([](auto& l) { l.OnResetSent(0, "Success"); });
        const TPartitionTable table = MakeTable(count);
        // Post just queues the reply and RunReplies delivers it, so the lambda captures its own
        // copies of the table and count.
        m_client->Post([table, count](auto& l) { l.OnPartitionListCompleted(0, table, count, "Success"); });
        m_client->RunReplies();
        m_client->TakeCalls();
        m_listener.Take();
        m_back.Take();
    }

    // Two synchronised partitions, the first also valid (as after an earlier refresh by the
    // protocol manager), with "Bells" at m_first and "Drums" at m_second.
    void SynchroniseTwoFiles()
    {
        Synchronise(2);
        AddFile(m_first, "Bells");
        AddFile(m_second, "Drums");
        m_manager->GetPartition(0).SetValid(true);
        m_manager->GetPartition(0).SetSynchronised(true);
        m_manager->GetPartition(1).SetSynchronised(true);
    }

    // Puts a file of size bytes into the live model.
    void AddFile(const SFileLocation& location, const wxString& name, uint32_t size = 1000)
    {
        CFile file(location, name, 0, int32_t(size), Kivo::FileStream::CTag(), 0, 0, 0, 0, 0);
        // Goes straight into the model without a request, so neither the client nor the listener
        // records anything.
        m_manager->GetPartition(location.m_partition).AddFile(file);
    }

    // Answers every request the client received until none is left; a request whose
    // text starts with a key of failures is answered once with that status and "Bad"
    // (status -1: left unanswered).
    std::vector<std::string> Drive(std::map<std::string, int32_t> failures = {})
    {
        std::vector<std::string> all;
        // An answer may make the manager send its next request, so the calls are taken again after
        // each round. The loop ends when a round produces none.
        for (std::vector<std::string> calls = m_client->TakeCalls(); !calls.empty(); calls = m_client->TakeCalls()) {
            for (const std::string& call : calls) {
                all.push_back(call);
                int32_t status = 0;
                for (auto it = failures.begin(); it != failures.end(); ++it) {
                    // A prefix match: the key "Delete" fits "Delete 0:0:1", but
                    // "QueryPartitionState" also fits "QueryPartitionStateAndFileList". If several
                    // keys fit, the first in map order wins.
                    if (call.rfind(it->first, 0) == 0) {
                        status = it->second;
                        // Removing the key makes the failure happen once. It also invalidates the
                        // iterator, so the loop has to be left right after.
                        failures.erase(it);
                        break;
                    }
                }
                Answer(call, status);
            }
        }
        return all;
    }

    void Answer(const std::string& call, int32_t status)
    {
        if (status == -1)
            return;
        const wxString text = status ? "Bad" : "";
        const std::string name = call.substr(0, call.find(' '));
        // std::stoi stops at the first character that is not a digit, so "Upload 1:0:3" gives
        // partition 1. A request without arguments gives 0; text after the space that does not
        // start with a number would throw.
        const int32_t p = call.size() > name.size() ? std::stoi(call.substr(name.size() + 1)) : 0;
        CFileManager& m = *m_manager;
        // File replies carry just the partition, with -1 for bank and location. The file list
        // reply returns the model's current file map, so files put in with AddFile survive a
        // refresh. Descriptors come from a table of 32, which also covers partitions beyond the
        // count given to Synchronise. A name with no branch here goes unanswered.
        if (name == "Begin")
            m.OnBeginSent(status, uint32_t(p), text);
        else if (name == "End")
            m.OnEndSent(status, uint32_t(p), text);
        else if (name == "Delete")
            m.OnDeleteCompleted(status, text);
        else if (name == "Rename")
            m.OnRenameCompleted(status, SFileLocation(p, -1, -1), text);
        else if (name == "SetCategory")
            m.OnSetCategoryCompleted(status, text);
        else if (name == "Swap")
            m.OnSwapCompleted(status, text);
        else if (name == "Copy")
            m.OnCopyCompleted(status, SFileLocation(p, -1, -1), text);
        else if (name == "EraseBlocks" || name == "EraseAll")
            m.OnEraseCompleted(status, 0, m_erased, 0.0, text);
        else if (name == "Upload")
            m.OnUploadCompleted(status, SFileLocation(p, -1, -1), 0.0, text);
        else if (name == "Move")
            m.OnMoveCompleted(status, SFileLocation(p, -1, -1), text);
        else if (name == "Convert")
            m.OnConvertCompleted(status, SFileLocation(p, -1, -1), text);
        else if (name == "SetFocus")
            m.OnSetFocusCompleted(status, text);
        else if (name == "GetFocus")
            m.OnGetFocusCompleted(status, SFileLocation(p, 0, 1), text);
        else if (name == "GetDependency")
            m.OnGetDependency(status, SFileLocation(p, -1, -1), m_dependencies, text);
        else if (name == "SetDependency")
            m.OnSetDependency(status, SFileLocation(p, -1, -1), text);
        else if (name == "InvalidateEnable")
            m.OnInvalidateEnable(status != 0, 0);
        else if (name == "GetFileInfo")
            m.OnFileInfoCompleted(status, m_fileInfo, text);
        else if (name == "QueryPartitionState")
            m.OnPartitionStateOnly(status, MakeTable(32)[size_t(p)], text);
        else if (name == "QueryPartitionStateAndFileList")
            m.OnPartitionStateAndFileList(status, m.GetPartitionConst(p).GetFileMap(), MakeTable(32)[size_t(p)], text);
    }

    // What the dependency and file-info replies carry.
    Kivo::Protocol::FileTransfer::TDepList m_dependencies;
    CFile m_fileInfo;
    uint32_t m_erased = 0;  // blocks an erase reply reports
    SFileLocation m_first{0, 0, 1};
    SFileLocation m_second{0, 0, 2};

    CRecordingListener m_listener;
    CRecordingBackChannel m_back;
    // Owned by m_manager, so it is valid until the next Make, which points it at the new client.
    CFakeClient* m_client = nullptr;
    // Declared last and therefore destroyed first, while the listener and back channel it was
    // given still exist.
    std::unique_ptr<CFileManager> m_manager;
};

}  // namespace Kivo::FileManager::Testing
