#pragma once
// The import page's rules without a window: the graph selection and its typed times, the
// split of a sample at the cursor, the contents of the graph's context menus, and the page's
// edits of the project (files, samples, the split). GUI thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <wx/string.h>

namespace Project {
class CProject;
}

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

// ---- The page's edits of the project ----

// The files of the list's selection removed, in one change scope.
void RemoveMediaFiles(Project::CProject& project, const std::vector<int32_t>& ids);
// Those of the files that exist switched on or off, in one change scope.
void SetMediaFilesEnabled(Project::CProject& project, const std::vector<int32_t>& ids, bool enabled);
// The first file's switch turned over on all of them; nothing when there is none or the
// first is gone.
void ToggleMediaFilesEnabled(Project::CProject& project, const std::vector<int32_t>& ids);

// The focused file's sample holding a frame (begin and end included), or -1; -1 without a
// valid focus.
int32_t StrokeAtFrame(const Project::CProject& project, int32_t frame);

// A new sample of the focused file from first to last on key (or the first free key above)
// at a peak level; its id, or below 0 when it could not be made. Not focused.
int AssignFileRange(Project::CProject& project, float level, int32_t first, int32_t last, int32_t key);

// The peak level of the focused file between two frames.
using PeakInRange = std::function<float(int32_t first, int32_t last)>;
// What a split needs of the page: its file (null peak when none is shown), the file's frame
// count and rate.
struct SSplitSource {
    PeakInRange m_peak;
    int64_t m_frames = 0;
    double m_rate = 0.0;
};
// Splits the focused file's sample under the cursor in two, in one change scope: the second
// part goes to the key above the focused zone (the zones from there up move one key higher
// when it is taken) and takes the focus; the first ends at the cut, its stop and loop inside
// it. Answers null when done, else why it failed (nothing changed).
const char* SplitAtCursor(Project::CProject& project, int32_t cursor, const SSplitSource& source);

// The sample removed; true when it was.
bool DeassignStroke(Project::CProject& project, int32_t strokeId);
// The focused sample removed in one change scope; nothing (nullopt) without a valid focus.
std::optional<bool> DeassignFocusedStroke(Project::CProject& project);
// Every sample of the focused file removed, in one change scope.
void DeassignFocusedFile(Project::CProject& project);
// Whether a sample plays, in one change scope.
void SetStrokeEnabled(Project::CProject& project, int32_t strokeId, bool enabled);

}  // namespace ImportPage
