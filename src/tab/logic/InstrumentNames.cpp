/*
 * Turns a project file name into editable name parts, and name parts into the texts the page
 * previews. Parsing, fitting to the display rows and formatting the full name are left to the
 * codec; the code here converts between wxString and std::wstring and gives each fitted row its
 * status colour.
 */
#include "src/tab/logic/InstrumentNames.h"

#include <wx/filename.h>


namespace TabLogic {

namespace {

wxString FromWide(const std::wstring& text) { return wxString(text.c_str()); }

SNameRow MakeRow(const Kivo::Codec::NameFitResult& result)
{
    SNameRow row;
    row.text = FromWide(result.text);
    row.status = result.status;
    row.colour = Kivo::Codec::NameFitStatusColour(result.status);
    return row;
}

}  // namespace

SInstrumentNames NamesFromProjectName(const wxString& projectName)
{
    // GetName drops the last extension only: "Grand_Hall.v2.abc" leaves "Grand_Hall.v2".
    const wxString base = wxFileName(projectName).GetName();
    const Kivo::Codec::ParsedSampleName parsed(base.ToStdWstring());
    SInstrumentNames names;
    // The placeholder texts of a new SInstrumentNames are overwritten even when a parsed part is
    // empty.
    names.main = FromWide(parsed.MainName());
    names.sub = FromWide(parsed.SubName());
    names.aux = FromWide(parsed.AuxName());
    // Version 3.4 gives revision 4, version 2.4 gives 0.
    names.revision = parsed.VersionMajor() > 2 ? parsed.VersionMinor() : 0;
    return names;
}

wxString FormatSuffix(int32_t format)
{
    switch (format) {
    case 1:
        return wxS(" v");
    case 2:
        return wxS(" 2.");
    case 3:
        return wxS(" 3.");
    case 4:
        return wxS(" 4.");
    default:
        return wxString();
    }
}

SNamePreview PreviewNames(const SInstrumentNames& names, int32_t category, int32_t subCategory, int32_t format)
{
    Kivo::Codec::SampleNameParts parts;
    parts.mainName = names.main.ToStdWstring();
    parts.subName = names.sub.ToStdWstring();
    parts.auxName = names.aux.ToStdWstring();
    parts.revision = names.revision;
    parts.category = category;
    parts.subCategory = subCategory;
    SNamePreview preview;
    Kivo::Codec::NameFitResult first, second, oled;
    // Layout 1 fills two rows; layout 2 fills one, hence the null second result.
    Kivo::Codec::FitName(1, parts, &first, &second);
    Kivo::Codec::FitName(2, parts, &oled, nullptr);
    preview.row1 = MakeRow(first);
    preview.row2 = MakeRow(second);
    preview.oled = MakeRow(oled);
    preview.fullName = FromWide(Kivo::Codec::FormatInstrumentName(format, parts.mainName, parts.subName,
                                                                   parts.auxName, parts.revision));
    return preview;
}

}  // namespace TabLogic
