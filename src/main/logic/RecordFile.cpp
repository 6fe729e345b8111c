#include "src/main/logic/RecordFile.h"

namespace ViewLogic {

wxString RecordFileName(const wxString& folder, const wxDateTime& local,
                        const std::function<bool(const wxString&)>& exists)
{
    wxString base = folder;
    base << "//rec_" << local.Format("%Y-%m-%d_%H-%M-%S");
    wxString name = base + ".wav";
    for (int n = 1; exists && exists(name); ++n) {
        name = base;
        name << "_" << n << ".wav";
    }
    return name;
}

}  // namespace ViewLogic
