// The popup-menu seam: the toolkit menu built from entries (separators, disabled, check
// entries, sub-menus), the mapping of the toolkit's answer to a choice, the dismissal
// notice, and the scripted fake that window tests use in its place.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "tests/support/FakePopupMenu.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/PopupMenu.h"

using namespace Widgets;

namespace {

enum { kOpen = 101, kLocked = 103, kLoop, kFade, kZoomIn, kZoomOut, kZoomReset };

// Open, (Save), -, [x] Loop, [ ] (Fade), -, View > {Zoom In, -, [x] (Zoom Out), Reset}
std::vector<SMenuEntry> SampleMenu()
{
    SMenuEntry locked{kLocked, wxS("Save")};
    locked.m_enabled = false;
    return {SMenuEntry{kOpen, wxS("Open")},
            locked,
            SMenuEntry::Separator(),
            SMenuEntry::Check(kLoop, wxS("Loop"), true),
            SMenuEntry::Check(kFade, wxS("Fade"), false, false),
            SMenuEntry::Separator(),
            SMenuEntry::SubMenu(wxS("View"), {SMenuEntry{kZoomIn, wxS("Zoom In")}, SMenuEntry::Separator(),
                                              SMenuEntry::Check(kZoomOut, wxS("Zoom Out"), true, false),
                                              SMenuEntry{kZoomReset, wxS("Reset")}})};
}

// A line per toolkit item: kind, label, state; sub-menus indented below their title.
void Describe(const wxMenu& menu, const std::string& indent, std::vector<std::string>& lines)
{
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        std::string line = indent;
        if (item->IsSeparator()) {
            lines.push_back(line + "-");
            continue;
        }
        line += item->IsSubMenu() ? ">" : item->IsCheckable() ? (item->IsChecked() ? "[x]" : "[ ]") : "*";
        line += ' ';
        line += item->GetItemLabelText().utf8_string();
        if (!item->IsSubMenu()) {
            line += " #";
            line += std::to_string(item->GetId());
        }
        if (!item->IsEnabled())
            line += " off";
        lines.push_back(line);
        if (item->IsSubMenu())
            Describe(*item->GetSubMenu(), indent + "  ", lines);
    }
}

// The toolkit menu with its pop-up replaced: answers a scripted toolkit choice and keeps
// the built menu's description.
class CProbeMenu : public CWxPopupMenu {
public:
    int m_toolkitAnswer = wxID_NONE;
    std::vector<std::string> m_shown;

protected:
    int PopUp(wxWindow&, wxMenu& menu, const wxPoint&) override
    {
        m_shown.clear();
        Describe(menu, "", m_shown);
        return m_toolkitAnswer;
    }
};

class PopupMenus : public ::testing::Test {
protected:
    PopupMenus()
    {
        m_frame->SetClientSize(300, 200);
        m_frame->Show();
        m_frame->Bind(wxEVT_MENU_CLOSE, [this](wxMenuEvent&) { ++m_toolkitCloses; });
    }
    ~PopupMenus() override { m_frame->Destroy(); }

    // Shows the sample menu through menu; answers the choice and counts the notices.
    int ShowSampleMenu(IPopupMenu& menu, int& notices)
    {
        notices = 0;
        return menu.Show(*m_frame, SampleMenu(), wxPoint(20, 20), [&notices] { ++notices; });
    }

    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("menus"));
    int m_toolkitCloses = 0;
};

struct SChoiceCase {
    int picked;    // what the user (toolkit or script) picks; -1 none
    int answer;    // what Show answers
    bool failure;  // the fake refuses the pick
};

// Picks of enabled commands count, wherever they are; anything else is no choice.
constexpr int kNone = IPopupMenu::kNoChoice;
const SChoiceCase kChoices[] = {
    {kOpen, kOpen, false},           // plain
    {kLoop, kLoop, false},           // check entry
    {kZoomIn, kZoomIn, false},       // in the sub-menu
    {kZoomReset, kZoomReset, false},  // after a separator in the sub-menu
    {kLocked, kNone, true},          // disabled
    {kFade, kNone, true},            // disabled check entry
    {kZoomOut, kNone, true},         // disabled in the sub-menu
    {999, kNone, true},              // not offered
    {kNone, kNone, false},           // closed without a choice
};

}  // namespace

