#include "kivo/app/ProcessHeap.h"
#include "src/main/App.h"

wxIMPLEMENT_APP_NO_MAIN(CApp);

// What wxIMPLEMENT_APP writes, with the heap prepared before the toolkit starts its threads:
// opening a large project reads it whole.
int main(int argc, char** argv)
{
    Kivo::PrepareHeapForLargeData();
    wxDISABLE_DEBUG_SUPPORT();
    return wxEntry(argc, argv);
}
