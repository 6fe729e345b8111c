// The rename dialog: initial text, typing through the character filter and the length
// limit, the name-in-use warning, the category choice, and its pictures.

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/valtext.h>
#include <wx/uiaction.h>

#include "kivo/filemanager/view/ui/DlgRename.h"
#include "tests/kivo/filemanager/view/logic/ListFixtures.h"
#include "tests/support/GuiTestSupport.h"

namespace {

using namespace Kivo::FileManager::View;
using ListTest::kPartition;
using ListTest::MakeFile;

class DlgRenameTest : public ::testing::Test {
protected:
    DlgRenameTest()
    {
        m_partition.AddFile(MakeFile("Pad", 0, 0));
        m_partition.AddFile(MakeFile("Bass", 0, 1));
        m_lookup = std::make_unique<CLookup>(m_partition);
        m_codes = {1, 5, 9};
        m_names.Add("Piano");
        m_names.Add("Strings");
        m_names.Add("Undefined");
    }
    CDlgRename::SOptions Options(int32_t flags, int32_t maxLength = 24)
    {
        CDlgRename::SOptions options(m_lookup.get(), flags, maxLength);
        options.categoryCodes = &m_codes;
        options.categoryNames = &m_names;
        return options;
    }
    static bool OkEnabled(CDlgRename& dialog) { return dialog.FindWindow(wxID_OK)->IsEnabled(); }
    // Runs the dialog modally; action runs inside it once it is on screen.
    static int RunModal(CDlgRename& dialog, std::function<void()> action)
    {
        dialog.CallAfter([&dialog, action] {
            VaskTest::YieldUntil([&dialog] { return dialog.IsShownOnScreen(); });
            action();
            dialog.EndModal(wxID_CANCEL);
        });
        return dialog.ShowModal();
    }
    // Types text at the end of the field and waits for every key to come back up.
    static void Type(CDlgRename& dialog, const char* text)
    {
        wxTextCtrl* field = dialog.GetNameField();
        field->SetFocus();
        VaskTest::YieldUntil([field] { return wxWindow::FindFocus() == field; }, 2000);
        field->SetInsertionPointEnd();
        int keys = 0;
        auto count = [&keys](wxKeyEvent& event) {
            if (event.GetKeyCode() != WXK_SHIFT)
                ++keys;
            event.Skip();
        };
        field->Bind(wxEVT_KEY_UP, count);
        wxUIActionSimulator sim;
        sim.Text(text);
        const int wanted = int(strlen(text));
        EXPECT_TRUE(VaskTest::YieldUntil([&keys, wanted] { return keys >= wanted; }));
        field->Unbind(wxEVT_KEY_UP, count);
    }

