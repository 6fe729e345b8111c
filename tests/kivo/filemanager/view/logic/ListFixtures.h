/*
 * Builds files in one fixed partition, stores heap copies of them in a map that frees them, and
 * answers a list model's owner and formatter calls from plain public fields. A test fills the fake
 * owner's fields and lookup maps first, runs the list logic, then reads back the status, the call
 * counter or the flattened row names. Dependency, user and mark lookups go by item name, so two
 * items with the same name get the same answers.
 */
#pragma once
// Fakes shared by the list-logic tests: an owner that counts its calls, a formatter that
// shows its inputs, and file builders.

#include <map>

#include "kivo/filemanager/view/logic/FileListModel.h"

namespace ListTest {

using namespace Kivo::FileManager::View;
using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::CFileMap;
using Kivo::Protocol::FileTransfer::SFileLocation;

constexpr int32_t kPartition = 2;

inline CFile MakeFile(const wxString& name, int32_t bank, int32_t location, int32_t size = 100, int32_t status = 0,
                      int32_t span = 1, int64_t time = 0, int32_t category = 0, int32_t version = 1)
{
    return CFile(SFileLocation(kPartition, bank, location), name, 0, size, Kivo::FileStream::CTag("vsmp"), time,
                 category, version, span, status);
}

inline void Put(CFileMap& map, const CFile& file) { (void)map.Insert(std::make_unique<CFile>(file)); }

// A file map that deletes its descriptors.
struct CFileMapOwner : CFileMap {
    // Runs before the base map is destroyed, so the descriptors handed over by Put can still be
    // reached and freed.
    ~CFileMapOwner() { DeleteAll(); }
};

class CTextFormatter final : public IFormatter {
public:
    wxString FormatLocation(uint32_t index) const override { return wxString::Format("L%u", index); }
    wxString FormatCategory(uint32_t code) const override { return wxString::Format("C%u", code); }
    wxString FormatName(const wxString& name) const override { return name; }
    wxString FormatInfo(const wxString& name) const override { return "I:" + name; }
    wxString FormatVersion(uint32_t version) const override { return wxString::Format("V%u", version); }
    // The cast matches %llu on platforms where uint64_t is unsigned long.
    wxString FormatSize(uint64_t bytes) const override { return wxString::Format("%llu B", (unsigned long long)bytes); }
};

// TBase: the owner interface (the windows' tests add drag and drop to it).
template <class TBase = IFileListOwner>
class TFakeOwner : public TBase {
public:
    int32_t GetPartitionIndex() override { return kPartition; }
    void GetPartitionName(wxString& out) override { out = "Samp Lib"; }
    // Showing all banks wins over shownBank and reports -2. Since showingAll starts out true,
    // setting shownBank has no effect until a test clears it.
    int32_t GetShownBank() override { return showingAll ? -2 : shownBank; }
    void GetBankLabel(wxString& out, int32_t bank) override { out = wxString::Format("B%d", bank); }
    bool IsShowingAll() override { return showingAll; }
    bool HasSingleBank() override { return singleBank; }
    void SetStatusText(const wxString& text) override { status = text; }
    // Rounds up to a multiple of unit, and a unit of 0 leaves the size alone. With unit 4096, 5000
    // gives 9095 / 4096 = 2 pages, so 8192.
    uint64_t RoundToPage(uint64_t size) override { return unit == 0 ? size : (size + unit - 1) / unit * unit; }
    void GetDependencyText(wxString& out, const CItem& item, int32_t& count) override
    {
        // Counted before the lookup, so a query for a name without dependencies counts too. The
        // users query has no such counter.
        ++dependencyCalls;
        const auto it = dependencies.find(item.GetName());
        count = it == dependencies.end() ? 0 : it->second;
        out = count ? wxString::Format("%d deps", count) : wxString();
    }
    void GetUsersText(wxString& out, const CItem& item, int32_t& count) override
    {
        const auto it = users.find(item.GetName());
        count = it == users.end() ? 0 : it->second;
        out = count ? wxString::Format("%d users", count) : wxString();
    }
    Kivo::FileManager::ICommandEx* GetCommandEx() override { return nullptr; }
    void GetSelectionText(wxString& out, const CItem& item) override
    {
        const auto it = marks.find(item.GetName());
        out = it == marks.end() ? wxString() : it->second;
    }
    void GetCategoryChoices(wxArrayString&) override {}

    bool showingAll = true;
    bool singleBank = false;
    int32_t shownBank = 0;
    uint64_t unit = 0;
    wxString status;
    int dependencyCalls = 0;
    std::map<wxString, int32_t> dependencies;
    std::map<wxString, int32_t> users;
    std::map<wxString, wxString> marks;
};

using CFakeOwner = TFakeOwner<>;

// An empty row becomes "-" instead of being skipped, so an index in the result is also the row
// index.
inline std::vector<wxString> Names(CFileListModel& list)
{
    std::vector<wxString> out;
    for (size_t i = 0; i < list.GetRowCount(); ++i)
        out.push_back(list.GetRow(i)->m_isEmpty ? wxString("-") : list.GetRow(i)->GetName());
    return out;
}

}  // namespace ListTest
