#pragma once
// The summary shown after a run of conversions, through the installed prompt: how many
// programs converted with and without issues, with "View Log" opening the HTML report.

#include <cstddef>
#include <vector>

#include <wx/string.h>

#include "programs/convert/ProgramReport.h"

namespace Programs::programConverter {

// wxID_YES ("View Log"), wxID_NO ("Ok") or wxID_CANCEL (also closing) when some had
// issues, else wxID_OK; -1 with nothing shown when total is 0.
int ShowSummaryDialog(const wxString& noun, size_t total, size_t withIssues);
// 0 when the user chose "View Log" and the report at reportPath was handed to the opener,
// else 1.
int ShowConversionSummary(const wxString& noun, const wxString& reportPath, size_t total, size_t withIssues);
// 1 when the run counts as cancelled: codes 5 and 4 (after their error box) and Cancel in
// the summary; else 0. "View Log" writes and opens the report.
int ShowConversionResult(const wxString& noun, std::vector<SProgramReport>& reports, int code);

}  // namespace Programs::programConverter
