/*
 * Builds the graph's context menu as plain entry data and returns it; nothing is shown or carried
 * out here. Texts and ids are fixed, and only the three marker entries and "Enable Sample" depend
 * on the state passed in.
 */
#include "src/tab/simple/GraphContextMenu.h"

namespace TabSimple {

namespace {
// Enabled is the default, so an entry that names no state flag stays available at every position.
Widgets::SMenuEntry Item(int id, const char* text, bool enabled = true)
{
    Widgets::SMenuEntry e;
    e.m_id = id;
    e.m_text = wxString::FromUTF8(text);
    e.m_enabled = enabled;
    return e;
}
}  // namespace

std::vector<Widgets::SMenuEntry> BuildGraphContextMenu(const SGraphMenuState& s)
{
    using Widgets::SMenuEntry;
    // The list order differs from the numeric order of EGraphMenuId, so a chosen entry must be
    // told by its id and not by its place in the menu.
    return {
        SMenuEntry::SubMenu(wxS("Set Marker Here"), {Item(kMenuMarkerStart, "Start", s.setStart),
                                                      Item(kMenuMarkerLoopBegin, "Loop Begin", s.setLoopBegin),
                                                      Item(kMenuMarkerStop, "Stop", s.setStop)}),
        SMenuEntry::SubMenu(wxS("Zoom Horizontal"),
                            {Item(kMenuZoomAudioFile, "Audio File"), Item(kMenuZoomStartStop, "Start-Stop"),
                             Item(kMenuZoomStart, "Start"), Item(kMenuZoomLoop, "Loop")}),
        SMenuEntry::SubMenu(wxS("Zoom Vertical"), {Item(kMenuVerticalAll, "All"), Item(kMenuVerticalX10, "x 10"),
                                                    Item(kMenuVerticalX100, "x 100")}),
        SMenuEntry::Separator(),
        Item(kMenuSplitSample, "Split Sample At Cursor"),
        Item(kMenuReanalyzeRootKey, "Reanalyze Root Key"),
        SMenuEntry::Separator(),
        Item(kMenuEnableSample, "Enable Sample", s.enableSample),
        Item(kMenuRemoveSample, "Remove Sample"),
    };
}

}  // namespace TabSimple
