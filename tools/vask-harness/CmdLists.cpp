// "vask-harness lists [--sim[=DIR]] [--sim-model ID] [--shot NAME]": the program connected
// to the simulated instrument, and a frame "Vask File Lists" with the file lists of its
// "Samp Lib" partition: the plain list as the "Sample Memory Full" dialog sets it up, the
// instrument file list in organise mode over a stand-in owner, and the two usage gauges.
// Prints "lists: ready" once they are filled. With --shot, after the user has moved the
// list's selection with an arrow key, the frame's PNG goes to <build>/screenshots/NAME.png
// ("shot: FILE" is printed) and the program closes.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/ModelAccess.h"
#include "kivo/filemanager/view/logic/SimpleListRows.h"
#include "kivo/filemanager/view/ui/FileListCtrl.h"
#include "kivo/filemanager/view/ui/FileListSimple.h"
#include "kivo/filemanager/view/ui/UsageGauge.h"
#include "kivo/protocolmanager/Manager.h"
#include "src/main/MainFrame.h"
#include "tools/vask-harness/Command.h"
#include "tools/vask-harness/HarnessApp.h"

namespace {

using namespace Kivo::FileManager::View;
using Kivo::FileManager::CPartition;
using Kivo::FileManager::ICommandEx;

// Path of the picture, set by RunLists before the event loop starts. While it is empty, arrow keys
// only move the selection.
std::string g_listsShot;

// The librarian's answers as far as the list needs them for one partition.
class CListOwner : public IFileListCtrl {
public:
    CListOwner(ICommandEx& command, int32_t partition, wxFrame& frame)
        : m_command(command), m_partition(partition), m_frame(frame)
    {
    }
    // Looks the partition up again on each call instead of keeping a reference, so every reader
    // gets what the command interface holds at that moment.
    const CPartition& Partition() const { return m_command.GetPartitionConst(m_partition); }

