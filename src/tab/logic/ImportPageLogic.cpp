#include "src/tab/logic/ImportPageLogic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace ImportPage {

namespace {

int32_t ClampFrame(int64_t frame, int64_t frames)
{
    return int32_t(std::clamp<int64_t>(frame, 0, std::max<int64_t>(frames, 0)));
}

}  // namespace

void SSelection::SetFromGraph(int32_t first, int32_t second)
{
    if (first == second) {
        m_start = m_end = -1;
        return;
    }
    m_start = std::min(first, second);
    m_end = std::max(first, second);
}

bool SSelection::SetStart(int64_t frame, int64_t frames)
{
    if (m_end == -1)
        return false;
    if (frame > m_end)
        frame = int64_t(m_end) - 2;
    const int32_t value = ClampFrame(frame, frames);
    if (value > m_end)
        return false;
    m_start = value;
    return true;
}

bool SSelection::SetEnd(int64_t frame, int64_t frames)
{
    if (m_end == -1)
        return false;
    if (frame < m_start)
        frame = int64_t(m_start) + 2;
    const int32_t value = ClampFrame(frame, frames);
    if (value < m_start)
        return false;
    m_end = value;
    return true;
}

std::optional<int32_t> ParseSelectionTime(const wxString& text, double rate, int64_t frames)
{
    std::string kept;
    for (const wxUniChar c : text) {
        if (c == ' ' || c == '\t' || c == 's')
            continue;
        if (!c.IsAscii())
            return std::nullopt;
        kept.push_back(char(c));
    }
    double seconds = 0.0;
    const char* end = kept.data() + kept.size();
    const auto [at, error] = std::from_chars(kept.data(), end, seconds);
    if (kept.empty() || error != std::errc() || at != end || !std::isfinite(seconds))
        return std::nullopt;
    const double frame = seconds * rate;
    if (!std::isfinite(frame))
        return std::nullopt;
    return ClampFrame(int64_t(std::clamp(frame, 0.0, double(std::max<int64_t>(frames, 0)))), frames);
}

wxString FormatSelectionTime(int32_t frame, double rate)
{
    return wxString::FromCDouble(rate > 0.0 ? frame / rate : 0.0, 2) + "s";
}

std::optional<SSplitPlan> PlanSplit(double begin, double end, int32_t cursor, double rate)
{
    if (!(begin <= double(cursor) - 1.0) || !(end >= double(cursor) + 1.0))
        return std::nullopt;
    const double tenth = rate * 0.1;
    SSplitPlan plan;
    plan.m_secondEnd = int32_t(end);
    plan.m_firstEnd = std::max(0, int32_t(double(cursor) - 1.0 + tenth));
    plan.m_secondBegin = std::min(int32_t(double(cursor) - tenth), plan.m_secondEnd);
    return plan;
}

std::vector<SMenuItem> GraphMenu(const SGraphMenuState& state)
{
    const SMenuItem separator;
    if (state.m_inSelection)
        return {{kMenuAssignSample, "Assign Sample"},
                separator,
                {kMenuZoomSelection, "Zoom Selection"},
                {kMenuZoomOut, "Zoom Out"},
                {kMenuZoomOutFull, "Zoom Out Full"}};
    if (state.m_stroke < 0)
        return {{kMenuZoomIn, "Zoom In"}, {kMenuZoomOut, "Zoom Out"}, {kMenuZoomOutFull, "Zoom Out Full"}};
    return {state.m_strokePlayable ? SMenuItem{kMenuDisableSample, "Disable Sample"}
                                   : SMenuItem{kMenuEnableSample, "Enable Sample"},
            separator,
            {kMenuDeassignSample, "Deassign Sample"},
            {kMenuSplitAtCursor, "Split Sample At Cursor", state.m_canSplit},
            separator,
            {kMenuZoomSample, "Zoom Sample"},
            {kMenuZoomIn, "Zoom In"},
            {kMenuZoomOut, "Zoom Out"},
            {kMenuZoomOutFull, "Zoom Out Full"}};
}

}  // namespace ImportPage
