/*
 * Numbers each distinct path by its position in a process-wide list of texts, with a map from text
 * to number to find repeats.
 */
#include "audio/MediaPath.h"

#include <deque>
#include <map>
#include <mutex>

namespace NAudio {

namespace {

struct SPathTable {
    std::mutex lock;
    std::deque<wxString> texts{wxString()};  // a deque: references stay valid as it grows
    std::map<wxString, TMediaPathId> ids;
};

SPathTable& Table()
{
    static SPathTable table;
    return table;
}

}  // namespace

TMediaPathId InternMediaPath(const wxString& path)
{
    if (path.empty())
        return kNoMediaPath;
    SPathTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    // The size before the text is added is its index: entry 0 is the empty path, so the first path
    // gets 1.
    auto [it, added] = t.ids.try_emplace(path, TMediaPathId(t.texts.size()));
    if (added)
        t.texts.push_back(path);
    return it->second;
}

const wxString& GetMediaPathText(TMediaPathId id)
{
    SPathTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    return id < t.texts.size() ? t.texts[id] : t.texts[kNoMediaPath];
}

}  // namespace NAudio
