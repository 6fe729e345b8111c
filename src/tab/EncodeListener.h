#pragma once
// The listener of a generation lives with the generation engine.
#include "src/tab/logic/EncodeListener.h"
