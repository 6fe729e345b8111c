#pragma once
// The one-page editor's status line without windows: which icons show for a status record
// and the free-space and connection texts with their short forms.

#include <cstdint>
#include <functional>

#include <wx/string.h>

namespace TabSimple {

struct SStatusIcons {
    bool ok = false;
    bool info = false;
    bool changes = false;
    bool warn = false;
    bool dummy = true;  // the placeholder when none of the four shows
    bool connected = false;
    bool notConnected = true;
    bool operator==(const SStatusIcons&) const = default;
};

// kind: the state machine's status kind (1 info, 2 done, 3 error, 5 cancelled).
SStatusIcons StatusIconsFor(int kind, bool attention, bool instrumentReady);

// "Free 999.0 KB", "Free 6144.0 MB"; without the prefix when shortForm.
wxString FreeSpaceText(uint64_t freeBytes, bool shortForm);

// The long text when it fits the width (measured by textWidth), else the short one.
wxString FitText(const wxString& longText, const wxString& shortText, int width,
                 const std::function<int(const wxString&)>& textWidth);

}  // namespace TabSimple