    int32_t GetPartitionIndex() override { return m_partition; }
    void GetPartitionName(wxString& out) override { out = Partition().GetName(); }
    int32_t GetShownBank() override { return -2; }
    void GetBankLabel(wxString& out, int32_t bank) override
    {
        // An index outside the bank table gives an empty label instead of reading past it: with
        // two banks, 0 and 1 have labels, while -1 and 2 give none. The value from GetShownBank is
        // negative and so falls in the empty case too.
        const auto& banks = Partition().GetBanks().m_banks;
        out = bank >= 0 && size_t(bank) < banks.size() ? banks[size_t(bank)].GetLabel() : wxString();
    }
    bool IsShowingAll() override { return true; }
    bool HasSingleBank() override { return Partition().GetBanks().m_bankCount == 1; }
    void SetStatusText(const wxString& text) override { m_frame.SetStatusText(text); }
    uint64_t RoundToPage(uint64_t size) override
    {
        return RoundToUnit(size, Partition().GetBanks().m_blockSize, Partition().GetBanks().m_fileOverhead);
    }
    void GetDependencyText(wxString& out, const CItem&, int32_t& count) override
    {
        // Both results are reset, so nothing the caller had in them before can pass for an answer.
        out.clear();
        count = 0;
    }
    void GetUsersText(wxString& out, const CItem&, int32_t& count) override
    {
        out.clear();
        count = 0;
    }
    ICommandEx* GetCommandEx() override { return &m_command; }
    void GetSelectionText(wxString& out, const CItem&) override { out.clear(); }
    void GetCategoryChoices(wxArrayString&) override {}
    wxDragResult DropFiles(const SFileLocation&, wxFileDataObject&, wxDragResult) override { return wxDragNone; }
    wxDragResult DropLocations(const SFileLocation&, IDListDataObject&, wxDragResult) override { return wxDragNone; }

private:
    ICommandEx& m_command;
    int32_t m_partition;
    wxFrame& m_frame;
};

class CListsFrame : public wxFrame {
public:
    // Expects a valid partition index, which ShowLists has checked. The owner only stores the
    // reference to this frame here, while the frame is still being built.
    CListsFrame(ICommandEx& command, int32_t partition)
        : wxFrame(nullptr, wxID_ANY, "Vask File Lists", wxPoint(20, 20), wxSize(1180, 760)),
          m_owner(command, partition, *this)
    {
        CreateStatusBar();
        const CPartition& part = m_owner.Partition();
        const auto& descriptor = Kivo::FileManager::Util::ModelPartition(partition);
        const bool severalBanks = part.GetBanks().m_bankCount > 1;
        // As the "Sample Memory Full" dialog sets it up.
        CFileListSimple::SOptions options(3);
        options.showBank = severalBanks;
        options.showSize = true;
        // Bank and category columns exclude each other: several banks show the bank, a single bank
        // shows the category if the model's partition has any.
        options.showCategory = !severalBanks && descriptor.HasCategories();
        options.showInfo = true;

        auto* top = new wxBoxSizer(wxHORIZONTAL);
        m_plain = new CFileListSimple(this, wxID_ANY, wxSize(640, 300), options, GetFont());
        top->Add(m_plain, 1, wxEXPAND | wxALL, 8);

        auto* gauges = new wxBoxSizer(wxVERTICAL);
        m_bar = new CUsageBar(this, 20263, wxDefaultPosition, wxSize(240, 20));
        m_circle = new CUsageCircle(this, wxID_ANY, wxDefaultPosition, wxSize(29, 29));
        m_usage = new wxStaticText(this, wxID_ANY, wxString());
        gauges->Add(new wxStaticText(this, wxID_ANY, part.GetName()), 0, wxBOTTOM, 6);
        gauges->Add(m_bar, 0, wxBOTTOM, 8);
        gauges->Add(m_circle, 0);
        gauges->Add(m_usage, 0, wxTOP | wxEXPAND, 6);
        top->Add(gauges, 0, wxALL, 8);

        m_list = new CFileListCtrl(&m_owner, this);
        SViewSettings view;
        Kivo::Product::SPartitionViewInfo info;
        info.m_formatter = &descriptor;
        CompleteViewSettings(view, info);
        // Set after CompleteViewSettings, so that nothing the call fills in can undo it, and
        // before the view goes to the list.
        view.SetFlag(SViewSettings::kInfoColumn, true);
        m_list->SetView(view);
        SListOptions listOptions;
        // Bounded by the stated bank count and by the table's real size, whichever is smaller: a
        // count of 4 with 2 table entries adds banks 0 and 1 only.
        for (int32_t b = 0; b < part.GetBanks().m_bankCount && b < int32_t(part.GetBanks().m_banks.size()); ++b)
            listOptions.banks.emplace_back(b, int32_t(part.GetBanks().m_banks[size_t(b)].GetLocationCount()));
        listOptions.canDelete = true;
        listOptions.canRename = true;
        m_list->SetOptions(listOptions);
        // Added here and not in Refill, which runs repeatedly and would make the array grow each
        // time. Refill passes it on, so it has to be complete before the first call.
        for (const char* t : {"Bank", "Location", "Name", "Info", "Version", "Category", "Size", "Date", "", ""})
            m_titles.Add(t);
        // Needs the lists, gauges and label created above. The sizer is not attached yet, so the
        // final arrangement comes from the Layout call after SetSizer.
        Refill();

        auto* all = new wxBoxSizer(wxVERTICAL);
        all->Add(top, 0, wxEXPAND);
        // The organise list has proportion 1 and the upper row 0, so extra height in the frame
        // goes to this list.
        all->Add(m_list, 1, wxEXPAND | wxALL, 8);
        SetSizer(all);
        Layout();
        // Key events do not travel up to parent windows in wxWidgets, so the handler is bound to
        // the window that has the focus while rows are selected, not to the frame.
        if (wxWindow* rows = m_list->GetRowWindow())
            rows->Bind(wxEVT_KEY_UP, &CListsFrame::OnKeyUp, this);
        Bind(wxEVT_CLOSE_WINDOW, &CListsFrame::OnClose, this);
    }

