/*
 * Draws the gain of each shown key as a step line between two limits of equal size, composing the
 * picture in a bitmap that is then copied to the target. Init or InitLayout has to run first: they
 * supply the key layout, the attribute and the right edge of the labels, and the initial attribute
 * 3 is one that Render does not copy. The curve spreads its keys evenly, whereas a click is
 * matched against the layout's real key edges.
 */
#include "src/panel/strips/PnlNoteAttrGraph.h"

#include <vector>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "project/CurrentProject.h"
#include "project/Project.h"
#include "src/panel/logic/StripGeometry.h"
#include "src/panel/strips/KeyLayout.h"
#include "widgets/Theme.h"

wxIMPLEMENT_DYNAMIC_CLASS(CPnlNoteAttrGraph, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(CPnlNoteAttrGraph, wxPanel)
    EVT_ERASE_BACKGROUND(CPnlNoteAttrGraph::OnEraseBackground)
    EVT_LEFT_DOWN(CPnlNoteAttrGraph::OnLeftDown)
    EVT_PAINT(CPnlNoteAttrGraph::OnPaint)
wxEND_EVENT_TABLE()
// clang-format on

CPnlNoteAttrGraph::CPnlNoteAttrGraph() = default;

CPnlNoteAttrGraph::~CPnlNoteAttrGraph() = default;

int CPnlNoteAttrGraph::Init(int attribute, Kbd::CKeyboardPanelBase* keyboard)
{
    m_ownLayout = keyboard ? std::make_unique<Strip::CKeyboardLayout>(*keyboard) : nullptr;
    return InitLayout(attribute, m_ownLayout.get());
}

int CPnlNoteAttrGraph::InitLayout(int attribute, const Strip::IKeyLayout* keyboard)
{
    // Init passes in the adapter it has just stored, which must survive this call; a layout from
    // elsewhere makes the stored one superfluous.
    if (keyboard != m_ownLayout.get())
        m_ownLayout.reset();
    m_keyboard = keyboard;
    m_attribute = attribute;
    m_rangeDb = 9;
    // With the lowest key starting at 60, labels end at 58. Without a layout the value is 0.
    m_labelRight = keyboard ? keyboard->GetKeyLeft(keyboard->GetLowNote()) - 2 : 0;
    return m_labelRight;
}

Project::CProject* CPnlNoteAttrGraph::Project() const
{
    return m_project ? m_project : Project::GetCurrentProject();
}

void CPnlNoteAttrGraph::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    Render(dc, size.x, size.y);
}

bool CPnlNoteAttrGraph::Render(wxDC& target, int w, int h)
{
    // A bitmap cannot be created with an empty size.
    if (w <= 0 || h <= 0)
        return false;
    wxBitmap bitmap;
    bitmap.CreateWithDIPSize(wxSize(w, h) / GetContentScaleFactor(), GetContentScaleFactor(), wxBITMAP_SCREEN_DEPTH);
    wxMemoryDC dc(bitmap);
    const wxColour& ground = Widgets::CTheme::GetColour(1);
    dc.SetPen(wxPen(ground, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(ground, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, w + 1, h + 1);
    // Attributes other than 0 and 2 leave the window as it was.
    if (m_attribute != 0 && m_attribute != 2)
        return false;
    DrawGraph(dc, w, h);
    // The bitmap has to be released from the memory DC before another DC may draw it.
    dc.SelectObject(wxNullBitmap);
    target.DrawBitmap(bitmap, 0, 0);
    return true;
}

void CPnlNoteAttrGraph::DrawGraph(wxDC& dc, int w, int h)
{
    const wxColour& ground = Widgets::CTheme::GetColour(1);
    dc.SetPen(wxPen(ground, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(ground, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, w, h);
    const Project::CProject* project = Project();
    if (!m_keyboard || !project)
        return;
    const int low = m_keyboard->GetLowNote();
    const int high = m_keyboard->GetHighNote();
    std::vector<int> rows;
    // One row per key in ascending order, so rows[j] belongs to key low + j, the same index the
    // spans use below.
    for (int key = low; key <= high; ++key)
        rows.push_back(Strip::GainToY(project->GetKeyGain(key), h, m_rangeDb));

    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetFont(*wxSMALL_FONT);
    const int fontHeight = dc.GetCharHeight();
    const struct {
        wxString text;
        int y;
    } labels[] = {{wxString::Format("+%d dB", m_rangeDb), 1},
                  {wxString::Format("-%d dB", m_rangeDb), h - fontHeight},
                  {"0 dB", h / 2 - fontHeight / 2}};
    for (const auto& label : labels) {
        const int x = m_labelRight - dc.GetTextExtent(label.text).x;
        dc.DrawText(label.text, x > 0 ? x : 0, label.y);
    }

    const int x0 = m_keyboard->GetKeyLeft(low);
    const int x1 = m_keyboard->GetKeyRight(high);
    const wxPen light(wxColour(200, 200, 200), 1, wxPENSTYLE_SOLID);
    const wxPen curve(wxColour(75, 75, 75), 1, wxPENSTYLE_SOLID);
    dc.SetPen(light);
    dc.DrawLine(x0, h / 2, x1, h / 2);
    // One span per key, 61 for keys 36 to 96, to match the number of rows.
    const std::vector<Strip::SSpan> spans = Strip::SpreadKeys(x0, x1, high - low + 1);
    for (size_t j = 0; j < spans.size(); ++j) {
        const int key = low + int(j);
        const Strip::SSpan& span = spans[j];
        // Note numbers divisible by 12 are Cs, such as 60. The upright line goes through the
        // middle: a span from 100 to 111 puts it at 105.
        if (key % 12 == 0) {
            dc.SetPen(light);
            const int xc = span.m_xs + (span.m_xe - span.m_xs) / 2;
            dc.DrawLine(xc, 0, xc, h + 1);
            dc.DrawLine(span.m_xs, h / 2, span.m_xe, h / 2);
        }
        dc.SetPen(curve);
        dc.DrawLine(span.m_xs, rows[j], span.m_xe, rows[j]);
        // The riser joins this key's level to the previous one at their common border. The first
        // key has no predecessor, and equal rows need no riser.
        if (j > 0 && rows[j - 1] != rows[j])
            dc.DrawLine(span.m_xs, rows[j], span.m_xs, rows[j - 1]);
    }

    // A filled rectangle would wipe out the curve, so the frame is drawn last and without a fill.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(wxColour(100, 100, 100), 1, wxPENSTYLE_SOLID));
    // One pixel wider than the difference, so that the right side falls on x1 itself.
    dc.DrawRectangle(x0, 0, x1 - x0 + 1, h);
}

void CPnlNoteAttrGraph::OnLeftDown(wxMouseEvent& event)
{
    Project::CProject* project = Project();
    if (!project || !m_keyboard)
        return;
    const int x = event.GetPosition().x;
    for (int key = m_keyboard->GetLowNote(); key <= m_keyboard->GetHighNote(); ++key) {
        // Both edges count as inside, so where two keys share an x the lower key takes it. The
        // height of the click plays no part.
        if (x >= m_keyboard->GetKeyLeft(key) && x <= m_keyboard->GetKeyRight(key)) {
            project->FocusNote(key, false);
            return;
        }
    }
}
