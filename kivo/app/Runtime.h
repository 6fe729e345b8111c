#pragma once
// The runtime layer: the seams every library takes its process-wide services from.
//
//   Services.h         the registry: one slot per service, one install call each (the
//                      program installs at start-up in src/main), TScopedService for tests
//   Clock.h            monotonic and wall-clock time, one-shot and periodic timers;
//                      CWxClock runs them on wxTimer on the GUI thread
//   ManualClock.h      the clock tests advance by hand; due timers fire in deadline order
//   UserPrompt.h       message boxes, file choosers (one or several files), folder chooser
//   Progress.h         progress of long operations; SetProgress answers true once cancelled
//   ProjectSettings.h  the stored folders the project manager reads and writes
//   DisplayScale.h     a fixed display scale for tests (the program installs none)
//   GuiHost.h          what the widgets need of the application: GUI scale, focus,
//                      recording settings, main view, undo hooks
//
// Their toolkit implementations live in kivo/app/ui (CWxUserPrompt). Services that belong
// to higher libraries keep their interface there and their slot here: the audio caches
// (project/AudioCaches.h, audio/*Cache.h), the audio file probe (project/AudioFileProbe.h),
// the sample-file peek and local-file services (kivo/product/Services.h), the limits
// (src/framework/Limits.h) and the application identity (src/framework/AppIdentity.h).
// Including this header brings in the layer's own seams.

#include "kivo/app/Clock.h"
#include "kivo/app/DisplayScale.h"
#include "kivo/app/GuiHost.h"
#include "kivo/app/Progress.h"
#include "kivo/app/ProjectSettings.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
