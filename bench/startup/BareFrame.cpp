// The peer of the program's start-up: a bare wx program that maps one 1024 x 720 frame and
// runs until it is closed.
#include <wx/app.h>
#include <wx/frame.h>

class CBareApp : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Bare Frame", wxDefaultPosition, wxSize(1024, 720));
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(CBareApp);