TEST_F(PopupMenus, ToolkitMenuHoldsEveryKindOfEntry)
{
    std::vector<std::string> lines;
    Describe(*CWxPopupMenu::BuildMenu(SampleMenu()), "", lines);
    const std::vector<std::string> expected = {
        "* Open #101", "* Save #103 off", "-", "[x] Loop #104", "[ ] Fade #105 off", "-", "> View",
        "  * Zoom In #106", "  -", "  [x] Zoom Out #107 off", "  * Reset #108"};
    EXPECT_EQ(lines, expected);

    CProbeMenu probe;
    int notices = 0;
    ShowSampleMenu(probe, notices);
    EXPECT_EQ(probe.m_shown, expected);
}

TEST_F(PopupMenus, ChoicesAndTheDismissalNoticeThroughToolkitAndFake)
{
    CProbeMenu probe;
    WidgetsTest::CFakePopupMenu fake;
    for (const SChoiceCase& c : kChoices) {
        SCOPED_TRACE(c.picked);
        const int expectedNotices = c.answer == IPopupMenu::kNoChoice ? 1 : 0;
        int notices = -1;

        probe.m_toolkitAnswer = c.picked == IPopupMenu::kNoChoice ? wxID_NONE : c.picked;
        EXPECT_EQ(ShowSampleMenu(probe, notices), c.answer);
        EXPECT_EQ(notices, expectedNotices);

        fake.m_answer = c.picked;
        int answer = 0;
        if (c.failure) {
            EXPECT_NONFATAL_FAILURE(answer = ShowSampleMenu(fake, notices), "no enabled entry");
        } else {
            answer = ShowSampleMenu(fake, notices);
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(notices, expectedNotices);
    }
    EXPECT_EQ(fake.m_window, m_frame);
    EXPECT_EQ(fake.m_pos, wxPoint(20, 20));
    ASSERT_EQ(fake.m_entries.size(), 7u);
    EXPECT_EQ(fake.m_entries[6].m_subMenu.size(), 4u);

    // A script answers in order, then falls back to m_answer.
    fake.m_script = {kOpen, kZoomIn};
    fake.m_answer = IPopupMenu::kNoChoice;
    int notices = 0;
    EXPECT_EQ(ShowSampleMenu(fake, notices), kOpen);
    EXPECT_EQ(ShowSampleMenu(fake, notices), kZoomIn);
    EXPECT_EQ(ShowSampleMenu(fake, notices), IPopupMenu::kNoChoice);
    EXPECT_EQ(notices, 1);
}

// The shown toolkit menu, driven by keys from inside its modal loop: Escape closes it
// without a choice (one notice, the toolkit's own close event kept from the window);
// Down and Return choose the first enabled command.
TEST_F(PopupMenus, ShownToolkitMenuDrivenByKeys)
{
    CWxPopupMenu menu;
    const struct {
        std::vector<int> keys;
        int answer;
    } cases[] = {{{WXK_ESCAPE}, IPopupMenu::kNoChoice}, {{WXK_DOWN, WXK_RETURN}, kOpen}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        m_frame->CallAfter([&c] {
            wxUIActionSimulator sim;
            for (int key : c.keys) {
                VaskTest::YieldUntil([] { return false; }, 50);
                sim.Char(key);
            }
        });
        int notices = -1;
        EXPECT_EQ(ShowSampleMenu(menu, notices), c.answer);
        EXPECT_EQ(notices, c.answer == IPopupMenu::kNoChoice ? 1 : 0);
        VaskTest::YieldUntil([] { return false; }, 50);
        EXPECT_EQ(m_toolkitCloses, 0);
    }
}
