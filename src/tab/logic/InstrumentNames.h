#pragma once
// The instrument page's name parts: seeded from the project file's name, previewed as the
// instrument's two display rows, its one-row display and the generated file's name.
// GUI thread only.

#include <cstdint>

#include <wx/string.h>

#include "kivo/codec/NameFit.h"

namespace TabLogic {

struct SInstrumentNames {
    wxString main = wxS("Main Name");
    wxString sub = wxS("Sub Name");
    wxString aux = wxS("Aux Name");
    int32_t revision = 0;
};

// The names of a project file name (folder and extension dropped), split at "_"; the
// version's minor becomes the revision when its major is above 2.
SInstrumentNames NamesFromProjectName(const wxString& projectName);

// " v", " 2.", " 3." or " 4." for the sample formats 1 to 4; empty otherwise.
wxString FormatSuffix(int32_t format);

struct SNameRow {
    wxString text;
    int32_t status = 3;
    Kivo::Codec::SRgb colour{0, 0, 0};
};

struct SNamePreview {
    SNameRow row1;
    SNameRow row2;
    SNameRow oled;
    wxString fullName;
};

SNamePreview PreviewNames(const SInstrumentNames& names, int32_t category, int32_t subCategory, int32_t format);

}  // namespace TabLogic
