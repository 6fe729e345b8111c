/*
 * Answers the engine's manager calls from public fields that a test sets beforehand, and stores
 * the transfers the engine asks for instead of carrying them out. Partitions enter through
 * AddPartition and local files through pending, which TakePendingLocalFiles hands over and
 * empties. DownloadFiles and ReplaceFile append to downloads and replaced, which the test reads
 * afterwards.
 */
#pragma once
// A protocol manager for the sound-library tests: a real file cache in a scratch folder,
// partitions the test fills, and a record of what the engine asked for.

#include <functional>
#include <memory>
#include <vector>

#include "kivo/filemanager/FileCache.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/soundlibrary/LibraryManager.h"

namespace VaskTest {

class CFakeManager : public Kivo::SoundLibrary::ILibraryManager {
public:
    using SFileLocation = Kivo::Protocol::FileTransfer::SFileLocation;

    explicit CFakeManager(const wxString& cacheFolder) : m_cache(cacheFolder, 1024) {}

    wxString GetFileCacheFolder() override { return m_cache.GetFolder(); }
    Kivo::FileManager::CFileCache* GetFileCache() override { return &m_cache; }
    void TakePendingLocalFiles(Kivo::FileManager::CLocalFileCollection& out) override
    {
        out = pending;
        pending.Clear();
    }
    bool IsAvailable() override { return available; }
    int32_t GetPartitionCount() override { return int32_t(partitions.size()); }
    const Kivo::FileManager::CPartition* GetPartitionConst(int32_t p) override
    {
        // The range check comes first because operator[] does not check. With two partitions, 0
        // and 1 find one, while -1 and 2 give null.
        return p >= 0 && p < GetPartitionCount() ? partitions[size_t(p)].get() : nullptr;
    }
    bool CheckFileExtensions(int32_t p, const Kivo::FileManager::CLocalFileCollection& files, wxString&) override
    {
        // Without an accepts function the answer is false. The function sees just the first file's
        // extension, so a mixed collection is judged by that one.
        return accepts && accepts(p, files.At(0)->GetExt());
    }
    int32_t DownloadFiles(const SFileLocation& location, const Kivo::FileManager::CLocalFileCollection& files,
                          int32_t flags) override
    {
        wxArrayString paths;
        files.GetPaths(paths);
        downloads.push_back({location, paths, flags});
        return downloadResult;
    }
    wxString GetLastRefusal() override { return refusal; }
    bool ReplaceFile(const SFileLocation& location, const Kivo::FileManager::CLocalFileRef& file) override
    {
        // A refused replacement leaves no entry in replaced.
        if (!replaceFeature)
            return false;
        replaced.emplace_back(location, file->GetFullPath());
        return true;
    }

    // A partition of that name holding the given files.
    Kivo::FileManager::CPartition& AddPartition(const wxString& name, bool excluded = false)
    {
        Kivo::FileManager::SPartitionInfo info;
        // Taken before the push_back, so the index equals the slot the partition lands in: 0 for
        // the first, 1 for the second.
        info.m_index = int32_t(partitions.size());
        info.m_bankCount = 8;
        info.m_blockSize = 4096;
        info.m_name = name;
        info.m_flags[0] = excluded;
        partitions.push_back(std::make_unique<Kivo::FileManager::CPartition>());
        partitions.back()->SetDescriptor(info);
        return *partitions.back();
    }

    struct SDownload {
        SFileLocation location;
        wxArrayString paths;
        int32_t flags;
    };

    Kivo::FileManager::CFileCache m_cache;
    bool available = true;
    // Held by pointer, so the references AddPartition returned stay valid when the vector grows.
    std::vector<std::unique_ptr<Kivo::FileManager::CPartition>> partitions;
    Kivo::FileManager::CLocalFileCollection pending;
    std::function<bool(int32_t, const wxString&)> accepts;
    std::vector<SDownload> downloads;
    int32_t downloadResult = 0;
    wxString refusal;  // what GetLastRefusal answers
    bool replaceFeature = false;
    std::vector<std::pair<SFileLocation, wxString>> replaced;
};

}  // namespace VaskTest
