// vask-tool import detect-keys: the manual import's single-file analysis from outside.
#include <cstdio>

#include <wx/filename.h>

#include "import/Importer.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "project/Project.h"
#include "src/framework/NoteNames.h"
#include "src/panel/logic/ImportKeys.h"
#include "tools/vask-tool/Command.h"

namespace {

// The importer's messages go to stderr.
class CColonStderrPrompt : public Kivo::CNullUserPrompt {
public:
    // Prints the box and leaves the answer to the base class, so the caller gets the same reply as
    // from the null prompt.
    int MessageBox(const wxString& text, const wxString& title, long style) override
    {
        std::fprintf(stderr, "%s: %s\n", static_cast<const char*>(title.utf8_str()),
                     static_cast<const char*>(text.utf8_str()));
        return Kivo::CNullUserPrompt::MessageBox(text, title, style);
    }
};

int DetectKeys(const VaskTool::Args& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vask-tool import detect-keys IN.wav\n");
        return 2;
    }
    const wxString path = wxString::FromUTF8(args[0]);
    CColonStderrPrompt prompt;
    // Installs the prompt as the service for the lifetime of this object. The prompt is declared
    // first and so outlives it, and the analysis has to run within this scope for its messages to
    // reach stderr.
    Kivo::TScopedService<Kivo::IUserPrompt> installPrompt(prompt);
    // Starts out empty and is dropped on return; the command does not save it.
    Project::CProject project;
    const ImportKeys::SSingleFile analysis = ImportKeys::AnalyseSingleFile(path, project);
    std::printf("result %d %s\n", analysis.m_result,
                static_cast<const char*>(GetImportResultText(analysis.m_result).utf8_str()));
    // A piece without a root key still gets its line, with a dash, so the number of lines equals
    // the number of pieces.
    for (const SImportSegment& piece : analysis.m_pieces) {
        if (piece.m_hasRootKey)
            std::printf("piece %d %s\n", piece.m_rootKey,
                        static_cast<const char*>(NoteNameFromNumber(piece.m_rootKey).utf8_str()));
        else
            std::printf("piece -\n");
    }
    std::printf("multi-sample %s\n", analysis.m_multiSample ? "yes" : "no");
    if (analysis.m_detected)
        std::printf("start %d\ninterval %d\n", analysis.m_start, analysis.m_interval);
    else
        std::printf("no key run\n");
    // The report above is printed in full for a failed analysis too; its result line and this
    // return code tell the two cases apart.
    return analysis.m_result == kImportSuccess ? 0 : 1;
}

VaskTool::CRegister importDetectKeys("import detect-keys", "IN.wav", DetectKeys);

}  // namespace
