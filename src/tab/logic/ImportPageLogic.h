#pragma once
// The import page's rules without a window: the graph selection and its typed times, the
// split of a sample at the cursor, and the contents of the graph's context menus.

#include <cstdint>
#include <optional>
#include <vector>

#include <wx/string.h>

namespace ImportPage {

// The selection of frames; -1/-1 when there is none.
struct SSelection {
    int32_t m_start = -1;
    int32_t m_end = -1;

    // Set, inside a file of `frames` frames, and at least one frame long.
    bool IsValid(int64_t frames, bool haveFile) const
    {
        return haveFile && m_start >= 0 && m_end <= frames && m_end - m_start >= 1;
    }
    // A selection drawn in the graph: equal ends clear it, others are ordered.
    void SetFromGraph(int32_t first, int32_t second);
    // The typed or stepped start: above the end it becomes end - 2; kept inside the file;
    // taken when it is not above the end. Nothing without a selection. True when changed.
    bool SetStart(int64_t frame, int64_t frames);
    // The same for the end: below the start it becomes start + 2.
    bool SetEnd(int64_t frame, int64_t frames);
};

// A typed time ("1.5", "1.5s", "1.5 s") in seconds as a frame of a file of `frames` frames at
// `rate`: blanks and the letter s are dropped, the rest read in the C locale; text that is no
// finite number gives nothing; the frame is clamped to 0..frames.
std::optional<int32_t> ParseSelectionTime(const wxString& text, double rate, int64_t frames);

// "%.2fs" of a frame at rate.
wxString FormatSelectionTime(int32_t frame, double rate);

// The split of a sample at the cursor.
struct SSplitPlan {
    int32_t m_firstEnd = 0;     // the new m_end of the sample cut
    int32_t m_secondBegin = 0;  // the first frame of the new sample
    int32_t m_secondEnd = 0;    // its last frame (the old m_end)
};

// The plan for a sample from begin to end and the cursor at rate; nothing when the cursor is
// not strictly inside the sample.
std::optional<SSplitPlan> PlanSplit(double begin, double end, int32_t cursor, double rate);

// The graph's context menu commands.
enum EGraphMenuId : int {
    kMenuAssignSample = 30510,
    kMenuDeassignSample = 30511,
    kMenuSplitAtCursor = 30512,
    kMenuDisableSample = 30513,
    kMenuEnableSample = 30514,
    kMenuZoomOut = 30515,
    kMenuZoomOutFull = 30516,
    kMenuZoomSelection = 30517,
    kMenuZoomIn = 30518,
    kMenuZoomSample = 30519,
    kMenuPlayFromStart = 30520,
    kMenuPlayNoLoop = 30521,
};

struct SMenuItem {
    int m_id = 0;  // 0: a separator
    wxString m_text;
    bool m_enabled = true;
};

// The menu at a right click: over a valid selection (ends included) the selection menu;
// otherwise over a sample (stroke id >= 0) the sample menu, else the zoom menu.
struct SGraphMenuState {
    bool m_inSelection = false;
    int32_t m_stroke = -1;
    bool m_strokePlayable = false;
    bool m_canSplit = false;  // the play position shows and the cursor's sample is focused
};
std::vector<SMenuItem> GraphMenu(const SGraphMenuState& state);

}  // namespace ImportPage
