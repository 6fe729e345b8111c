// The sound-library panel's list work side by side with a plain wxListView in the same run:
// - Rebuild with 2,000 library items against inserting the same seven texts per row into a
//   wxListView (aim: at most 2x);
// - RefreshRows over 1,000 rows (six library queries each) against setting the same two
//   texts and two icons per row (aim: under 20 ms per tick); and the same after a colour
//   change, which sets every cell again.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/listctrl.h>

#include "bench/BenchTiming.h"
#include "kivo/filemanager/view/ui/SoundLibraryPanel.h"
#include "kivo/soundlibrary/SoundLibrary.h"

namespace fs = std::filesystem;
using namespace Kivo::FileManager::View;
using Kivo::SoundLibrary::CSoundLibrary;

namespace {

// Answers the panel's questions with fixed values. The bank list is public so that main can
// shorten it between measurements and so change how many rows the panel shows.
class CHost : public ISoundLibraryPanelHost {
public:
    wxString GetPartitionName() override { return "Samp Lib"; }
    std::vector<SLibraryHostBank> GetBanks() override { return banks; }
    bool IsInstrumentConnected() override { return true; }
    CPartitionCtrl* GetPartitionCtrl() override { return nullptr; }
    // The same id as in the supported_devices attribute that Index writes, so the library's sounds
    // fit this device.
    int32_t GetDeviceId() override { return 7; }
    std::vector<SLibraryHostBank> banks;
};

// Builds one sample library of the given number of instruments, starting a new bank every perBank
// items. Needs at least one item, because the closing text ends a bank that only the loop opens.
// With 2000 and 250 it writes the banks B0 to B7.
std::string Index(int items, int perBank)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ostrel datetime=\"2024-05-17 12:00\">"
                      "<supported_devices><sample version=\"5\" supported_devices=\"7\"/></supported_devices>"
                      "<sound_libraries><lib name=\"Samples\" type=\"sample\">";
    for (int i = 0; i < items; ++i) {
        if (i % perBank == 0) {
            // The first item has no bank before it to close.
            if (i)
                xml += "</bank>";
            // The category counts from 1, so B0 has "1,0", the same name and numbers as the first
            // bank main gives the host.
            xml += "<bank name=\"B" + std::to_string(i / perBank) + "\" category=\"" + std::to_string(i / perBank + 1) +
                   ",0\">";
        }
        // Scatters the names so that the input is not already sorted: with 2000 items they run 0,
        // 1919, 1838 and so on. As 7919 and 2000 share no factor, each number comes up exactly
        // once.
        const std::string name = "Sound " + std::to_string((i * 7919) % items);
        xml += "<instrument name=\"" + name + "\"><item version=\"5." + std::to_string(i % 10) +
               "\"><file url=\"http://127.0.0.1:1/lib/S" + std::to_string(i) + ".vsmp4\" size_kb=\"" +
               std::to_string(100 + i % 5000) + "\"/></item></instrument>";
    }
    return xml + "</bank></lib></sound_libraries></ostrel>";
}

}  // namespace

