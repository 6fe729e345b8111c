#pragma once
// The view's playback decisions: what a play request plays, and what the play/stop toggle
// does in each state of the recorder and player.

namespace ViewLogic {

// What the view reads before playing.
struct SPlaySource {
    int m_tabId = -1;       // the current page
    int m_playerMode = 2;   // 0 file player, 1 sample player, 2 no open stream
    bool m_hasPlayableSelection = false;  // of the import page
    bool m_hasAudio = false;              // the import page shows audio
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
    int m_secondStart = 0;  // the second-start page's audition frame
};

struct SPlayRequest {
    bool m_noLoop = false;
    int m_start = 0;
    int m_length = -1;  // -1: to the end
    int m_transpose = 0;
};

// Audio files on the import page always play once; the file player starts at the import
// page's selection, the sample player on the second-start page at that page's frame.
SPlayRequest MakePlayRequest(const SPlaySource& source, bool noLoop, int transpose);

enum class EPlayToggle { kStartRecording, kStopRecording, kStopPlay, kPlay };

// The first that applies: an armed recorder starts, a running one stops, playback stops,
// else play.
EPlayToggle ChoosePlayToggle(bool recordArmed, bool recordRunning, bool playing);

}  // namespace ViewLogic
