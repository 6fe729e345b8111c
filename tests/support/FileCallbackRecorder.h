/*
 * Turns each file-manager callback into one space-separated line in m_calls, so a test can compare
 * the order and arguments of calls as plain strings. The overrides format their numbers with N and
 * hand the line to Note, which puts the recorder's name in front if it has one.
 */
#pragma once
// A file-manager listener that writes every call as a line of text.

#include <string>
#include <vector>

#include "kivo/filemanager/Callback.h"

namespace PMTest {

class CRecorder : public Kivo::FileManager::ICallback {
public:
    explicit CRecorder(std::string name = "") : m_name(std::move(name)) {}

    void OnState(int32_t partition, int32_t state, int32_t detail, const wxString& text) override
    {
        Note("state " + N(partition) + " " + N(state) + " " + N(detail) + " " + text.ToStdString());
    }
    void OnStateText(int32_t partition, int32_t state, const wxString& text) override
    {
        Note("statetext " + N(partition) + " " + N(state) + " " + text.ToStdString());
    }
    void OnStarted(int32_t partition, int32_t command, const wxString& text) override
    {
        Note("started " + N(partition) + " " + N(command) + " " + text.ToStdString());
    }
    int32_t OnProgress(int32_t partition, int32_t command, const Kivo::FileManager::SQueueProgress& p) override
    {
        // The percentage is cut to a whole number: 42.9 would be noted as 42.
        Note("progress " + N(partition) + " " + N(command) + " " + N(int(p.m_totalPercent)));
        // The test may change m_cancel between calls; the next progress call answers the new
        // value.
        return m_cancel;
    }
    void OnCompleted(const Kivo::FileManager::SCommandResult& r) override
    {
        // An empty text leaves a trailing space: command 3, kind 1, partition 0 gives "completed 3
        // 1 0 ".
        Note("completed " + N(r.m_command) + " " + N(r.m_kind) + " " + N(r.m_location.m_partition) + " " +
             r.m_text.ToStdString());
    }
    void OnPartitionState(int32_t partition, int32_t kind, const Kivo::FileManager::SPartitionInfo& info,
                          const Kivo::Protocol::FileTransfer::CFileMap& files, const wxString& text,
                          int32_t fromCache) override
    {
        // The files appear as a count only. An empty text leaves two spaces before the last
        // number.
        Note("partstate " + N(partition) + " " + N(kind) + " " + info.m_name.ToStdString() + " " +
             N(int(files.GetCount())) + " " + text.ToStdString() + " " + N(fromCache));
    }
    void OnFileUpdated(int32_t partition, const Kivo::Protocol::FileTransfer::CFile& file) override
    {
        Note("file " + N(partition) + " " + file.GetName().ToStdString());
    }

    int32_t m_cancel = 0;
    std::vector<std::string> m_calls;

private:
    static std::string N(int v) { return std::to_string(v); }
    // With the name "a", the line "file 0 x" is kept as "a: file 0 x".
    void Note(const std::string& s) { m_calls.push_back(m_name.empty() ? s : m_name + ": " + s); }

    std::string m_name;
};

}  // namespace PMTest
