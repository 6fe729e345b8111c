// The backup feature's result texts and the boxes of a refused archive.
#include <gtest/gtest.h>

#include "kivo/filemanager/feature/BackupTexts.h"
#include "kivo/filemanager/feature/FeatureDialogs.h"

using namespace Kivo::FileManager::Feature;

TEST(BackupTexts, ResultCodes)
{
    // Codes 0 to 12 have their own texts. Any other code listed here, above or below that range,
    // gives "Unknown reason", which is distinct from "Unknown error" for code 6.
    const struct {
        int32_t code;
        const char* text;
    } codes[] = {
        {0, "Success"},       {1, "Up to date"},         {2, "Delete before download"},
        {3, "Busy"},          {4, "Not connected"},      {5, "Cancelled"},
        {6, "Unknown error"}, {7, "Archive error"},      {8, "Local file error"},
        {9, "Local file checksum error"},                {10, "Local file version error"},
        {11, "No more partitions"},                      {12, "Archive too big"},
        {13, "Unknown reason"}, {14, "Unknown reason"},  {-1, "Unknown reason"},
    };
    for (const auto& c : codes)
        EXPECT_EQ(c.text, GetBackupResultText(c.code)) << c.code;
}

TEST(BackupTexts, RefusedArchives)
{
    EXPECT_EQ("This Backup Archive appears corrupt and cannot be used for Restore.\n\nReason: Archive contains "
              "duplicates of the Samp Lib file:\n\nKick\n",
              MakeDuplicateText("Samp Lib", "Kick"));
    // The basic text, used alone for most instruments. For "Vask Tovin" the question about the
    // Classic and EX archives is appended to it.
    const wxString plain = "The contents of the backup archive exceeds the size of the connected instruments Samp "
                           "Lib partition.";
    EXPECT_EQ(plain, MakeTooBigText("Samp Lib", "Vask Zerk X6"));
    EXPECT_EQ(plain, MakeTooBigText("Samp Lib", "Vask Tovin 2"));  // the exact name only
    EXPECT_EQ(plain + "\nAre you trying to restore a Vask Tovin Classic using a Vask Tovin EX backup archive?\n\n"
                      "Please find the correct archive, and try again.",
              MakeTooBigText("Samp Lib", "Vask Tovin"));
    EXPECT_EQ("The extension of the backup archive old.zip is unknown.\nPlease select an archive with the "
              "extension \".vbackup\".",
              MakeUnknownExtensionText("old.zip", "vbackup"));
}

namespace {
// Records its arguments and answers wxID_OK. That differs from the wxID_CANCEL given when no
// dialogs are installed, so the result shows which path was taken.
class CFixedDialogs : public IFeatureDialogs {
public:
    int ShowBackupContents(const wxString& archive, const wxString& folder) override
    {
        seen = archive + "|" + folder;
        return wxID_OK;
    }
    wxString seen;
};
}  // namespace

TEST(BackupTexts, ContentsDialogThroughTheInstalledDialogs)
{
    // Has to run before the guard below, while no dialogs are installed; the call then acts as if
    // the user had cancelled.
    EXPECT_EQ(wxID_CANCEL, ShowBackupContents("a.vbackup", "/tmp/x"));  // nothing installed
    // Declared before the guard so that it outlives its installation.
    CFixedDialogs dialogs;
    Kivo::TScopedService<IFeatureDialogs> guard(dialogs);
    EXPECT_EQ(wxID_OK, ShowBackupContents("a.vbackup", "/tmp/x"));
    // Both arguments must arrive unchanged and in order, joined by a bar in the fake.
    EXPECT_EQ("a.vbackup|/tmp/x", dialogs.seen);
}
