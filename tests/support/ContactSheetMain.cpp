// Writes <folder>/contact-sheet.png (and contact-sheet-2.png, ... when one would be too tall)
// from the folder's screenshots; run after the GUI tests.
// Usage: vask_contact_sheet <folder>. No screenshots: nothing is written, and that is no error.
#include <cstdio>
#include <cstdlib>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>

#include "tests/support/ContactSheet.h"

class CContactSheetApp : public wxApp {
public:
    bool OnInit() override
    {
        wxImage::AddHandler(new wxPNGHandler);
        // A picture that cannot be read (another run still writing it) is reported on stderr; the
        // toolkit's own log would hold its messages for a dialog at exit that nobody closes.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        // Nobody answers a dialog here: a failed check ends the run instead.
        wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                              const wxString& msg) {
            std::fprintf(stderr, "vask_contact_sheet: %s:%d %s: %s %s\n", file.utf8_str().data(), line,
                         func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
            std::_Exit(3);
        });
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
        // Sheets of an earlier, longer run go first.
        for (size_t i = 1; std::filesystem::remove(folder / VaskTest::ContactSheetName(i)); ++i) {
        }
        const std::vector<wxImage> sheets = VaskTest::ComposeContactSheets(files);
        for (size_t i = 0; i < sheets.size(); ++i) {
            const std::filesystem::path target = folder / VaskTest::ContactSheetName(i);
            // Light compression: the sheets are for looking at, and the strongest level takes seconds each.
            wxImage sheet = sheets[i];
            sheet.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, 1);
            if (!sheet.IsOk() || !sheet.SaveFile(wxString::FromUTF8(target.string()), wxBITMAP_TYPE_PNG)) {
                std::fprintf(stderr, "cannot write %s\n", target.c_str());
                return 1;
            }
        }
        std::printf("%s: %zu screenshots on %zu sheets\n", folder.c_str(), files.size(), sheets.size());
        return 0;
    }
};

wxIMPLEMENT_APP(CContactSheetApp);
