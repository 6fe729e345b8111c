#pragma once
// "vask-tool fm run": the run context the script verbs work on, and the verb table. A
// verb is one script line's first word; its file registers it with a static CVerb and
// reaches the file manager, the simulated instrument and the output through CContext.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/manager/FileManager.h"
#include "kivo/protocol/filetransfer/records/FileLocation.h"
#include "tools/siminstrument/SimInstrument.h"
#include "tools/vask-tool/Command.h"

namespace VaskTool::FmRun {

using Kivo::Protocol::FileTransfer::SFileLocation;

// A script line that cannot be run; the run prints "line N: " and the message, then stops.
class CLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CContext {
public:
    virtual ~CContext() = default;
    virtual Kivo::FileManager::CFileManager& Manager() = 0;
    virtual SimInstrument::CSimInstrument& Instrument() = 0;
    // Runs the instrument's replies and the manual clock until the file manager is idle
    // again (or waits for nothing that can still come).
    virtual void Settle() = 0;
    // Prints a non-zero answer of a command with its result text and the error text, and
    // counts the line as failed. Returns the answer.
    virtual int32_t Report(const char* verb, int32_t answer) = 0;
    // The model's files of one partition, one line each.
    virtual void PrintFiles(int32_t partition) = 0;

    // The line failed or was refused: the run ends with exit status 1.
    void NoteLineFailed() { m_lineFailed = true; }
    // After each line: a failed one joins the lines EndOfRun names.
    void EndLine(int number);
    // 0 when every line succeeded; otherwise names the failed lines on the error stream
    // ("WHO: failed lines: 2, 5") and answers 1.
    int EndOfRun(const char* who) const;

private:
    bool m_lineFailed = false;
    std::string m_failedLines;
};

// Handlers throw CLineError for arguments they cannot take.
using TVerbHandler = std::function<void(CContext& run, const Args& args)>;

struct SVerb {
    std::string name;
    std::string usage;  // argument form and what it does
    TVerbHandler handler;
};

std::vector<SVerb>& Verbs();

struct CVerb {
    CVerb(std::string name, std::string usage, TVerbHandler handler)
    {
        Verbs().push_back({std::move(name), std::move(usage), std::move(handler)});
    }
};

// "P", "P:B" or "P:B:L"; parts not given are -1. At least `parts` parts must be given.
SFileLocation ParseLocation(const std::string& text, int parts = 3);
std::string LocationText(const SFileLocation& location);
int32_t ParseNumber(const std::string& text, const char* what);
using VaskTool::Utf8;
// UTF-8 on one line: each line break written as the two characters \n.
std::string OneLine(const wxString& text);
// Words of a script line; double quotes keep blanks inside one word.
std::vector<std::string> SplitWords(const std::string& line);
// The checks the protocol manager makes before it forwards a download (file types and
// versions the partition takes, each file read as a sample file); a refusal is printed as
// the verb's answer, and its reason is left in why when given. 0 when the files may go.
int32_t CheckTypes(CContext& run, const char* verb, const Kivo::FileManager::CLocalFileCollection& files,
                   const SFileLocation& at, wxString* why = nullptr);

}  // namespace VaskTool::FmRun
