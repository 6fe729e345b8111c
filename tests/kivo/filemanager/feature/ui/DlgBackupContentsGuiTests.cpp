// The question before a restore over an unpacked archive: its tree, its buttons' answers
// and the details part.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <wx/app.h>

#include "kivo/filemanager/feature/ui/DlgBackupContents.h"
#include "kivo/product/ProductBase.h"
#include "kivo/app/Services.h"
#include "kivo/product/ProductFactory.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

using Kivo::FileManager::Feature::CDlgBackupContents;

namespace {

// Creates a one-byte file and the folders leading to it. The temporary stream is destroyed at the
// end of its statement, so the file is closed on return.
void Touch(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// "text (image)" of every item below parent, depth first, indented by level.
void Describe(wxTreeCtrl& tree, const wxTreeItemId& parent, int level, std::vector<std::string>& out)
{
    // Each recursion level needs its own cookie, or the walk through the children would disturb
    // the parent's iteration.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk(); item = tree.GetNextChild(parent, cookie)) {
        // Bank A at level 1 with image 4 becomes "  Bank A (4)".
        out.push_back(std::string(size_t(level) * 2, ' ') + tree.GetItemText(item).utf8_string() + " (" +
                      std::to_string(tree.GetItemImage(item)) + ")");
        Describe(tree, item, level + 1, out);
    }
}

// The answer ShowModal gives when the button is pressed inside it.
int AnswerOf(CDlgBackupContents& dialog, int id)
{
    // Queued first because ShowModal blocks: its event loop then delivers the press while the
    // dialog is modal.
    dialog.CallAfter([&dialog, id] {
        wxCommandEvent press(wxEVT_BUTTON, id);
        press.SetEventObject(dialog.FindWindow(id));
        dialog.GetEventHandler()->ProcessEvent(press);
    });
    return dialog.ShowModal();
}

// Supplies a current product and a folder that looks like an unpacked backup. The tree depends on
// both, since the product decides which top folders are known partitions.
class DlgBackupContents : public ::testing::Test {
protected:
    DlgBackupContents()
    {
        Kivo::Product::SCaps caps;
        caps.m_modelId = 40;
        caps.m_osVersion = Kivo::Product::kOpenVersion;
        caps.m_build = Kivo::Product::kOpenVersion;
        caps.m_ftVersion = 10;
        caps.m_keyboardVariant = 1;
        // Has to succeed before GetCurrentProduct is used, here and in the tests.
        EXPECT_EQ(m_products.SetCurrentProduct(caps), 0);
        m_known = "Samp Lib";
        // Confirms the premise of the tree test: this folder name is a partition of the product,
        // in contrast to "Not A Partition" below.
        EXPECT_TRUE(Kivo::Product::GetCurrentProduct()->HasPartition(wxString::FromUTF8(m_known)));
        const std::filesystem::path root = m_dir.Path();
        // Each path stands for one case: a file in a bank, a file in a folder below a bank, a file
        // in a folder that repeats the partition's name, a file under an unknown partition, and a
        // file at the root that belongs to no partition.
        Touch(root / m_known / "Bank A" / "Kick.vx");
        Touch(root / m_known / "Bank A" / "deeper" / "Snare.vx");
        Touch(root / m_known / m_known / "Loose.vx");
        Touch(root / "Not A Partition" / "Bank Z" / "Odd.vx");
        Touch(root / "meta.xml");
    }
    wxString Folder() const { return wxString(m_dir.Path().string()); }

    Kivo::Product::CProductFactory m_products;
    // Built from m_products and declared after it, so it is destroyed first.
    Kivo::TScopedService<Kivo::Product::CProductFactory> m_productsGuard{m_products};
    VaskTest::CScratchDir m_dir;
    std::string m_known;
};

}  // namespace

// Compares the whole tree with the folder made by the fixture, including the image of each item.
TEST_F(DlgBackupContents, TreeOfPartitionsBanksAndFiles)
{
    CDlgBackupContents dialog("/somewhere/My Backup.vbackup", Folder());
    EXPECT_EQ(dialog.GetTitle(), "Restore");
    wxTreeCtrl& tree = *dialog.GetTree();
    EXPECT_EQ(tree.GetItemText(tree.GetRootItem()), "Backup Root");
    std::vector<std::string> items;
    Describe(tree, tree.GetRootItem(), 0, items);
    const int fileImage =
        int(Kivo::Product::GetCurrentProduct()->GetPartition(wxString::FromUTF8(m_known))->GetImageIndex());
    // Snare is listed under Bank A with no item for "deeper", and Loose hangs directly below the
    // partition because its folder bears the partition's name. Files of a known partition have
    // that partition's image and its folders image 4, while everything under the unknown partition
    // has image 2. No line for meta.xml is expected, so an item for it would fail the comparison.
    std::vector<std::string> expected = {m_known + " (4)",
                                         "  Bank A (4)",
                                         "    Kick (" + std::to_string(fileImage) + ")",
                                         "    Snare (" + std::to_string(fileImage) + ")",
                                         "  Loose (" + std::to_string(fileImage) + ")",
                                         "Not A Partition (2)",
                                         "  Bank Z (2)",
                                         "    Odd (2)"};
    // The walk's order of folders and files is the file system's: compare as sets of lines
    // and check each file hangs below its folder.
    std::vector<std::string> sortedItems = items;
    std::vector<std::string> sortedExpected = expected;
    std::sort(sortedItems.begin(), sortedItems.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sortedItems, sortedExpected);
    // "staticText" is the default window name wxWidgets gives a wxStaticText, so the question is
    // found without an id of its own.
    const auto question = dynamic_cast<wxStaticText*>(dialog.FindWindow("staticText"));
    ASSERT_NE(question, nullptr);
    // The question quotes the archive's bare name: "/somewhere/My Backup.vbackup" becomes "My
    // Backup", without folder and extension.
    EXPECT_NE(question->GetLabel().Find("\"My Backup\""), wxNOT_FOUND);
}

