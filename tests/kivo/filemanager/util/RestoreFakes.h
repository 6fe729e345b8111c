#pragma once
// Stand-ins around a restore: the suggestion list and the auto-delete dialog of the file
// manager features, an owner that records what it is told, and a library index document
// listing chosen files.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/defs.h>

#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/Restore.h"

namespace FmUtilTest {

// Offers the files the test lists per partition whenever a build for that partition is
// asked; records every call in a state the test keeps after the list moved into a restore.
class CFakeSuggestions : public Kivo::FileManager::Util::ISuggestedFileList {
public:
    using CFile = Kivo::Protocol::FileTransfer::CFile;

    struct SState {
        std::map<int32_t, std::vector<CFile>> offers;
        std::vector<std::pair<int32_t, int64_t>> builds;  // partition, amount
        std::vector<std::pair<wxString, std::set<wxString>>> excluded;  // partition name, names
    };

    explicit CFakeSuggestions(std::shared_ptr<SState> state) : m_state(std::move(state)) {}

    void Clear() override
    {
        m_files.clear();
        m_requested.clear();
    }
    void Exclude(Kivo::FileManager::ICommandEx*, const Kivo::FileManager::CPartition& partition,
                 std::set<wxString> names) override
    {
        m_state->excluded.emplace_back(partition.GetName(), std::move(names));
    }
    int32_t Build(int32_t partition, std::set<SFileLocation>, int64_t amount) override
    {
        m_state->builds.emplace_back(partition, amount);
        if (amount > 0)
            m_requested.insert(partition);
        auto offered = m_state->offers.find(partition);
        if (offered == m_state->offers.end())
            return 0;
        m_files.insert(m_files.end(), offered->second.begin(), offered->second.end());
        return 1;
    }
    std::vector<const CFile*> GetFiles() const override
    {
        std::vector<const CFile*> files;
        for (const CFile& file : m_files)
            files.push_back(&file);
        return files;
    }
    std::set<int32_t> GetRequestedPartitions() const override { return m_requested; }
    std::unique_ptr<ISuggestedFileList> Clone() const override { return std::make_unique<CFakeSuggestions>(*this); }

private:
    std::shared_ptr<SState> m_state;
    std::vector<CFile> m_files;
    std::set<int32_t> m_requested;
};

class CFakeAutoDelete : public Kivo::FileManager::Util::IAutoDeleteDialog {
public:
    struct SShown {
        wxString itemNoun;
        wxString fileNounPlural;
        size_t files;
    };
    int ShowModal(Kivo::FileManager::Util::CRestore&, std::unique_ptr<Kivo::FileManager::Util::ISuggestedFileList> list,
                  const wxString& itemNoun, const wxString& fileNounPlural) override
    {
        shown.push_back({itemNoun, fileNounPlural, list->GetFiles().size()});
        return answer;
    }

    int answer = wxID_OK;
    std::vector<SShown> shown;
};

class CRestoreOwner : public Kivo::FileManager::Util::IRestore {
public:
    void OnRestoreText(const wxString& text) override { texts.push_back(text); }
    int64_t OnRestoreProgress(uint32_t percent) override
    {
        progress.push_back(percent);
        return 0;
    }
    std::vector<wxString> texts;
    std::vector<uint32_t> progress;
};

struct SLibraryFile {
    std::string url;
    int64_t kb;
};

// An index whose sample library lists the files, one instrument each.
inline std::string LibraryIndexXml(const std::vector<SLibraryFile>& files)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ostrel datetime=\"2024-05-17 12:00\">\n"
                      "<sound_libraries><lib name=\"Samples\" type=\"sample\"><bank name=\"All\" category=\"3,0\">\n";
    int n = 0;
    for (const SLibraryFile& file : files) {
        xml += "<instrument name=\"I" + std::to_string(n++) + "\"><item version=\"5.0\"><file url=\"" + file.url +
               "\" size_kb=\"" + std::to_string(file.kb) + "\"/></item></instrument>\n";
    }
    return xml + "</bank></lib></sound_libraries></ostrel>\n";
}

}  // namespace FmUtilTest