    // The partition's files and usage as the file manager holds them now.
    void Refill()
    {
        ICommandEx& command = *m_owner.GetCommandEx();
        const int32_t partition = m_owner.GetPartitionIndex();
        const CPartition& part = m_owner.Partition();
        m_plain->FillFromPartition(command, partition);
        m_list->SetFiles(m_titles, part.GetFileMap(), true, false);
        const auto& usage = part.GetUsage();
        // The first operand is converted to double, so the whole sum is done in floating point and
        // cannot overflow an integer.
        const double total = double(usage.m_freeBlocks) + usage.m_usedBlocks + usage.m_deletedBlocks;
        // Percentage of all blocks. With 600 free, 300 used and 100 deleted the total is 1000 and
        // the shares are 60, 30 and 10. A partition without blocks gives 0 instead of a division
        // by zero.
        const auto share = [&](int32_t blocks) { return total > 0 ? blocks * 100.0 / total : 0.0; };
        // The casts give both pointers one type, which the braced list needs. SetValues takes
        // free, deleted, used, a different order from the sum above.
        for (CUsageBase* gauge : {static_cast<CUsageBase*>(m_bar), static_cast<CUsageBase*>(m_circle)})
            gauge->SetValues(share(usage.m_freeBlocks), share(usage.m_deletedBlocks), share(usage.m_usedBlocks));
        m_usage->SetLabel(wxString::Format("%d files, %.0f%% used", usage.m_fileCount, share(usage.m_usedBlocks)));
        // The new label may be longer or shorter than the last one, so the sizers are run again.
        Layout();
    }

private:
    void OnKeyUp(wxKeyEvent& event)
    {
        // Lets the list's own key handling go on as well.
        event.Skip();
        if ((event.GetKeyCode() == WXK_DOWN || event.GetKeyCode() == WXK_UP) && !g_listsShot.empty() && !m_shotDue) {
            // Set before the wait begins, so a second arrow key pressed meanwhile cannot ask for
            // another picture. It is never reset.
            m_shotDue = true;
            // The picture once the moved selection is drawn; the program closes after it, not
            // while the instrument works, which the close would only refuse with a box.
            VaskHarness::CHarnessApp::ShotWhenFilled(
                this, g_listsShot,
                [this] {
                    CMainFrame* main = CApp::Get() ? CApp::Get()->GetMainFrame() : nullptr;
                    Kivo::ProtocolManager::CManager* manager = main ? main->GetProtocolManager() : nullptr;
                    // Needs at least one selected row and an idle manager. If there is no manager,
                    // nothing can be at work and the selection alone decides.
                    return m_list->GetSelectedItemCount() != 0 && (manager == nullptr || manager->IsIdle());
                },
                [this] { return std::vector<wxWindow*>{m_list->GetRowWindow()}; }, [this](bool) { Close(); });
        }
    }

    void OnClose(wxCloseEvent& event)
    {
        // Leaves the event to the default handler, which destroys this frame. The main frame is
        // closed with force, so it cannot veto.
        event.Skip();
        // The program ends with its lists.
        if (CMainFrame* main = (CApp::Get() ? CApp::Get()->GetMainFrame() : nullptr))
            main->Close(true);
    }

    CListOwner m_owner;
    wxArrayString m_titles;
    // The windows are children of the frame, which destroys them with itself, so these pointers
    // are never deleted here.
    CUsageBar* m_bar = nullptr;
    CUsageCircle* m_circle = nullptr;
    wxStaticText* m_usage = nullptr;
    CFileListSimple* m_plain = nullptr;
    CFileListCtrl* m_list = nullptr;
    bool m_shotDue = false;
};

// The file manager's listener of the partition, for the whole process (the manager may
// outlive the frame); it refills the frame while there is one.
class CListsListener : public Kivo::FileManager::ICallback {
public:
    void OnStateText(int32_t, int32_t, const wxString&) override {}
    void OnStarted(int32_t, int32_t, const wxString&) override {}
    int32_t OnProgress(int32_t, int32_t, const Kivo::FileManager::SQueueProgress&) override { return 0; }
    void OnCompleted(const Kivo::FileManager::SCommandResult&) override {}
    void OnPartitionState(int32_t partition, int32_t, const Kivo::FileManager::SPartitionInfo&,
                          const Kivo::Protocol::FileTransfer::CFileMap&, const wxString&, int32_t) override
    {
        // Reports for other partitions, or arriving after the frame has gone, are dropped. The
        // parameter hides the member of the same name, hence this->.
        if (!frame || partition != this->partition)
            return;
        frame->Refill();
        // Printed after the first refill and only once, so whoever waits for the line finds the
        // lists filled. The flush matters when stdout is a pipe and therefore buffered.
        if (!ready) {
            ready = true;
            std::printf("lists: ready\n");
            std::fflush(stdout);
        }
    }
    void OnFileUpdated(int32_t, const Kivo::Protocol::FileTransfer::CFile&) override {}

