#pragma once
// Shared pieces of the file-manager benchmark: the report line, the containers written
// for it, and a file manager on the scripted fake client.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "kivo/filemanager/manager/FileManager.h"
#include "tests/kivo/filemanager/manager/FakeClient.h"

namespace FmBench {

using Kivo::Protocol::FileTransfer::SFileLocation;

// Header bank of a file that names none.
constexpr int32_t kNoBank = 0xFFFF;

// One line per comparison: ours, the peer, their ratio, the aim and whether it is met.
void Report(const std::string& what, const std::string& ours, const std::string& peer, double ratio,
            const std::string& aim, bool met);

// A sample container of payload bytes with the header's bank and location.
void WriteSample(const std::filesystem::path& path, int32_t bank, int32_t location, size_t payload);

// A file manager on the fake client, synchronised with partition 0 as given.
struct SFakeRig {
    explicit SFakeRig(const Kivo::FileManager::SPartitionInfo& partition);
    // Answers every request the fake received until none is left; the number answered.
    size_t AnswerAll();

    Kivo::FileManager::Testing::CFakeClient* client = nullptr;
    std::unique_ptr<Kivo::FileManager::CFileManager> manager;
};

// 32 banks of 1024 locations, 4096-byte blocks, room for any benchmark.
Kivo::FileManager::SPartitionInfo WidePartition();

void BenchPlanning(const std::filesystem::path& root);
void BenchSend(const std::filesystem::path& root);
void BenchDeletes();

}  // namespace FmBench
