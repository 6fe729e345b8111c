#pragma once
// Helpers of the front end's tests: program files written on the spot, local file lists,
// a progress reporter that records and may cancel, and the converter's yield silenced.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filesystem/TempFolder.h"
#include "kivo/protocolmanager/Progress.h"
#include "programs/Archive.h"
#include "programs/Descriptors.h"
#include "programs/Merko5.h"
#include "programs/Ulvar2.h"
#include "programs/convert/frontend/ProgramConverter.h"

namespace FrontendTest {

// A program file of the format and version, as `vask-tool program new --version` writes it.
inline void WriteProgram(const std::filesystem::path& path, const Programs::ProgramFormatDescriptor& format,
                         Programs::SProgramVersion version)
{
    std::filesystem::create_directories(path.parent_path());
    Programs::CArchive archive(format);
    archive.SetVersion(version);
    archive.GetHeader().m_binVersion = version.Encode();
    ASSERT_TRUE(archive.WriteFile(path.string()));
}

inline void WriteMerko5(const std::filesystem::path& path, Programs::SProgramVersion version = {1, 1})
{
    WriteProgram(path, Programs::merko5::kProgramFormat, version);
}

inline void WriteUlvar2(const std::filesystem::path& path, Programs::SProgramVersion version = {1, 2})
{
    WriteProgram(path, Programs::ulvar2::kProgramFormat, version);
}

inline Kivo::FileManager::CLocalFileCollection Files(const std::vector<std::filesystem::path>& paths)
{
    Kivo::FileManager::CLocalFileCollection files;
    for (const auto& path : paths)
        files.Add(wxString::FromUTF8(path.string()));
    return files;
}

inline std::vector<std::string> Paths(const Kivo::FileManager::CLocalFileCollection& files)
{
    std::vector<std::string> paths;
    for (uint32_t i = 0; i < files.Size(); ++i)
        paths.push_back(files.At(i)->GetFullPath().utf8_string());
    return paths;
}

class CRecordingProgress : public Kivo::ProtocolManager::IProgress {
public:
    void SetStatusText(const wxString& text) override { m_texts.push_back(text); }
    void ShowError(const wxString&, const wxString&) override {}
    void EnableCancel(bool) override {}
    void Reserved4(int32_t) override {}
    void OnTargetPartition(int32_t, int32_t) override {}
    bool SetPercent(const Kivo::ProtocolManager::SProgressRecord& record) override
    {
        m_records.push_back(record);
        return m_cancel;
    }

    std::vector<wxString> m_texts;
    std::vector<Kivo::ProtocolManager::SProgressRecord> m_records;
    bool m_cancel = false;
};

// Replaces the converter's yield for the object's lifetime (nothing by default).
class CScopedYieldHook {
public:
    explicit CScopedYieldHook(Programs::programConverter::CProgramConverter::YieldHook hook = [] {})
    {
        Programs::programConverter::CProgramConverter::SetYieldHook(std::move(hook));
    }
    ~CScopedYieldHook() { Programs::programConverter::CProgramConverter::SetYieldHook(nullptr); }
    CScopedYieldHook(const CScopedYieldHook&) = delete;
    CScopedYieldHook& operator=(const CScopedYieldHook&) = delete;
};

// The temporary folders kept until the program exits go at the end of the test instead.
struct CRemoveKeptTempFolders {
    CRemoveKeptTempFolders() = default;
    ~CRemoveKeptTempFolders() { Kivo::FileSystem::CExitHook::Get().OnExit(); }
    CRemoveKeptTempFolders(const CRemoveKeptTempFolders&) = delete;
    CRemoveKeptTempFolders& operator=(const CRemoveKeptTempFolders&) = delete;
};

}  // namespace FrontendTest
