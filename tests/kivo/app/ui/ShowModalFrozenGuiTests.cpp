// A dialog run with the top window frozen: frozen inside the run, thawed after it, also when
// the run ends with an exception.
#include <gtest/gtest.h>

#include <stdexcept>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>

#include "kivo/app/ui/ShowModalFrozen.h"

namespace {

// Makes a fresh frame the application's top window for one scope and puts the earlier one back at
// its end, so one test's window does not leak into the next.
class CTopFrame {
public:
    CTopFrame() : m_frame(new wxFrame(nullptr, wxID_ANY, "top")), m_previous(wxTheApp->GetTopWindow())
    {
        wxTheApp->SetTopWindow(m_frame);
    }
    ~CTopFrame()
    {
        // Hand the application its earlier top window first, so that it does not go on pointing at
        // a frame already marked for destruction.
        wxTheApp->SetTopWindow(m_previous);
        m_frame->Destroy();
    }
    wxFrame* Get() const { return m_frame; }

private:
    wxFrame* m_frame;
    wxWindow* m_previous;
};

// A dialog whose run reports what it saw and then ends or throws.
class CProbeDialog : public wxDialog {
public:
    CProbeDialog(wxWindow* parent, wxWindow* top, bool fail) : wxDialog(parent, wxID_ANY, "probe"), m_top(top), m_fail(fail)
    {
    }
    // Stands in for the modal loop: nothing is shown, and the frozen state is noted before the
    // throw so that the failing run can be checked too.
    int ShowModal() override
    {
        m_frozenInside = m_top->IsFrozen();
        if (m_fail)
            throw std::runtime_error("handler failed");
        return wxID_OK;
    }
    bool m_frozenInside = false;

private:
    wxWindow* m_top;
    bool m_fail;
};

TEST(ShowModalFrozen, FrozenInsideThawedAfterEvenOnThrow)
{
    CTopFrame top;
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail);
        CProbeDialog dialog(top.Get(), top.Get(), fail);
        if (fail) {
            EXPECT_THROW(Kivo::ShowModalFrozen(dialog), std::runtime_error);
        } else {
            EXPECT_EQ(wxID_OK, Kivo::ShowModalFrozen(dialog));
        }
        EXPECT_TRUE(dialog.m_frozenInside);
        EXPECT_FALSE(top.Get()->IsFrozen());
    }
}

TEST(ShowModalFrozen, RealModalRunReturnsTheDialogsResult)
{
    CTopFrame top;
    top.Get()->Show();
    wxDialog dialog(top.Get(), wxID_ANY, "real");
    bool frozenInside = false;
    dialog.Bind(wxEVT_INIT_DIALOG, [&](wxInitDialogEvent& event) {
        event.Skip();
        frozenInside = top.Get()->IsFrozen();
        // EndModal is queued because the init event comes before the modal loop runs; that loop
        // then handles the queued call and ends.
        dialog.CallAfter([&dialog] { dialog.EndModal(wxID_CANCEL); });
    });
    EXPECT_EQ(wxID_CANCEL, Kivo::ShowModalFrozen(dialog));
    EXPECT_TRUE(frozenInside);
    EXPECT_FALSE(top.Get()->IsFrozen());
}

}  // namespace
