// The smart import dialog in a harness, its choosers answered by a scripted prompt: the
// first chooser from the constructor, files and folders with their result lines, a vanished
// file at OK, the media folder left alone, and its painted sections.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/sizer.h>

#include "kivo/widget/ui/StaticText.h"
#include "src/panel/dialogs/PnlSmartImport.h"
#include "tests/src/panel/dialogs/DialogFixture.h"
#include "tests/support/TestSupport.h"

namespace {

// Tests the smart import dialog with its choosers answered by m_prompt, against real files in a
// scratch folder. The dialog asks for files while it is being constructed, so a test queues its
// file answer with AnswerFiles before it calls Make. The media folder is set in the fixture's
// constructor for the same reason. Later folder choices are queued in m_prompt.m_folders and set
// off by Click on the folder button. The tests then read the outcome from the dialog's labels, its
// file list and the state of its OK button.
class SmartImport : public VaskTest::CDialogFixture {
protected:
    SmartImport() { m_settings.SetMediaFilesDir("/home/user/Media"); }

    std::unique_ptr<CPnlSmartImport> Make() { return std::make_unique<CPnlSmartImport>(m_frame, m_settings); }

    // Creates the missing parent folders first, so a nested name such as "tree/sub/two.aiff" works
    // in one call. The content is a single character and not audio, so these files count as parsed
    // but give no samples. The full path comes back in the form the chooser would answer.
    wxString Touch(const std::string& name) const
    {
        const std::filesystem::path path = m_dir / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "x";
        return wxString::FromUTF8(path.string());
    }

    // Reads the result labels in the dialog's own order, so index 0 is the "Files parsed" line
    // that the tests look up alone.
    static std::vector<wxString> Lines(const CPnlSmartImport& dialog)
    {
        std::vector<wxString> lines;
        for (const Kivo::Widget::CStaticText* line : dialog.GetResultLines())
            lines.push_back(line->GetLabel());
        return lines;
    }

    VaskTest::CScratchDir m_dir;
};

}  // namespace

TEST_F(SmartImport, CancelledFirstChooser)
{
    auto dialog = Make();
    // The request below is held by reference into this vector, so the test has to stop here if
    // nothing was asked.
    ASSERT_EQ(1u, m_prompt.m_fileRequests.size()) << "the constructor asks for files";
    const Kivo::SFileRequest& request = m_prompt.m_fileRequests[0];
    EXPECT_EQ("Select Files to Import...", request.m_message);
    EXPECT_EQ("/home/user/Media", request.m_folder);
    EXPECT_EQ(Kivo::kFdOpen | Kivo::kFdFileMustExist | Kivo::kFdMultiple, request.m_style);
    EXPECT_EQ("filedlg", request.m_windowName);
    EXPECT_EQ("Add Files", dialog->GetTitle());
    EXPECT_EQ("Please browse for file(s)", dialog->GetFileLabel()->GetLabel());
    // A dash stands for a result not yet known, as opposed to the 0 that appears once files were
    // parsed.
    EXPECT_EQ((std::vector<wxString>{"Files parsed: -", "Samples identified: -", "Pitch estimates failed: -",
                                     "Collisions detected: -"}),
              Lines(*dialog));
    EXPECT_FALSE(dialog->GetOkButton()->IsEnabled());
    EXPECT_EQ("", dialog->GetFirstFile());
}

