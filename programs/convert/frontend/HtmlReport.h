#pragma once
// The HTML conversion report: one row per converted program and one column per report
// section, with a switch that hides the programs converted without issues.

#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/format/FormatStream.h"
#include "programs/convert/ProgramReport.h"

class wxOutputStream;

namespace Programs::programConverter::htmlReport {

class CReportStream : public Kivo::FileManager::Format::CFormatStreamHTML {
public:
    using CFormatStreamHTML::CFormatStreamHTML;

    void AddStyle() override;
    void AddScript() override;
    void AddHeader() override;
};

inline constexpr const char* kReportTitle = "Program Conversion Report";
inline constexpr const char* kReportFileName = "Conversion-Report.html";

}  // namespace Programs::programConverter::htmlReport

namespace Programs::programConverter {

// The page for normalised reports, onto a stream; false when a write fell short.
bool WriteReport(const std::vector<SProgramReport>& reports, wxOutputStream& output);
// Replaces the file at path; false, with no file left there, when it could not be written.
bool WriteReport(const std::vector<SProgramReport>& reports, const wxString& path, wxString* error = nullptr);
// Writes "Conversion-Report.html" into a new temporary folder kept until the program exits
// and hands it to the document opener; false (nothing opened), with the file and the
// system's reason in error, when it could not be written.
bool WriteReportFile(const std::vector<SProgramReport>& reports, wxString* error = nullptr);

}  // namespace Programs::programConverter
