#include "widgets/logic/NoteEntry.h"

#include <optional>

#include "src/framework/Limits.h"
#include "widgets/logic/TypedValue.h"

namespace Widgets {

CNoteEntry::CNoteEntry()
    : m_lowKey(CLimits::GetOrDefault().GetLowKey()), m_highKey(CLimits::GetOrDefault().GetHighKey())
{
}

CNoteEntry::SSelect CNoteEntry::SelectNote(int n)
{
    SSelect result;
    if (n < m_lowKey || n > m_highKey)
        return result;
    result.m_inRange = true;
    if (n != m_note) {
        result.m_changed = true;
        result.m_down = n < m_note;
        m_note = n;
    }
    return result;
}

CNoteEntry::EParse CNoteEntry::ParseTyped(const wxString& text, int& note)
{
    size_t expected = 2;
    if (text.Find('#') != wxNOT_FOUND || text.Find('b') != wxNOT_FOUND)
        expected = 3;
    if (text.length() != expected)
        return EParse::kWaiting;
    // The value fields' own reading: an unknown name ("Hb2") is no note.
    const std::optional<int> number = ReadNoteName(text);
    if (!number)
        return EParse::kNotANote;
    note = *number;
    return EParse::kNote;
}

}  // namespace Widgets