int main(int argc, char** argv)
{
    // There is no wxIMPLEMENT_APP here, so the application object must be set by hand before
    // wxEntryStart, which would otherwise have none to use.
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "bench_soundlibrary_panel: no display\n");
        return 1;
    }
    {
        // The process id keeps two runs at the same time out of each other's directory. The block
        // around all this ends the engine and the host before wxEntryCleanup shuts the library
        // down.
        const fs::path user = fs::temp_directory_path() / ("vask-bench-slpanel-" + std::to_string(::getpid()));
        fs::create_directories(user);
        CSoundLibrary engine(wxString::FromUTF8(user.string()), "http://127.0.0.1:1/", [](auto) {});
        // The worker is stopped before the index is written, so the explicit LoadIndex below is
        // what reads it.
        engine.StopWorker();
        {
            std::ofstream out(user / "ostrel.xml", std::ios::binary);
            out << Index(2000, 250);
        }
        engine.LoadIndex();
        CHost host;
        for (int b = 0; b < 8; ++b)
            host.banks.push_back({wxString::Format("B%d", b), int16_t(b + 1), 0});

        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1000, 700));
        auto* panel = new CSoundLibraryPanel(frame, &host, nullptr, wxID_ANY, &engine);
        auto* plain = new wxListView(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
        for (int c = 0; c < 7; ++c)
            plain->AppendColumn("c");
        frame->Show();
        // Fills the panel once untimed; the plain list is then given the texts the panel really
        // shows.
        panel->Rebuild();
        std::vector<std::array<wxString, 7>> texts;
        for (long row = 0; row < panel->GetList()->GetItemCount(); ++row) {
            std::array<wxString, 7> line;
            for (int c = 0; c < 7; ++c)
                line[size_t(c)] = panel->GetList()->GetItemText(row, c);
            texts.push_back(line);
        }
        std::printf("rows: %zu\n", texts.size());

        const auto rebuild = Bench::Alternate(
            [&] { return Bench::Time([&] { panel->Rebuild(); }); },
            [&] {
                return Bench::Time([&] {
                    // Each round starts from an empty list, so rows do not pile up over the five
                    // rounds.
                    plain->DeleteAllItems();
                    for (size_t r = 0; r < texts.size(); ++r) {
                        // Columns 0 and 1 are the ones setPlain gives icons, so the texts go into
                        // columns 2 to 6.
                        const long row = plain->InsertItem(long(r), wxEmptyString);
                        plain->SetItemData(row, long(r));
                        for (int c = 2; c < 7; ++c)
                            plain->SetItem(row, c, texts[r][size_t(c)]);
                    }
                });
            },
            5);
        Bench::Line("Rebuild, 2000 items", rebuild, "wxListView insert", 2.0);

        // Leaves B0 to B3, which at 250 items each makes the 1000 rows of the label. The panel
        // takes up the shorter list only with the Rebuild that follows.
        host.banks.resize(4);
        panel->Rebuild();
        const long rows = panel->GetList()->GetItemCount();
        const auto setPlain = [&] {
            // The plain list still holds one row per entry of texts from its last round above, so
            // stopping at its count also keeps the index into texts in range.
            for (long row = 0; row < rows && row < plain->GetItemCount(); ++row) {
                plain->SetItem(row, 3, texts[size_t(row)][3]);
                plain->SetItem(row, 6, wxEmptyString);
                // An image index of -1 means no icon.
                plain->SetItemColumnImage(row, 0, -1);
                plain->SetItemColumnImage(row, 1, -1);
            }
        };
        const auto refresh = Bench::Alternate([&] { return Bench::Time([&] { panel->RefreshRows(); }); },
                                              [&] { return Bench::Time([&] { setPlain(); }); }, 9);
        // The figures are in seconds and scaled by 1e3 for printing, so 0.012 shows as 12 ms. The
        // aim here is a fixed time, tested on the median below, not a ratio to the plain list.
        Bench::Line("RefreshRows, 1000 rows", refresh, "wxListView set", 0.0, "ms", 1e3);
        const auto median = Bench::Stats(refresh.ours).median;
        std::printf("RefreshRows per tick: %.2f ms, aim < 20 ms: %s\n", median * 1e3, median < 0.020 ? "met" : "NOT met");
        // A tick sets only what changed; a colour change sets every cell of every row again.
        const auto recolour = Bench::Alternate(
            [&] {
                return Bench::Time([&] {
                    // ProcessEvent runs the handlers before it returns, so their work falls inside
                    // the timed part.
                    wxSysColourChangedEvent event;
                    panel->GetEventHandler()->ProcessEvent(event);
                });
            },
            [&] { return Bench::Time([&] { setPlain(); }); }, 9);
        Bench::Line("RefreshRows, every cell again", recolour, "wxListView set", 0.0, "ms", 1e3);
        // Destroy only marks a frame for deletion; processing the pending events deletes it. This
        // must happen while the host and engine still exist, because the panel was given pointers
        // to both.
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
        fs::remove_all(user);
    }
    wxEntryCleanup();
    return 0;
}
