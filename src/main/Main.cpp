/*
 * Expands to the program's entry point, which creates and runs CApp.
 */
#include "src/main/App.h"

wxIMPLEMENT_APP(CApp);
