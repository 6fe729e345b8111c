// The numbers of the file manager and their texts, as one table each.
#include <gtest/gtest.h>

#include "kivo/filemanager/Codes.h"

using namespace Kivo::FileManager;

namespace {

// The position in the table is the code, so inserting a text in the middle renumbers those behind
// it.
TEST(FileManagerCodes, ResultTexts)
{
    const char* texts[] = {"Success",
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
                           "Instrument is not connected"};
    // The bound equals the number of texts and has to grow with the table.
    for (int32_t code = 0; code < 20; ++code)
        EXPECT_EQ(wxString(texts[code]), GetResultText(code)) << code;
    // The first codes past the table, a negative one and both ends of the range must give the
    // fallback text instead of indexing outside a table.
    for (int32_t code : {20, 21, -1, INT32_MIN, INT32_MAX})
        EXPECT_EQ(wxString("Unknown error"), GetResultText(code)) << code;
}

TEST(FileManagerCodes, CommandNames)
{
    // Ids 11 and 12 are gaps inside the range and read like ids outside it; they hold their places
    // so that 13 and later line up.
    const char* names[] = {"Begin",  "End",    "Download", "Upload", "Upload (cached)", "Delete", "Swap",
                           "Move",   "Rename", "Clean",    "Format", "Unknown command", "Unknown command",
                           "Get dependency", "Set dependency", "Select", "Get Selected", "Set category", "Copy",
                           "Convert"};
    for (int32_t id = 0; id < 20; ++id)
        EXPECT_EQ(wxString(names[id]), GetCommandName(id)) << id;
    EXPECT_EQ(wxString("Unknown command"), GetCommandName(20));
    EXPECT_EQ(wxString("Unknown command"), GetCommandName(-1));
}

TEST(FileManagerCodes, CompletionKindsAndTexts)
{
    // Statuses and kinds are numbered differently: 1 and 2 change places, 5 counts as 0 like
    // success, and the other statuses tried fall to 4.
    const struct {
        int32_t status, kind;
    } kinds[] = {{0, 0}, {5, 0}, {1, 2}, {2, 1}, {3, 4}, {4, 4}, {6, 4}, {-1, 4}};
    for (const auto& k : kinds)
        EXPECT_EQ(k.kind, GetCompletionKind(k.status)) << k.status;

    // The text is the command's name followed by the outcome. The reply is used for a failure,
    // where an empty one becomes "Unknown error"; on success it is ignored. A kind without a
    // meaning, such as 9, reads like kKindOther.
    const struct {
        int32_t command, kind;
        const char* reply;
        const char* text;
    } texts[] = {
        {kCmdDelete, kKindSucceeded, "", "Delete completed successfully."},
        {kCmdDelete, kKindSucceeded, "ignored", "Delete completed successfully."},
        {kCmdUpload, kKindCancelled, "", "Upload cancelled."},
        {kCmdFormat, kKindFailed, "", "Format failed: Unknown error"},
        {kCmdFormat, kKindFailed, "Busy", "Format failed: Busy"},
        {kCmdDownload, kKindLocalFileError, "", "Download failed: Local file error"},
        {kCmdSwap, kKindOther, "", "Swap failed: Unknown result"},
        {kCmdSwap, 9, "", "Swap failed: Unknown result"},
        {11, kKindFailed, "", "Unknown command failed: Unknown error"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(wxString(t.text), FormatCompletionText(t.command, t.kind, t.reply)) << t.text;
}

TEST(FileManagerCodes, StatesStreamErrorsAndProgress)
{
    // States 1 and 2 share a text, and 5 and 6 give an empty one.
    const char* states[] = {"Ready", "Busy", "Busy", "Instrument connected.", "Instrument disconnected.", "", ""};
    for (int32_t state = 0; state < 7; ++state)
        EXPECT_EQ(wxString(states[state]), GetStateText(state)) << state;

    // Streams 3 and 8 keep a code of their own; the others tried, negative ones included, fall
    // back to 7. In the result table above, 7 is the local file access text, 8 the checksum text
    // and 9 the version text.
    const struct {
        int32_t stream, code;
    } errors[] = {{3, 8}, {8, 9}, {0, 7}, {1, 7}, {7, 7}, {10, 7}, {-1, 7}};
    for (const auto& e : errors)
        EXPECT_EQ(e.code, MapStreamError(e.stream)) << e.stream;

    // These commands have progress at both 4 and 5 as the second argument, while 9 and 10 below
    // have it at 5 but not at 4.
    for (int32_t id : {2, 3, 4, 5, 19}) {
        EXPECT_TRUE(HasProgress(id, 4)) << id;
        EXPECT_TRUE(HasProgress(id, 5)) << id;
    }
    for (int32_t id : {9, 10}) {
        EXPECT_FALSE(HasProgress(id, 4)) << id;
        EXPECT_TRUE(HasProgress(id, 5)) << id;
        EXPECT_TRUE(HasProgress(id, 9)) << id;
    }
    // Asked with 9, where even commands 9 and 10 have progress, so a false answer here is due to
    // the command alone.
    for (int32_t id : {0, 1, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18, 20, -1})
        EXPECT_FALSE(HasProgress(id, 9)) << id;
}

}  // namespace