    Kivo::FileManager::CPartition m_partition;
    std::unique_ptr<CLookup> m_lookup;
    std::vector<int32_t> m_codes;
    wxArrayString m_names;
};

TEST_F(DlgRenameTest, InitialTextTitleAndCategory)
{
    auto options = Options(CDlgRename::kOfferCategories | CDlgRename::kRefuseNamesInUse);
    CDlgRename dialog(options, {kPartition, 0, 0}, "Soft Strings 2 (old)", 5);
    EXPECT_EQ(dialog.GetTitle(), "Rename");
    EXPECT_EQ(dialog.GetName(), "Soft Strings 2");
    EXPECT_TRUE(dialog.GetCategoryChoice()->IsShown());
    EXPECT_EQ(dialog.GetCategoryChoice()->GetStringSelection(), "Strings");
    EXPECT_EQ(dialog.GetCategory(), 5);
    dialog.GetCategoryChoice()->SetSelection(2);
    EXPECT_EQ(dialog.GetCategory(), 9);
    EXPECT_TRUE(OkEnabled(dialog));

    CDlgRename copy(options, {kPartition, 0, 0}, "Warm Pad (copy)", 77);
    EXPECT_EQ(copy.GetName(), "Warm Pad");
    EXPECT_EQ(copy.GetCategoryChoice()->GetSelection(), wxNOT_FOUND);
    CDlgRename blanks(options, {kPartition, 0, 0}, "Warm Pad  ", 1);
    EXPECT_EQ(blanks.GetName(), "Warm Pad  ");

    // Without categories the label and choice are hidden and the dialog is narrower.
    auto plain = Options(0);
    CDlgRename narrow(plain, {kPartition, 0, 0}, "Pad", 5);
    EXPECT_FALSE(narrow.GetCategoryChoice()->IsShown());
    EXPECT_LT(narrow.GetSize().x, dialog.GetSize().x);
}

TEST_F(DlgRenameTest, NamesInUseAndEmptyNames)
{
    auto options = Options(CDlgRename::kRefuseNamesInUse);
    CDlgRename dialog(options, {kPartition, 0, 0}, "Pad", 0);
    EXPECT_FALSE(dialog.GetWarningText()->IsShown());
    const struct {
        const char* text;
        bool ok;
        bool warning;
    } cases[] = {
        {"bASS", false, true},  // another file's name in other letter case
        {"PAD", true, false},   // the file's own name
        {"", false, false},     // empty: no warning
        {"Lead", true, false},
    };
    for (const auto& c : cases) {
        dialog.GetNameField()->SetValue(c.text);
        EXPECT_EQ(OkEnabled(dialog), c.ok) << c.text;
        EXPECT_EQ(dialog.GetWarningText()->IsShown(), c.warning) << c.text;
        EXPECT_EQ(dialog.GetWarningIcon()->IsShown(), c.warning) << c.text;
    }
    EXPECT_EQ(dialog.GetWarningText()->GetLabel(), "The name is already in use, please choose another name.");
    // Without the in-use bit every non-empty name is accepted.
    auto lax = Options(0);
    CDlgRename other(lax, {kPartition, 0, 0}, "Pad", 0);
    other.GetNameField()->SetValue("Bass");
    EXPECT_TRUE(OkEnabled(other));
    EXPECT_FALSE(other.GetWarningText()->IsShown());
}

TEST_F(DlgRenameTest, TypingIsFilteredAndLimited)
{
    auto options = Options(0, 8);
    CDlgRename dialog(options, {kPartition, 0, 0}, "Pad", 0);
    wxString typed;
    wxString full;
    RunModal(dialog, [&] {
        dialog.GetNameField()->ChangeValue(wxString());
        Type(dialog, "aZ_ 9");
        typed = dialog.GetName();
        dialog.GetNameField()->ChangeValue(wxString());
        Type(dialog, "abcdefgh");
        Type(dialog, "i");
        full = dialog.GetName();
    });
    EXPECT_EQ(typed, "aZ 9");
    EXPECT_EQ(full, "abcdefgh");
    // Characters outside the 64 never pass the validator's list.
    auto* validator = dynamic_cast<wxTextValidator*>(dialog.GetNameField()->GetValidator());
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(validator->GetCharIncludes().size() + validator->GetIncludes().size(), 64u);
    EXPECT_FALSE(validator->IsValid(wxString::FromUTF8("\xC3\xA9")).empty());
    EXPECT_FALSE(validator->IsValid("_").empty());
    EXPECT_TRUE(validator->IsValid("Ab 9-").empty());
}

// Draws the dialog once what is queued has been drawn, the focus on Cancel so that no
// caret blinks in the picture.
void Shoot(CDlgRename& dialog, const char* name)
{
    dialog.FindWindow(wxID_CANCEL)->SetFocus();
    VaskTest::YieldUntil([] { return false; }, 50);
    VaskTest::WriteScreenshot(VaskTest::RenderWindow(&dialog), name);
}

TEST_F(DlgRenameTest, Screenshots)
{
    auto withCategories = Options(CDlgRename::kOfferCategories | CDlgRename::kRefuseNamesInUse);
    CDlgRename dialog(withCategories, {kPartition, 0, 0}, "Pad", 5);
    RunModal(dialog, [&] {
        Shoot(dialog, "rename-dialog-categories");
    });
    // Opened with a name in use, so the warning row is laid out before it is shown (a
    // resize of a shown window lands later and differs from run to run).
    CDlgRename warning(withCategories, {kPartition, 0, 0}, "Bass", 5);
    RunModal(warning, [&] {
        EXPECT_TRUE(warning.GetWarningText()->IsShownOnScreen());
        Shoot(warning, "rename-dialog-warning");
    });
    auto plain = Options(0);
    CDlgRename narrow(plain, {kPartition, 0, 0}, "Pad", 5);
    RunModal(narrow, [&] {
        Shoot(narrow, "rename-dialog-plain");
    });
}

}  // namespace
