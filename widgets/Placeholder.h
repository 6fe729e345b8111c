#pragma once
// How every window builds itself from its layout: load the layout's root object into the
// window, then find each control by its layout name, holding a hidden placeholder of the
// expected class where the layout lacks one. GUI thread only.
#include <wx/string.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

#include "widgets/PlaceholderReport.h"

namespace Widgets {

// The text logged when a window's root cannot be loaded.
extern const char* const kMissingLayoutMessage;

// A hidden child of parent of the class registered under className, or nullptr when no
// window class has that name. Placeholders of the widget and panel families get a hidden
// native window, so every call on them is safe and shows nothing; they go with parent. So
// do the toolkit's item controls (choice, combo and list boxes), which need one to be
// destroyed, and the toolkit's controls pages read and write (buttons, labels, bitmaps,
// panels, text fields, check and radio boxes, sliders, spin buttons, scroll bars); other
// toolkit classes are windowless.
wxWindow* CreateDummyControl(wxWindow* parent, const wxString& className);

// Loads the root object rootId into window (a dialog, frame or panel) as a child of parent;
// logs kMissingLayoutMessage through the toolkit's log when that fails.
bool LoadLayoutRoot(wxWindow* window, wxWindow* parent, const wxString& rootId);

// Tells the installed IPlaceholderReport, if any, of a placeholder for layoutName.
void ReportPlaceholder(const wxString& layoutName, const wxString& className);

// The descendant of window whose id is that of layoutName, or a placeholder of className.
wxWindow* FindOrCreateControl(wxWindow* window, const wxString& layoutName, const wxString& className);

// The same, typed: the one way windows and pages find their controls. A found window of
// another type, or a top-level one (a dialog of the window's), is passed over for a
// placeholder. Every placeholder made here is reported.
template <class T>
T* FindControl(wxWindow* window, const wxString& layoutName, const wxString& className)
{
    wxWindow* found = window->FindWindow(wxXmlResource::GetXRCID(layoutName));
    if (T* typed = dynamic_cast<T*>(found); typed && !found->IsTopLevel())
        return typed;
    ReportPlaceholder(layoutName, className);
    return dynamic_cast<T*>(CreateDummyControl(window, className));
}

}  // namespace Widgets
