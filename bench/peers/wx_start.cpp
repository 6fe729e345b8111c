// Starts and ends as our processes do before their own work: loads wxBase (and through it
// the C++ runtime), initialises it and exits. What a command costs beyond this is ours.
#include <cstdio>

#include <wx/init.h>

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    if (!init.IsOk()) {
        std::fprintf(stderr, "peer_wx_start: cannot initialise\n");
        return 2;
    }
    return 0;
}
