/*
 * Turns the numbers of file operations into texts or other numbers through fixed tables and small
 * switches, and holds no state. A completion passes through in steps: GetCompletionKind reduces
 * the client's status to a kind, then FormatCompletionText joins that kind with the command's name
 * and the reply's text. The table lookups check the number against the table size first, so an
 * unknown one gets a fallback and never reads past the end.
 */
#include "kivo/filemanager/Codes.h"

#include <array>

namespace Kivo::FileManager {

namespace {

// The position is the result code, so the order must follow ICommand::EResult: code 8,
// kBadChecksum, is the ninth text. Code 20 has no entry and gets the fallback of GetResultText.
constexpr std::array<const char*, 20> kResultTexts = {
    "Success",
    "Instrument is not ready",
    "Instrument is up to date",
    "Cancelled by user",
    "Generic error",
    "Input argument error",
    "File already exists",
    "Unable to access local file",
    "File has invalid checksum",
    "File has unsupported version",
    "Unable to access local folder",
    "File is not of the required type",
    "File operations over several partitions not permitted",
    "File system is too small for files",
    "Bank is too small for files",
    "File system is full",
    "Partition is not registered",
    "Partition list is full",
    "Operation is not allowed",
    "Instrument is not connected",
};

// Index = command id; null where the id has no name.
constexpr std::array<const char*, 20> kCommandNames = {
    "Begin",  "End",    "Download",       "Upload",         "Upload (cached)", "Delete", "Swap",
    "Move",   "Rename", "Clean",          "Format",         nullptr,           nullptr,  "Get dependency",
    "Set dependency", "Select", "Get Selected", "Set category", "Copy", "Convert",
};

// kKindOther (4) has no entry here, so GetCompletionKindText answers it with "Unknown result".
constexpr std::array<const char*, 4> kKindTexts = {"Success", "Cancelled by user", "Unknown error",
                                                   "Local file error"};

constexpr std::array<const char*, 5> kStateTexts = {"Ready", "Busy", "Busy", "Instrument connected.",
                                                    "Instrument disconnected."};

}  // namespace

wxString GetResultText(int32_t code)
{
    if (code < 0 || code >= int32_t(kResultTexts.size()))
        return "Unknown error";
    return kResultTexts[size_t(code)];
}

wxString GetCommandName(int32_t command)
{
    if (command < 0 || command >= int32_t(kCommandNames.size()) || !kCommandNames[size_t(command)])
        return "Unknown command";
    return kCommandNames[size_t(command)];
}

int32_t GetCompletionKind(int32_t clientStatus)
{
    // Status and kind are numbered differently: status 1 becomes kind 2 and status 2 becomes kind
    // 1, so a status cannot stand in for a kind.
    switch (clientStatus) {
    case 0:
    case 5: return kKindSucceeded;
    case 1: return kKindFailed;
    case 2: return kKindCancelled;
    default: return kKindOther;
    }
}

wxString GetCompletionKindText(int32_t kind)
{
    if (kind < 0 || kind >= int32_t(kKindTexts.size()))
        return "Unknown result";
    return kKindTexts[size_t(kind)];
}

wxString FormatCompletionText(int32_t command, int32_t kind, const wxString& replyText)
{
    const wxString name = GetCommandName(command);
    if (kind == kKindSucceeded)
        return name + " completed successfully.";
    if (kind == kKindCancelled)
        return name + " cancelled.";
    // Command 5 with kind 3 and an empty reply gives "Delete failed: Local file error".
    return name + " failed: " + (replyText.empty() ? GetCompletionKindText(kind) : replyText);
}

wxString GetStateText(int32_t state)
{
    if (state < 0 || state >= int32_t(kStateTexts.size()))
        return wxString();
    return kStateTexts[size_t(state)];
}

int32_t MapStreamError(int32_t streamError)
{
    if (streamError == 3)
        return 8;
    if (streamError == 8)
        return 9;
    return 7;
}

bool HasProgress(int32_t command, int32_t fileTransferVersion)
{
    switch (command) {
    case kCmdDownload:
    case kCmdUpload:
    case kCmdUploadCached:
    case kCmdDelete:
    case kCmdConvert: return true;
    // For these two the version decides: 4 gives false, 5 gives true.
    case kCmdClean:
    case kCmdFormat: return fileTransferVersion >= 5;
    default: return false;
    }
}

}  // namespace Kivo::FileManager
