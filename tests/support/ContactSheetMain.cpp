// Writes <folder>/contact-sheet.png from the folder's screenshots; run after the GUI tests.
// Usage: vask_contact_sheet <folder>. No screenshots: nothing is written, and that is no error.
#include <cstdio>
#include <wx/app.h>
#include <wx/image.h>

#include "tests/support/ContactSheet.h"

class CContactSheetApp : public wxApp {
public:
    bool OnInit() override
    {
        wxImage::AddHandler(new wxPNGHandler);
        return true;
    }
    int OnRun() override
    {
        if (argc != 2) {
            std::fprintf(stderr, "usage: vask_contact_sheet <folder>\n");
            return 2;
        }
        const std::filesystem::path folder(argv[1].utf8_string());
        const auto files = VaskTest::ListScreenshots(folder);
        if (files.empty()) {
            std::printf("no screenshots in %s\n", folder.c_str());
            return 0;
        }
        const wxImage sheet = VaskTest::ComposeContactSheet(files);
        const std::filesystem::path target = folder / VaskTest::kContactSheetName;
        if (!sheet.IsOk() || !sheet.SaveFile(wxString::FromUTF8(target.string()), wxBITMAP_TYPE_PNG)) {
            std::fprintf(stderr, "cannot write %s\n", target.c_str());
            return 1;
        }
        std::printf("%s: %zu screenshots\n", target.c_str(), files.size());
        return 0;
    }
};

wxIMPLEMENT_APP(CContactSheetApp);