    // Not owned. Null until ShowLists sets it and again once the frame is destroyed.
    CListsFrame* frame = nullptr;
    int32_t partition = -1;
    bool ready = false;
};

CListsListener g_listener;

void ShowLists()
{
    CMainFrame* main = (CApp::Get() ? CApp::Get()->GetMainFrame() : nullptr);
    Kivo::ProtocolManager::CManager* manager = main ? main->GetProtocolManager() : nullptr;
    if (!manager) {
        std::fprintf(stderr, "vask-harness lists: no instrument connection\n");
        VaskHarness::CHarnessApp::Result() = 1;
        return;
    }
    ICommandEx& command = *manager;
    int32_t partition = -1;
    // Without a break the last partition of that name wins; with no match the index stays -1.
    for (int32_t i = 0; i < command.GetPartitionCount(); ++i)
        if (command.GetPartitionConst(i).GetName() == wxS("Samp Lib"))
            partition = i;
    if (partition < 0) {
        std::fprintf(stderr, "vask-harness lists: the instrument has no \"Samp Lib\" partition\n");
        // RunLists returns this value when wxEntry itself ends with 0.
        VaskHarness::CHarnessApp::Result() = 1;
        main->Close(true);
        return;
    }
    auto* frame = new CListsFrame(command, partition);
    frame->Show();
    frame->Raise();
    g_listener.frame = frame;
    g_listener.partition = partition;
    // Destroy events of child windows also reach the frame, so the object is compared; otherwise
    // the first child to go would detach the listener.
    frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == frame)
            g_listener.frame = nullptr;
    });
    // The listener already knows its frame and partition here, and it is registered before the
    // state is requested, so a report arriving at once is not lost.
    command.AddCallback(partition, &g_listener);
    command.GetPartitionState(partition);
}

int RunLists(const VaskHarness::Args& args)
{
    VaskHarness::SAppOptions& o = VaskHarness::CHarnessApp::Options();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that needs a value but comes last fails this test and ends in the error branch
        // below.
        const bool hasValue = i + 1 < args.size();
        if (a == "--sim") {
            o.sim = true;
        } else if (a.rfind("--sim=", 0) == 0) {
            o.sim = true;
            o.simDir = a.substr(6);
        } else if (a == "--sim-model" && hasValue) {
            try {
                size_t used = 0;
                // Base 0 lets the prefix choose the base, so 0x10 is 16 and 010 is 8. For "12x"
                // only 2 of 3 characters are used, which is rejected. The index has already
                // advanced, so the message shows the value.
                o.simModel = std::stoi(args[++i], &used, 0);
                if (used != args[i].size())
                    throw std::invalid_argument("trailing");
            } catch (const std::exception&) {
                std::fprintf(stderr, "vask-harness lists: bad model id '%s'\n", args[i].c_str());
                return 2;
            }
        } else if (a == "--shot" && hasValue) {
            const std::string name = args[++i];
            // A name containing a slash is taken as the path itself; a plain "abc" becomes
            // screenshots/abc.png under the build directory.
            g_listsShot = name.find('/') != std::string::npos
                              ? name
                              : std::string(VASK_BUILD_DIR) + "/screenshots/" + name + ".png";
        } else {
            std::fprintf(stderr, "vask-harness lists: unknown or incomplete argument '%s'\n", a.c_str());
            return 2;
        }
    }
    if (!o.sim) {
        std::fprintf(stderr, "vask-harness lists: needs --sim\n");
        return 2;
    }
    // Must be set before wxEntry, which returns only when the program has ended.
    VaskHarness::CHarnessApp::AfterConnect() = &ShowLists;
    std::string program = "vask-harness";
    // wxEntry wants a writable argument array ending in null. Only the program name is passed, so
    // the harness options never reach wxWidgets.
    std::vector<char*> argv{program.data(), nullptr};
    int argc = 1;
    const int status = wxEntry(argc, argv.data());
    return status != 0 ? status : VaskHarness::CHarnessApp::Result();
}

// Constructed during static initialisation, which makes the command known before main runs.
VaskHarness::CRegister lists("lists", "--sim[=DIR] [--sim-model ID] [--shot NAME]", RunLists);

}  // namespace
