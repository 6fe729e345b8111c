// The tests run inside the program's own application object.
#include "src/main/App.h"
#include "tests/support/GuiTestMain.h"

VASK_GUI_TEST_MAIN_FOR_APP(CApp)
