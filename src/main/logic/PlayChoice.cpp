/*
 * Turns the state the view has read into a play request, or into the toggle's next action, without
 * touching the player.
 */
#include "src/main/logic/PlayChoice.h"

namespace ViewLogic {

SPlayRequest MakePlayRequest(const SPlaySource& source, bool noLoop, int transpose)
{
    SPlayRequest request;
    request.m_transpose = transpose;
    if (source.m_playerMode == 0) {
        if (source.m_hasPlayableSelection) {
            request.m_start = source.m_selectionStart;
            // A selection from 100 to 400 gives start 100 and length 300.
            request.m_length = source.m_selectionEnd - source.m_selectionStart;
        } else if (source.m_hasAudio) {
            // The length stays -1, so playback runs from here to the end.
            request.m_start = source.m_selectionStart;
        }
    } else if (source.m_playerMode == 1 && source.m_tabId == 3) {
        request.m_start = source.m_secondStart;
    }
    // Page 0 overrides a caller that allows looping.
    request.m_noLoop = noLoop || source.m_tabId == 0;
    return request;
}

EPlayToggle ChoosePlayToggle(bool recordArmed, bool recordRunning, bool playing)
{
    if (recordArmed)
        return EPlayToggle::kStartRecording;
    if (recordRunning)
        return EPlayToggle::kStopRecording;
    if (playing)
        return EPlayToggle::kStopPlay;
    return EPlayToggle::kPlay;
}

}  // namespace ViewLogic
