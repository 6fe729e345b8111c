#pragma once
// The backup feature's states, result codes and the texts it shows.

#include <cstdint>

#include <wx/string.h>

namespace Kivo::FileManager::Feature {

enum EBackupState : int32_t {
    kIdle = 0,
    kSyncBackup = 1,
    kBackingUp = 2,
    kSyncRestore = 3,
    kRestoring = 4,
    kPlanningRestore = 5,
};

enum EBackupResult : int32_t {
    kBackupSuccess = 0,
    kBackupUpToDate = 1,
    kBackupDeleteBeforeDownload = 2,
    kBackupBusy = 3,
    kBackupNotConnected = 4,
    kBackupCancelled = 5,
    kBackupUnknownError = 6,
    kBackupArchiveError = 7,
    kBackupLocalFileError = 8,
    kBackupLocalChecksumError = 9,
    kBackupLocalVersionError = 10,
    kBackupNoMorePartitions = 11,
    kBackupArchiveTooBig = 12,
    kBackupMetaError = 13,  // meta data unreadable or unwritable
};

// "Unknown reason" for codes without a text of their own (13 among them).
wxString GetBackupResultText(int32_t code);

// The box of an archive with two files of one name in a name-addressed partition.
wxString MakeDuplicateText(const wxString& partition, const wxString& name);
// The box of an archive larger than the instrument's partition; model is the connected
// model's display name.
wxString MakeTooBigText(const wxString& partition, const wxString& model);
// The box of an archive whose extension is not the model's backup extension.
wxString MakeUnknownExtensionText(const wxString& archiveName, const wxString& extension);

}  // namespace Kivo::FileManager::Feature
