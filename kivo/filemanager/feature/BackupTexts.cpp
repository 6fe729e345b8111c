/*
 * Builds the English wording of the backup feature: a lookup from result code to short phrase, and
 * three functions that set names into fixed sentences. They keep no state and only return the
 * text.
 */
#include "kivo/filemanager/feature/BackupTexts.h"

namespace Kivo::FileManager::Feature {

wxString GetBackupResultText(int32_t code)
{
    // The switch is on a plain int32_t, so numbers outside the enum, such as 99 or -1, reach the
    // default as well.
    switch (code) {
    case kBackupSuccess: return "Success";
    case kBackupUpToDate: return "Up to date";
    case kBackupDeleteBeforeDownload: return "Delete before download";
    case kBackupBusy: return "Busy";
    case kBackupNotConnected: return "Not connected";
    case kBackupCancelled: return "Cancelled";
    case kBackupUnknownError: return "Unknown error";
    case kBackupArchiveError: return "Archive error";
    case kBackupLocalFileError: return "Local file error";
    case kBackupLocalChecksumError: return "Local file checksum error";
    case kBackupLocalVersionError: return "Local file version error";
    case kBackupNoMorePartitions: return "No more partitions";
    case kBackupArchiveTooBig: return "Archive too big";
    default: return "Unknown reason";
    }
}

wxString MakeDuplicateText(const wxString& partition, const wxString& name)
{
    wxString text = "This Backup Archive appears corrupt and cannot be used for Restore.\n\n"
                    "Reason: Archive contains duplicates of the ";
    text << partition << " file:\n\n" << name << "\n";
    return text;
}

wxString MakeTooBigText(const wxString& partition, const wxString& model)
{
    wxString text = "The contents of the backup archive exceeds the size of the connected instruments ";
    text << partition << " partition.";
    // The extra hint depends on an exact, case-sensitive match of the display name; for other
    // models the text ends after the partition sentence.
    if (model == "Vask Tovin")
        text << "\nAre you trying to restore a Vask Tovin Classic using a Vask Tovin EX backup archive?"
                "\n\nPlease find the correct archive, and try again.";
    return text;
}

wxString MakeUnknownExtensionText(const wxString& archiveName, const wxString& extension)
{
    wxString text = "The extension of the backup archive ";
    // The dot before the extension is added here, so the extension is passed bare: "abc", not
    // ".abc".
    text << archiveName << " is unknown.\nPlease select an archive with the extension \"." << extension << "\".";
    return text;
}

}  // namespace Kivo::FileManager::Feature
