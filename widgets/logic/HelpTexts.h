#pragma once
// The help tooltips' texts: title, a line feed, then the help text, for every control of
// the sample editing page, its toolbar, the multi-sample import and configuration dialogs
// (keyed by layout name) and for every area of the waveform graph and the keyboard (keyed
// by area id). Three maps: the default texts and those that come first while recording is
// armed or running. Plain data, built once.
#include <cstdint>
#include <string>
#include <vector>
#include <wx/string.h>

namespace Widgets {

enum class EHelpMap { kDefault, kArmed, kRecording };

struct SHelpEntry {
    EHelpMap m_map = EHelpMap::kDefault;
    int32_t m_areaId = 0;       // 16001..16025, or 0 for an entry keyed by m_layoutName
    std::string m_layoutName;   // empty for an area entry
    wxString m_text;
};

// Every entry, in table order (an entry shared by several keys appears once per key).
const std::vector<SHelpEntry>& HelpTextEntries();
// "default", "armed" or "recording".
const char* HelpMapName(EHelpMap map);
// The import-warning areas, shown with their own icon and even with tooltips off.
bool IsImportWarning(int32_t id);

}  // namespace Widgets
