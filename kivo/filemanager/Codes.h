#pragma once
// The file manager's numbers and their texts: result codes, command ids, completion kinds,
// connection and queue states. Every component that reports a file operation uses these.

#include <cstdint>

#include <wx/string.h>

namespace Kivo::FileManager {

enum ECommandId : int32_t {
    kCmdBegin = 0,
    kCmdEnd = 1,
    kCmdDownload = 2,
    kCmdUpload = 3,
    kCmdUploadCached = 4,
    kCmdDelete = 5,
    kCmdSwap = 6,
    kCmdMove = 7,
    kCmdRename = 8,
    kCmdClean = 9,
    kCmdFormat = 10,
    kCmdQueueRun = 12,  // progress of a whole queue run; no name
    kCmdGetDependency = 13,
    kCmdSetDependency = 14,
    kCmdSelect = 15,
    kCmdGetSelected = 16,
    kCmdSetCategory = 17,
    kCmdCopy = 18,
    kCmdConvert = 19,
};

enum ECompletionKind : int32_t {
    kKindSucceeded = 0,
    kKindCancelled = 1,
    kKindFailed = 2,
    kKindLocalFileError = 3,
    kKindOther = 4,
};

enum EQueueState : int32_t {
    kStateReady = 0,
    kStateBusy = 1,
    kStateBusyDownloads = 2,
    kStateConnected = 3,
    kStateDisconnected = 4,
    kStateStepFailed = 5,   // text: the error text
    kStateSyncFailed = 6,   // text: the failure text
};

// "Unknown error" for every code outside 0 to 19.
wxString GetResultText(int32_t code);
// "Unknown command" for ids without a name (11, 12 and any unknown id).
wxString GetCommandName(int32_t command);
// The kind of a request the file-transfer client finished with that status.
int32_t GetCompletionKind(int32_t clientStatus);
// The text of a kind, used when the reply carries none.
wxString GetCompletionKindText(int32_t kind);
// "<name> completed successfully.", "<name> cancelled." or "<name> failed: <text>".
wxString FormatCompletionText(int32_t command, int32_t kind, const wxString& replyText);
// The texts of states 0 to 4; states 5 and 6 carry their own text, so empty.
wxString GetStateText(int32_t state);
// A local file's stream error as a result code: 3 gives 8, 8 gives 9, any other 7.
int32_t MapStreamError(int32_t streamError);
// Whether the command reports progress with an instrument of that file-transfer version.
bool HasProgress(int32_t command, int32_t fileTransferVersion);

}  // namespace Kivo::FileManager
