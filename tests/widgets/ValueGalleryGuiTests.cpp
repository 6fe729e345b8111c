// Screenshots of the value-entry controls for a person to look at (<build>/screenshots);
// no pixel asserts.
#include <gtest/gtest.h>

#include <filesystem>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "FakeGuiHost.h"
#include "kivo/app/ManualClock.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/SpinCtrl.h"
#include "widgets/SpinCtrlEx.h"
#include "widgets/SpinCtrlNote.h"
#include "widgets/SpinCtrldB.h"
#include "widgets/TextCtrl.h"
#include "widgets/Theme.h"

using namespace Widgets;

namespace {

// The window as it shows on the screen, children and native parts included.
wxBitmap GrabFromScreen(wxWindow* window)
{
    VaskTest::YieldUntil([] { return false; }, 30);
    window->Update();
    const wxRect rect = window->GetScreenRect();
    wxBitmap bitmap(std::max(rect.width, 1), std::max(rect.height, 1));
    wxScreenDC screen;
    wxMemoryDC target(bitmap);
    target.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    target.SelectObject(wxNullBitmap);
    return bitmap;
}

// Rows of shots, each row left to right.
wxBitmap ValueSheet(const std::vector<std::vector<wxBitmap>>& rows)
{
    int width = 0;
    int height = 10;
    for (const auto& row : rows) {
        int rowWidth = 10;
        int rowHeight = 0;
        for (const auto& b : row) {
            rowWidth += b.GetWidth() + 10;
            rowHeight = std::max(rowHeight, b.GetHeight());
        }
        width = std::max(width, rowWidth);
        height += rowHeight + 10;
    }
    wxBitmap sheet(std::max(width, 1), height);
    wxMemoryDC dc(sheet);
    dc.SetBackground(wxBrush(wxColour(200, 200, 200)));
    dc.Clear();
    int y = 10;
    for (const auto& row : rows) {
        int x = 10;
        int rowHeight = 0;
        for (const auto& b : row) {
            dc.DrawBitmap(b, x, y, false);
            x += b.GetWidth() + 10;
            rowHeight = std::max(rowHeight, b.GetHeight());
        }
        y += rowHeight + 10;
    }
    dc.SelectObject(wxNullBitmap);
    return sheet;
}

class ValueGallery : public ::testing::Test {
protected:
    ValueGallery() { m_frame->Show(); }
    ~ValueGallery() override { m_frame->Destroy(); }
    static void WriteSheet(const std::vector<std::vector<wxBitmap>>& rows, const std::string& name)
    {
        VaskTest::WriteScreenshot(ValueSheet(rows), name);
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(VASK_BUILD_DIR) / "screenshots" / (name + ".png")));
    }
    template <class T>
    T* Place(const wxPoint& pos, const wxSize& size = wxDefaultSize)
    {
        auto* control = new T;
        control->Create(m_panel, wxID_ANY, pos, size, 0);
        return control;
    }

    WidgetsTest::CScopedHost m_host;
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    CTheme m_theme;
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("value gallery"), wxPoint(0, 0), wxSize(700, 500));
    wxPanel* m_panel = new wxPanel(m_frame);
};

}  // namespace

TEST_F(ValueGallery, SpinControls)
{
    std::vector<std::vector<wxBitmap>> rows;
    auto shoot = [&](wxWindow* control, const std::function<void()>& setValue) {
        std::vector<wxBitmap> row{GrabFromScreen(control)};
        setValue();
        row.push_back(GrabFromScreen(control));
        rows.push_back(row);
        // One at a time on the same spot.
        control->Destroy();
    };
    shoot(Place<CSpinCtrl>(wxPoint(10, 10)), [] {});
    auto* cent = Place<CSpinCtrlCent>(wxPoint(10, 10));
    shoot(cent, [cent] { cent->SetValue(-12); });
    auto* percent = Place<CSpinCtrlPercent>(wxPoint(10, 10));
    shoot(percent, [percent] { percent->SetValue(25); });
    auto* ms = Place<CSpinCtrlTimeMs>(wxPoint(10, 10));
    shoot(ms, [ms] { ms->SetValue(250); });
    auto* d = Place<CSpinCtrlDouble>(wxPoint(10, 10));
    shoot(d, [d] { d->SetValue(-2.5); });
    auto* db2 = Place<CSpinCtrldB2>(wxPoint(10, 10));
    shoot(db2, [db2] { db2->SetValue(-3.5); });
    auto* db = Place<CSpinCtrldB>(wxPoint(10, 10));
    shoot(db, [db] { db->SetValue(4.2); });
    auto* note = Place<CSpinCtrlNote>(wxPoint(10, 10));
    shoot(note, [note] { note->SetValue(61); });
    auto* freq = Place<CSpinCtrlFreq>(wxPoint(10, 10));
    shoot(freq, [freq] { freq->SetValue(440.0); });
    auto* big = Place<CSpinCtrlFreq>(wxPoint(10, 10), wxSize(140, 34));
    shoot(big, [big] { big->SetValue(1000.0); });
    WriteSheet(rows, "spin-controls");
}

TEST_F(ValueGallery, TextEditor)
{
    auto* text = new CTextCtrl(m_panel, wxID_ANY, wxPoint(10, 10), wxSize(220, 24));
    std::vector<wxBitmap> shots{text->PaintToCache()};
    text->SetValue(wxS("Grand Piano"));
    text->MoveCaretToEnd();
    text->SetFocus();
    VaskTest::YieldUntil([text] { return text->IsFocused(); }, 200);
    shots.push_back(text->PaintToCache());
    text->SetSelection(0, 5);
    shots.push_back(text->PaintToCache());
    text->ClearSelection();
    text->Enable(false);
    shots.push_back(text->PaintToCache());
    WriteSheet({shots}, "text-editor");
}
