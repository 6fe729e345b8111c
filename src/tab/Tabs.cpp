#include "src/tab/Tabs.h"

#include "src/tab/SimpleCommands.h"

