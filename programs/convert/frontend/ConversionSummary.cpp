/*
 * Turns the counts and the result code of a finished run into message boxes and the user's answer
 * into a small return code. Both outer functions go through the same dialog: one opens a report
 * that is already on disk, the other writes the report only once the user asks to see it.
 */
#include "programs/convert/frontend/ConversionSummary.h"

#include <wx/defs.h>

#include "kivo/app/DocumentOpener.h"
#include "kivo/app/UserPrompt.h"
#include "programs/convert/ResultCodes.h"
#include "programs/convert/frontend/HtmlReport.h"

namespace Programs::programConverter {

namespace {

const wxString kCaption = wxS("Program Converter");

void AppendCount(wxString& text, size_t count, const wxString& noun, const char* what)
{
    text += wxString::Format(wxS("%zu "), count);
    text += noun;
    // Every count but 1 takes the plural, so 2 with the noun "Program" reads "2 Programs".
    if (count != 1)
        text += wxS("s");
    text += wxString::FromUTF8(what);
}

}  // namespace

int ShowSummaryDialog(const wxString& noun, size_t total, size_t withIssues)
{
    if (total == 0)
        return -1;
    wxString text = wxS("Done!\n\n");
    // With 5 in total and 2 with issues this line says 3; it is left out when all have issues.
    if (total != withIssues)
        AppendCount(text, total - withIssues, noun, " converted with no issues.\n");
    if (withIssues == 0) {
        Kivo::GetUserPrompt().MessageBox(text, kCaption, wxOK);
        return wxID_OK;
    }
    AppendCount(text, withIssues, noun, " converted with minor issues.\n\nView log for details");
    Kivo::SLabelledBox box;
    box.m_text = text;
    box.m_title = kCaption;
    box.m_style = wxYES_NO | wxCANCEL;
    box.m_yesLabel = wxS("View Log");
    box.m_noLabel = wxS("Ok");
    switch (Kivo::GetUserPrompt().LabelledBox(box)) {
    case wxYES:
        return wxID_YES;
    case wxNO:
        return wxID_NO;
    default:
        return wxID_CANCEL;
    }
}

int ShowConversionSummary(const wxString& noun, const wxString& reportPath, size_t total, size_t withIssues)
{
    if (ShowSummaryDialog(noun, total, withIssues) != wxID_YES)
        return 1;
    Kivo::OpenDocument(reportPath);
    return 0;
}

int ShowConversionResult(const wxString& noun, std::vector<SProgramReport>& reports, int code)
{
    // These codes return before anything is counted, so a failed run shows the error box and no
    // summary.
    if (code == kUnknownError || code == kProgramCorrupted) {
        const wxString text =
            code == kUnknownError ? wxS("There was an issue loading a program.") : wxS("Program file is corrupted.");
        Kivo::GetUserPrompt().MessageBox(text, wxS("File Error"), wxOK | wxICON_ERROR);
        return 1;
    }
    const size_t withIssues = size_t(CountProgramsWithIssues(reports));
    switch (ShowSummaryDialog(noun, reports.size(), withIssues)) {
    case wxID_YES: {
        NormalizeReports(reports);
        // The conversion stands; the user is told why there is no log to view.
        wxString error;
        if (!WriteReportFile(reports, &error))
            Kivo::GetUserPrompt().MessageBox("The conversion report could not be written.\n\n" + error, kCaption,
                                             wxOK | wxICON_ERROR);
        return 0;
    }
    case wxID_CANCEL:
        return 1;
    // The plain answers and the -1 of an empty run all let the conversion stand.
    default:
        return 0;
    }
}

}  // namespace Programs::programConverter