TEST_F(SmartImport, FilesAndFolders)
{
    const std::vector<wxString> three = {Touch("a.wav"), Touch("b.aif"), Touch("c.aiff")};
    // Must come before Make, because the constructor consumes this answer.
    m_prompt.AnswerFiles(three);
    auto dialog = Make();
    EXPECT_EQ("3 files selected", dialog->GetFileLabel()->GetLabel());
    EXPECT_EQ((std::vector<wxString>{"Files parsed: 3", "Samples identified: 0", "Pitch estimates failed: 0",
                                     "Collisions detected: 0"}),
              Lines(*dialog));
    EXPECT_TRUE(dialog->GetOkButton()->IsEnabled());
    EXPECT_FALSE(dialog->IsFolderMode());
    EXPECT_EQ(three[0], dialog->GetFirstFile());

    // A folder without audio: its path, "Files parsed: 0", OK enabled.
    const wxString empty = wxString::FromUTF8((m_dir / "empty").string());
    // Creates the folder as well as the text file in it, so the chooser's answer names a folder
    // that exists.
    Touch("empty/readme.txt");
    m_prompt.m_folders.push_back(empty);
    Click(dialog->GetFolderButton());
    ASSERT_EQ(1u, m_prompt.m_folderRequests.size());
    EXPECT_EQ("Adding folder...", m_prompt.m_folderRequests[0].m_message);
    EXPECT_EQ("/home/user/Media", m_prompt.m_folderRequests[0].m_folder);
    EXPECT_EQ("wxDirCtrl", m_prompt.m_folderRequests[0].m_windowName);
    EXPECT_TRUE(dialog->IsFolderMode());
    EXPECT_EQ(empty, dialog->GetFolder());
    EXPECT_EQ(empty, dialog->GetFileLabel()->GetLabel());
    // The folder replaces the three files chosen before it: the count falls from 3 to 0 instead of
    // staying at 3.
    EXPECT_EQ("Files parsed: 0", Lines(*dialog)[0]);
    EXPECT_TRUE(dialog->GetOkButton()->IsEnabled());

    // A nested folder with junk: only the audio files, from the whole tree.
    const wxString tree = wxString::FromUTF8((m_dir / "tree").string());
    // The three files lie at different depths, and the upper-case AIF must be recognised like the
    // lower-case endings.
    const std::vector<wxString> audio = {Touch("tree/one.wav"), Touch("tree/sub/two.aiff"), Touch("tree/sub/deep/three.AIF")};
    Touch("tree/notes.txt");
    Touch("tree/sub/Thumbs.db");
    Touch("tree/sub/.DS_Store");
    // This name ends in .aiff like a real take, so the ending alone does not decide: the file must
    // still be left out.
    Touch("tree/sub/._two.aiff");
    m_prompt.m_folders.push_back(tree);
    Click(dialog->GetFolderButton());
    wxArrayString files;
    dialog->GetFiles(files);
    // Both lists are sorted before they are compared, so the test does not depend on the order in
    // which the folders are walked.
    std::vector<wxString> sorted(files.begin(), files.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<wxString> expected = audio;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, sorted);
    EXPECT_EQ("Files parsed: 3", Lines(*dialog)[0]);

    EXPECT_EQ("/home/user/Media", m_settings.GetMediaFilesDir()) << "never changed";
}

// A vanished file at OK empties the whole list and keeps the dialog open.
TEST_F(SmartImport, VanishedFileEmptiesTheList)
{
    const wxString kept = Touch("kept.wav");
    const wxString gone = Touch("gone.wav");
    m_prompt.AnswerFiles({kept, gone});
    auto dialog = Make();
    // The file is removed only after Make, so it was there when it was chosen and is missing when
    // OK checks it.
    wxRemoveFile(gone);
    bool stillOpen = false;
    // ShowModal blocks until the dialog ends, so the click is queued beforehand and runs inside
    // the modal loop. The captured locals are still alive then, because the test waits in
    // ShowModal.
    wxTheApp->CallAfter([&] {
        ASSERT_TRUE(VaskTest::YieldUntil([&] { return dialog->IsShown(); }));
        Click(dialog->GetOkButton());
        // Recorded before EndModal below. The cancel result alone could not tell whether OK had
        // already closed the dialog.
        stillOpen = dialog->IsModal();
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(wxID_CANCEL, dialog->ShowModal());
    EXPECT_TRUE(stillOpen);
    wxArrayString files;
    dialog->GetFiles(files);
    // The file kept.wav still exists on disk but leaves the list too, so the dialog is back in its
    // opening state.
    EXPECT_TRUE(files.empty());
    EXPECT_EQ("Please browse for file(s)", dialog->GetFileLabel()->GetLabel());
    EXPECT_FALSE(dialog->GetOkButton()->IsEnabled());
}

// Ground in theme colour 0, the two sections framed in colour 2; a screenshot with results.
TEST_F(SmartImport, PaintedSections)
{
    m_prompt.AnswerFiles({Touch("a.wav"), Touch("b.wav"), Touch("c.wav")});
    auto dialog = Make();
    // Stops the test before the first section is read by index below.
    ASSERT_EQ(2u, dialog->GetSectionSizers().size());
    const wxBitmap shot = ShowAndRender(dialog.get());
    const wxColour ground = Widgets::CTheme::GetColour(0);
    const wxColour frame = Widgets::CTheme::GetColour(2);
    EXPECT_EQ(ground, VaskTest::PixelAt(shot, 2, 2));
    const wxSizer* source = dialog->GetSectionSizers()[0];
    // Inside the frame, left of the section's content.
    EXPECT_EQ(frame, VaskTest::PixelAt(shot, source->GetPosition().x - 5, source->GetPosition().y + 5));
    VaskTest::WriteScreenshot(shot, "smart-import-dialog");
    // ShowAndRender showed the dialog without a modal loop and left it visible, so it is hidden
    // before the pointer destroys it.
    dialog->Hide();
}
