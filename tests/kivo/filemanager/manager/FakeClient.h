/*
 * Turns each request into one line of text, the operation followed by its arguments, and passes
 * nearly all of them through a single method that either refuses or records it. Tests compare
 * those lines, so their exact wording is part of what they check. Replies take a separate path: a
 * test posts callbacks, and they reach the listener when the queue is run. Sending a request never
 * causes a reply by itself.
 */
#pragma once
// A scripted stand-in for the file-transfer client: it records every request, refuses
// the operations a test names, and delivers replies only when the test runs them, as the
// real client's replies arrive later as events.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/manager/FileTransferClient.h"

namespace Kivo::FileManager::Testing {

class CFakeClient final : public IFileTransferClient {
public:
    using IFileTransfer = Kivo::Protocol::FileTransfer::IFileTransfer;
    using TReply = std::function<void(IFileTransfer&)>;

    // Keeps a reference, so the listener must outlive the client.
    explicit CFakeClient(IFileTransfer& listener) : m_listener(listener) {}

    uint32_t Begin(uint32_t partition) override { return Call("Begin " + std::to_string(partition)); }
    uint32_t End(uint32_t partition) override { return Call("End " + std::to_string(partition)); }
    uint32_t Reset() override { return Call("Reset"); }
    uint32_t QueryContentVersion() override { return Call("QueryContentVersion"); }
    uint32_t QueryPartitionList() override { return Call("QueryPartitionList"); }
    uint32_t QueryPartitionState(uint32_t partition) override
    {
        return Call("QueryPartitionState " + std::to_string(partition));
    }
    uint32_t QueryPartitionStateAndFileList(uint32_t partition) override
    {
        return Call("QueryPartitionStateAndFileList " + std::to_string(partition));
    }
    // Only the location is recorded. The input stream is not read, so a test sees no file data
    // here.
    uint32_t Download(const CFile& file, Kivo::Stream::IInput&) override
    {
        return Call("Download " + Text(file.GetFileLocation()));
    }
    uint32_t Upload(const SFileLocation& location, CFile& record, Kivo::Stream::IOutput& output) override
    {
        const uint32_t result = Call("Upload " + Text(location));
        // The callback is skipped for a refused upload, so record and output then stay as the
        // caller passed them.
        if (result == 0 && m_onUpload)
            m_onUpload(record, output);
        return result;
    }
    uint32_t Delete(const SFileLocation& location) override { return Call("Delete " + Text(location)); }
    uint32_t Convert(const SFileLocation& location) override { return Call("Convert " + Text(location)); }
    uint32_t EraseBlocks(uint32_t partition, uint32_t blocks) override
    {
        return Call("EraseBlocks " + std::to_string(partition) + " " + std::to_string(blocks));
    }
    uint32_t EraseAll(uint32_t partition) override { return Call("EraseAll " + std::to_string(partition)); }
    uint32_t Swap(const SFileLocation& a, const SFileLocation& b) override
    {
        return Call("Swap " + Text(a) + " " + Text(b));
    }
    uint32_t Move(const SFileLocation& a, const SFileLocation& b) override
    {
        return Call("Move " + Text(a) + " " + Text(b));
    }
    uint32_t Copy(const SFileLocation& a, const SFileLocation& b) override
    {
        return Call("Copy " + Text(a) + " " + Text(b));
    }
    uint32_t Rename(const SFileLocation& location, const wxString& name) override
    {
        return Call("Rename " + Text(location) + " " + name.utf8_string());
    }
    uint32_t SetCategory(const SFileLocation& location, int32_t category) override
    {
        return Call("SetCategory " + Text(location) + " " + std::to_string(category));
    }
    uint32_t SetFocus(const SFileLocation& location) override { return Call("SetFocus " + Text(location)); }
    uint32_t GetFocus(uint32_t partition) override { return Call("GetFocus " + std::to_string(partition)); }
    uint32_t GetDependency(const SFileLocation& location) override { return Call("GetDependency " + Text(location)); }
    // The list is left out of the recorded line; a test can tell that it was sent, not what it
    // held.
    uint32_t SetDependency(const SFileLocation& location, const TDepList&) override
    {
        return Call("SetDependency " + Text(location));
    }
    uint32_t GetFileInfo(const SFileLocation& location) override { return Call("GetFileInfo " + Text(location)); }
    uint32_t InvalidateEnable(uint32_t partition, int32_t enable) override
    {
        return Call("InvalidateEnable " + std::to_string(partition) + " " + std::to_string(enable));
    }
    // Recorded directly, so it cannot be refused. It leaves posted replies in the queue.
    void CancelRequest() override { m_calls.push_back("CancelRequest"); }
    bool IsConnected() const override { return m_connected; }
    int32_t GetVersion() const override { return m_version; }
    void SetVersion(int32_t version) override { m_version = version; }

    // The next requests whose text starts with prefix answer result instead of 0.
    void Refuse(const std::string& prefix, uint32_t result) { m_refusals[prefix] = result; }
    // Takes the same prefix that was given to Refuse. Another one, even if it fits the same
    // requests, removes nothing.
    void Accept(const std::string& prefix) { m_refusals.erase(prefix); }
    // Queues a reply; RunReplies delivers the queue in order, including replies queued
    // by the callbacks it runs.
    void Post(TReply reply) { m_replies.push_back(std::move(reply)); }
    // Runs until the queue is empty, so a callback that posts a new reply each time would keep it
    // going forever.
    void RunReplies()
    {
        while (!m_replies.empty()) {
            // The reply is moved out and removed before it is called, because it may post further
            // replies and change the queue while it runs.
            TReply reply = std::move(m_replies.front());
            m_replies.pop_front();
            reply(m_listener);
        }
    }
    // Requests sent since the last call, then forgotten.
    std::vector<std::string> TakeCalls() { return std::exchange(m_calls, {}); }
    // Changes only what IsConnected answers. Requests are still recorded and replies still
    // delivered, so the listener has to look at the flag itself.
    void SetConnected(bool connected) { m_connected = connected; }
    // Runs inside an Upload that is sent, as the real client fills the record and the
    // stream receives the data.
    std::function<void(CFile&, Kivo::Stream::IOutput&)> m_onUpload;

    // Gives partition, bank and location, for example "0:0:3" for location 3 in bank 0 of
    // partition 0.
    static std::string Text(const SFileLocation& location)
    {
        return std::to_string(location.m_partition) + ":" + std::to_string(location.m_bank) + ":" +
               std::to_string(location.m_location);
    }

private:
    // Returns 0 for a request that counts as sent. A refused one gives the result set for it and
    // leaves no line in the record.
    uint32_t Call(const std::string& text)
    {
        for (const auto& [prefix, result] : m_refusals) {
            // Matches at the start of the text only. "Delete" fits "Delete 0:0:1", and
            // "QueryPartitionState" also fits "QueryPartitionStateAndFileList 0". If several
            // prefixes fit, the first in the map's sorted order decides, which is the shorter of
            // two that begin alike.
            if (text.rfind(prefix, 0) == 0)
                return result;
        }
        m_calls.push_back(text);
        return 0;
    }

    IFileTransfer& m_listener;
    std::vector<std::string> m_calls;
    // Entries are not used up by a refusal; they stay until Accept removes them.
    std::map<std::string, uint32_t> m_refusals;
    std::deque<TReply> m_replies;
    int32_t m_version = 10;
    bool m_connected = true;
};

}  // namespace Kivo::FileManager::Testing