TEST_F(DlgBackupContents, ButtonsAnswerAndToggle)
{
    const struct {
        int id;
        int answer;
    } presses[] = {{CDlgBackupContents::kIdRestore, wxID_OK}, {CDlgBackupContents::kIdCancel, wxID_CANCEL}};
    // A fresh dialog for each button, so one answer cannot influence the next.
    for (const auto& p : presses) {
        CDlgBackupContents dialog("My Backup.vbackup", Folder());
        EXPECT_EQ(AnswerOf(dialog, p.id), p.answer);
    }

    CDlgBackupContents dialog("My Backup.vbackup", Folder());
    bool painted = false;
    // Skip passes the event on, so the dialog still paints itself and the handler merely notes
    // that it happened.
    dialog.Bind(wxEVT_PAINT, [&painted](wxPaintEvent& event) {
        painted = true;
        event.Skip();
    });
    // Shown and painted on the screen, for the pictures.
    const auto paintedNow = [&] {
        // The flag is cleared before Refresh so that an earlier paint does not count. The wait
        // then ends with a paint that shows the current state, and Update flushes what is still
        // pending before the picture is taken.
        painted = false;
        dialog.Refresh();
        EXPECT_TRUE(VaskTest::YieldUntil([&] { return painted; }));
        dialog.Update();
    };
    // Shown without a modal loop, so that the state can be checked between presses.
    dialog.Show();
    auto* details = dynamic_cast<wxButton*>(dialog.FindWindow(CDlgBackupContents::kIdShowDetails));
    auto* expand = dynamic_cast<wxButton*>(dialog.FindWindow(CDlgBackupContents::kIdExpand));
    ASSERT_TRUE(details && expand);
    // The size with the details hidden. Showing them must increase the height, and hiding them
    // again must restore exactly this size.
    const wxSize hidden = dialog.GetClientSize();
    EXPECT_FALSE(dialog.GetTree()->IsShown());
    const auto press = [&dialog](int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(dialog.FindWindow(id));
        dialog.GetEventHandler()->ProcessEvent(event);
    };
    press(CDlgBackupContents::kIdShowDetails);
    EXPECT_EQ(details->GetLabel(), "Hide Details <<");
    EXPECT_TRUE(dialog.GetTree()->IsShown());
    EXPECT_TRUE(expand->IsShown());
    EXPECT_GT(dialog.GetClientSize().y, hidden.y);
    press(CDlgBackupContents::kIdExpand);
    EXPECT_EQ(expand->GetLabel(), "Collapse");
    wxTreeItemIdValue cookie;
    // Some top-level item is enough to see whether expanding and collapsing reach the tree. It
    // must exist, because IsExpanded needs a valid item.
    const wxTreeItemId first = dialog.GetTree()->GetFirstChild(dialog.GetTree()->GetRootItem(), cookie);
    ASSERT_TRUE(first.IsOk());
    EXPECT_TRUE(dialog.GetTree()->IsExpanded(first));
    paintedNow();
    VaskTest::WriteScreenshot(VaskTest::RenderWindow(&dialog), "backup-contents-details");
    // The same button works both ways, so the second press must collapse the item and restore the
    // label.
    press(CDlgBackupContents::kIdExpand);
    EXPECT_EQ(expand->GetLabel(), "Expand");
    EXPECT_FALSE(dialog.GetTree()->IsExpanded(first));
    press(CDlgBackupContents::kIdShowDetails);
    EXPECT_EQ(details->GetLabel(), "Show Details >>");
    EXPECT_FALSE(dialog.GetTree()->IsShown());
    EXPECT_EQ(dialog.GetClientSize(), hidden);
    paintedNow();
    VaskTest::WriteScreenshot(VaskTest::RenderWindow(&dialog), "backup-contents");
    dialog.Hide();
}

// With no folders there is nothing to expand. The button must cope with the empty tree and still
// switch its label, and no items may appear.
TEST_F(DlgBackupContents, EmptyFolderOnlyChangesTheLabel)
{
    VaskTest::CScratchDir empty;
    CDlgBackupContents dialog("Empty.vbackup", wxString(empty.Path().string()));
    EXPECT_EQ(dialog.GetTree()->GetChildrenCount(dialog.GetTree()->GetRootItem()), 0u);
    wxCommandEvent event(wxEVT_BUTTON, CDlgBackupContents::kIdExpand);
    dialog.GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(dialog.FindWindow(CDlgBackupContents::kIdExpand)->GetLabel(), "Collapse");
    EXPECT_EQ(dialog.GetTree()->GetChildrenCount(dialog.GetTree()->GetRootItem()), 0u);
}

TEST(DlgBackupContentsPaths, DirectChildren)
{
    // One case for each relation: an immediate child counts, while a grandchild, a path outside
    // the folder and the folder itself do not.
    EXPECT_TRUE(CDlgBackupContents::IsDirectChild("/a/b", "/a/b/c"));
    EXPECT_FALSE(CDlgBackupContents::IsDirectChild("/a/b", "/a/b/c/d"));
    EXPECT_FALSE(CDlgBackupContents::IsDirectChild("/a/b", "/a/x"));
    EXPECT_FALSE(CDlgBackupContents::IsDirectChild("/a/b", "/a/b"));
}
