#pragma once
// Fixtures of the file manager tests: instrument files written on the spot, and a file
// layer whose writes, closes, copies or renames fail on demand.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <wx/string.h>

#include "kivo/app/Services.h"
#include "kivo/filemanager/FileOps.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "tests/support/TestSupport.h"

namespace FmTest {

inline wxString Wx(const std::filesystem::path& p)
{
    return wxString(p.string());
}

// A container with the given header version, tag, bank, location and payload.
inline void WriteContainer(const std::filesystem::path& path, int headerVersion, const char* tag, int32_t bank,
                           int32_t location, const std::vector<unsigned char>& payload)
{
    Kivo::FileStream::CMetaData meta(bank, location, "", -1, static_cast<int32_t>(payload.size()),
                                     Kivo::FileStream::CTag(tag), 0, 300, 3);
    Kivo::FileStream::DUZOFileOutputStream out(Wx(path), &meta, headerVersion);
    out.Write(payload.data(), payload.size());
    out.Close();
}

// A version 400 "vsmp" container of payload written at path; its bytes, as the sound
// library serves them.
inline std::string ServedContainer(const std::filesystem::path& path, const std::vector<unsigned char>& payload)
{
    Kivo::FileStream::CMetaData meta(-1, 0, "", -1, int32_t(payload.size()), Kivo::FileStream::CTag("vsmp"), 0, 400,
                                     0);
    Kivo::FileStream::DUZOFileOutputStream out(wxString::FromUTF8(path.string()), &meta, 1);
    out.Write(payload.data(), payload.size());
    out.Close();
    return VaskTest::ReadText(path);
}

inline std::vector<unsigned char> Payload(size_t size, unsigned seed = 7)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * 31 + seed) & 0xFF);
    return bytes;
}

// Flips one payload byte of a container in place (the checksum no longer matches).
inline void Corrupt(const std::filesystem::path& path, size_t offsetFromEnd = 3)
{
    std::vector<unsigned char> bytes = VaskTest::ReadBytes(path);
    bytes[bytes.size() - offsetFromEnd] ^= 0x5A;
    VaskTest::WriteBytes(path, bytes);
}

inline std::vector<std::string> ListFolder(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Fails the n-th call (counting from 1) of the chosen kind; 0 never.
class CFaultyOps : public Kivo::FileManager::CFileOps {
public:
    int failWrite = 0, failClose = 0, failCopy = 0, failRename = 0, failRemove = 0;
    int writes = 0, closes = 0, copies = 0, renames = 0, removes = 0;

    bool Write(Kivo::Stream::IOutput& out, const void* data, uint64_t count) override
    {
        return ++writes == failWrite ? false : CFileOps::Write(out, data, count);
    }
    bool Close(Kivo::Stream::IOutput& out) override
    {
        const bool closed = CFileOps::Close(out);
        return ++closes == failClose ? false : closed;
    }
    bool CopyFile(const wxString& source, const wxString& destination) override
    {
        return ++copies == failCopy ? false : CFileOps::CopyFile(source, destination);
    }
    bool Rename(const wxString& from, const wxString& to) override
    {
        return ++renames == failRename ? false : CFileOps::Rename(from, to);
    }
    bool Remove(const wxString& path) override
    {
        return ++removes == failRemove ? false : CFileOps::Remove(path);
    }
};

// For a worker thread held by a test: waits until done holds, without the event loop;
// false after a generous hang guard (never a timing check).
inline bool SpinUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace FmTest
