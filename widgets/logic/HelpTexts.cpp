/*
 * Composes the help texts from a few shared string pieces and turns them into one flat list, built
 * on first use and kept until the program ends. The row functions write the table as it is read by
 * people: one text with the area ids or layout names it serves. BuildEntries then spreads each row
 * into one entry per key, and HelpTextEntries hands out that list. A text is therefore changed in
 * one place, however many keys show it.
 */
#include "widgets/logic/HelpTexts.h"

#include <initializer_list>

namespace Widgets {

namespace {

// The stored pieces the entries are composed from.
const wxString kCtrl = wxS("Ctrl");
// These strings are set up when the program starts, in the order they are written. The composed
// pieces further down read them, so a piece has to stay above its first use there.
const wxString kShift = wxS("Shift");
const wxString kAlt = wxS("Alt");
const wxString kUpArrow = wxS("Up Arrow");
const wxString kDownArrow = wxS("Down Arrow");
const wxString kLeftArrow = wxS("Left Arrow");
const wxString kRightArrow = wxS("Right Arrow");
// The bullet has no space of its own; the gesture pieces bring it. A gesture piece without its
// leading space would stick to the dash, as in "-Save As".
const wxString kBullet = wxS("-");
// Ends a list of lines with a line feed.
const wxString kEnd;

// A gesture line: the bullet and a piece that begins with a space.
wxString Gesture(const wxString& piece) { return kBullet + piece; }

// The title, then each line, joined by single line feeds.
wxString Entry(const wxString& title, std::initializer_list<wxString> lines)
{
    // The line feed goes in front of each line, so a text does not end with one unless its last
    // line is empty. An empty line in the middle leaves a blank row: title "A" with lines "B", "",
    // "C" gives "A\nB\n\nC". With no lines the title stands alone.
    wxString text = title;
    for (const wxString& line : lines)
        text << wxS("\n") << line;
    return text;
}

// Builds a title with its shortcut in brackets: "Save", Ctrl and "S" give "Save (Ctrl + S)". It is
// text only and binds no key, so a shortcut changed elsewhere has to be changed here too.
wxString Key(const wxString& action, const wxString& modifier, const char* key)
{
    return action + wxS(" (") + modifier + wxS(" + ") + key + wxS(")");
}

// Reads " Select Multiple (Shift/Ctrl + Mouse Click)". It is composed once because the root key,
// zone header, keyboard and samples texts all show it.
const wxString kSelectMultiple = wxS(" Select Multiple (") + kShift + wxS("/") + kCtrl + wxS(" + Mouse Click)");
// Reads " Change Zone Focus (Up Arrow / Down Arrow) or (Ctrl+Left Arrow / Ctrl+Right Arrow)". The
// plus signs here have no spaces around them, unlike those that Key writes.
const wxString kZoneFocus = wxS(" Change Zone Focus (") + kUpArrow + wxS(" / ") + kDownArrow + wxS(") or (") + kCtrl +
                            wxS("+") + kLeftArrow + wxS(" / ") + kCtrl + wxS("+") + kRightArrow + wxS(")");
const wxString kSampleFocus = wxS(" Change Sample Focus (") + kLeftArrow + wxS(" / ") + kRightArrow + wxS(")");
// Shared by the stop and loop markers; the start marker's text does not offer it.
const wxString kSnapOverride = wxS(" Move and Override Snap to Phase (") + kAlt + wxS(" + Mouse Drag)");
const wxString kIncDec = wxS(" Inc/Dec Value (Mouse Drag)");

// One line of the table before it is spread out: a text with all the keys that show it. Area fills
// only m_ids and Control fills only m_names, so a row is keyed in one way. A row with both lists
// empty would produce no entry.
struct SRow {
    EHelpMap m_map;
    std::vector<int32_t> m_ids;
    // Bare pointers, copied into strings only when BuildEntries runs. The names must live until
    // then, which string literals do.
    std::vector<const char*> m_names;
    wxString m_text;
};

// Area rows go into the default map; there is no parameter for the armed or recording maps. The
// lists and the text are taken by value and moved into the row.
SRow Area(std::vector<int32_t> ids, wxString text) { return {EHelpMap::kDefault, std::move(ids), {}, std::move(text)}; }
// The map comes last and defaults to kDefault, so only the rows for armed or running recording
// have to name one.
SRow Control(std::vector<const char*> names, wxString text, EHelpMap map = EHelpMap::kDefault)
{
    return {map, {}, std::move(names), std::move(text)};
}

// Texts for the areas of the waveform graph and the keyboard. Ids are not in ascending order
// (16009 stands before 16008, and 16023 comes last) and 16010 has no row, so an entry must be
// searched for by its id and not reached by counting from 16001.
std::vector<SRow> AreaRows()
{
    // The rows titled "Import Warning" hold 16021, 16024, 16022 and 16025. IsImportWarning lists
    // the same ids by range, so adding or moving a warning area means changing both places.
    return {
        Area({16001, 16002}, Entry(wxS("Start Marker"), {Gesture(wxS(" Move Audio Start Position. (Mouse Drag)"))})),
        Area({16003, 16004},
             Entry(wxS("Stop Marker"), {Gesture(wxS(" Move Audio Stop Position (Mouse Drag)")), Gesture(kSnapOverride)})),
        Area({16005, 16006},
             Entry(wxS("Loop Marker"), {Gesture(wxS(" Move Loop Begin Position (Mouse Drag)")), Gesture(kSnapOverride)})),
        Area({16007}, Entry(wxS("Waveform Editor"),
                            {Gesture(wxS(" Horizontal Zoom (Mouse Wheel)")),
                             Gesture(wxS(" Vertical Zoom (Mouse Drag / ") + kShift + wxS(" + Mouse Wheel)")),
                             Gesture(wxS(" Magnify Zoom (M)")), Gesture(wxS(" Horizontal Slide (Mouse Drag)")),
                             Gesture(wxS(" Make Selection (") + kShift + wxS(" + Mouse Drag)")),
                             Gesture(wxS(" Set closest Marker at Mouse Position (") + kAlt + wxS(" + Mouse Click)")),
                             Gesture(wxS(" Focus Zone (Mouse Double Click)"))})),
        Area({16009, 16008},
             Entry(wxS("Loop Region"), {Gesture(wxS(" Move Loop with preserved Length (Mouse Drag)"))})),
        Area({16011, 16012}, Entry(wxS("Zone Boundary"),
                                   {Gesture(wxS(" Move Zone Boundary (Mouse Drag)")),
                                    Gesture(wxS(" Detach from adjacent Zone (") + kAlt + wxS(" + Mouse Drag)"))})),
        Area({16013, 16014}, Entry(wxS("Root Key"), {Gesture(wxS(" Move Sample (Mouse Drag)")),
                                                     Gesture(wxS(" Copy (") + kAlt + wxS(" + Mouse Drag)")),
                                                     Gesture(kSelectMultiple), Gesture(kZoneFocus),
                                                     Gesture(kSampleFocus)})),
        Area({16015, 16016},
             Entry(wxS("Zone Header"), {Gesture(wxS(" Move Zone (Mouse Drag)")),
                                        Gesture(wxS(" Shrink/Expand Zone (Double Click)")), Gesture(kSelectMultiple),
                                        Gesture(kZoneFocus), Gesture(kSampleFocus)})),
        Area({16017}, Entry(wxS("Keyboard"), {Gesture(wxS(" Import Audio File (Drag And Drop)"))})),
        Area({16018, 16019, 16020},
             Entry(wxS("Keyboard"), {Gesture(wxS(" Set Focus for editing (Mouse Click)")), Gesture(kSelectMultiple)})),
        Area({16021, 16024}, Entry(wxS("Import Warning"), {wxS("Collision Detected")})),
        Area({16022, 16025}, Entry(wxS("Import Warning"), {wxS("Pitch Detection Failed")})),
        Area({16023}, Entry(wxS("Samples"), {wxS("Choose the Active Sample for this Zone"), wxString(),
                                             Gesture(wxS(" Show Sample Context Menu (Right Click)")),
                                             Gesture(kSelectMultiple),
                                             Gesture(wxS(" Clear Selection (Mouse Click outside Sample Button)")),
                                             Gesture(kSampleFocus)})),
    };
}

// Toolbar texts, keyed by layout name. A key has to match the control's name in the layout letter
// for letter, since nothing here checks that such a control exists.
std::vector<SRow> ToolbarRows()
{
    // Most titles get their shortcut from Key: the first row becomes "New Project (Ctrl +
    // N)\nCreate a New Project". The save menu's text closes with kEnd, so it ends with a line
    // feed after its last gesture.
    return {
        Control({"ID_TOOL_BUTTON_NEW"}, Entry(Key(wxS("New Project"), kCtrl, "N"), {wxS("Create a New Project")})),
        Control({"ID_TOOL_BUTTON_OPEN"}, Entry(Key(wxS("Open Project"), kCtrl, "O"), {wxS("Open an Existing Project")})),
        Control({"ID_BITMAP_BUTTON_OPEN_DROPDOWN"},
                Entry(wxS("Recent Projects"), {wxS("Open Project from Recent Project List")})),
        Control({"ID_TOOL_BUTTON_SAVE"}, Entry(Key(wxS("Save"), kCtrl, "S"), {wxS("Save Project")})),
        Control({"ID_BITMAP_BUTTON_SAVE_DROPDOWN"},
                Entry(wxS("Save Menu"),
                      {Gesture(wxS(" Save As")),
                       Gesture(wxS(" Consolidate Project - Gather all Audio Files in project Media folder and Save")),
                       kEnd})),
        Control({"ID_TOOL_BUTTON_IMPORT"}, Entry(Key(wxS("Import"), kCtrl, "I"), {wxS("Import Audio Files to Project")})),
        Control({"ID_TOOL_BUTTON_TOOLS"}, Entry(wxS("Tools"), {wxS("Macro Editing Tools")})),
        Control({"ID_BITMAP_BUTTON_TOOLS_DROPDOWN"}, Entry(wxS("Quick Tools"), {wxS("Tools Drop Down Menu")})),
        Control({"ID_TOOL_BUTTON_COPY"}, Entry(Key(wxS("Copy"), kCtrl, "C"), {wxS("Copy Zone/Sample Properties")})),
        Control({"ID_TOOL_BUTTON_PASTE"}, Entry(Key(wxS("Paste"), kCtrl, "V"), {wxS("Paste Zone/Sample Properties")})),
        Control({"ID_TOOL_BUTTON_UNDO"}, Entry(Key(wxS("Undo"), kCtrl, "Z"), {wxS("Undo last Action")})),
        Control({"ID_TOOL_BUTTON_REDO"}, Entry(Key(wxS("Redo"), kCtrl, "Y"), {wxS("Redo last Action")})),
        Control({"ID_TOOL_BUTTON_CONFIG"},
                Entry(Key(wxS("Configuration"), kCtrl, ","), {wxS("Open Configuration Settings")})),
        Control({"ID_TOOL_BUTTON_HELP"}, Entry(wxS("Tooltip"), {wxS("Toggle Tooltips On/Off")})),
    };
}

// Texts of the sample page in its ordinary state. ID_BUTTON_PLAYSIMPLE and ID_BUTTON_RECORD come
// again in DialogRows under the armed and recording maps, so a name alone does not settle which
// text is meant; the map is part of the key.
std::vector<SRow> PageRows()
{
    // Lines that describe go in as they are, while lines that name an action or gesture pass
    // through Gesture and get the dash. Shortcuts without a modifier, such as "Play (Space)", are
    // written out because Key always adds a modifier and a plus sign.
    return {
        Control({"ID_BUTTON_MANAGE_VASK"},
                Entry(wxS("Open Manager"), {wxS("Browse and Delete Sample Instruments in connected Vask")})),
        Control({"ID_BUTTON_REMOVE_ZONE"}, Entry(wxS("Remove Zone (Delete)"), {wxS("Remove the Selected Zone")})),
        Control({"ID_BUTTON_TRANSPOSE_DEC"}, Entry(Key(wxS("Transpose Down"), kShift, "DOWN"),
                                                   {wxS("Transpose the Instrument Down by One Semitone"), kEnd})),
        Control({"ID_BUTTON_TRANSPOSE_INC"}, Entry(Key(wxS("Transpose Up"), kShift, "UP"),
                                                   {wxS("Transpose the Instrument Up by One Semitone"), kEnd})),
        Control({"ID_BUTTON_ZONE_SELECT_ALL"},
                Entry(Key(wxS("Select All"), kCtrl, "A"), {wxS("Select All Zones for Editing")})),
        Control({"ID_BUTTON_ZONE_SELECT"}, Entry(wxS("Select Zone"), {wxS("Select All Samples in Zone for Editing")})),
        Control({"ID_BUTTON_PLAYSIMPLE"}, Entry(wxS("Play (Space)"), {wxS("Play Audio File from Start Marker")})),
        Control({"ID_BUTTON_RECORD"}, Entry(Key(wxS("Record"), kCtrl, "R"), {wxS("Record Audio and Import to Project")})),
        Control({"ID_TOGGLEBUTTON_MONITOR"},
                Entry(wxS("Record Start Threshold"), {wxS("Enable Record Start Threshold")})),
        Control({"ID_VUMETER_V"}, Entry(wxS("Input Level Monitor"), {Gesture(wxS(" Monitor Input")),
                                                                     Gesture(wxS(" Adjust Record Start Threshold")),
                                                                     kEnd})),
        Control({"ID_BUTTON_KBD_PLAY"},
                Entry(wxS("Play On Keyboard"), {wxS("Play Audio when Clicking on a Key in the Keyboard")})),
        Control({"ID_CHECKBOX_LOOP_QUANTIZE"},
                Entry(wxS("Snap to Phase"), {wxS("Enable to ensure correct Phase for X-Fade mix")})),
        Control({"ID_CHECKBOX_LOOP_OUTLINE"},
                Entry(wxS("Level Envelope"), {wxS("Show Level Envelope of the Sample with edits as played back")})),
        Control({"ID_TEXT_CTRL_CUSTOM"}, Entry(wxS("Instrument Name"), {wxS("Name of Sample Instrument as shown in Vask")})),
        Control({"ID_COMBO_CATEGORY"}, Entry(wxS("Sample Category"), {wxS("Select Sample Instrument Category")})),
        Control({"ID_COMBO_WAVFILE"}, Entry(wxS("Audio Files"), {wxS("Browse Audio Files in Project")})),
        Control({"ID_BUTTON_SHOW2"}, Entry(wxS("Show in Folder"), {wxS("Show Media File in Folder")})),
        Control({"ID_BUTTON_REANALYZE"},
                Entry(wxS("Unable to Determine Sample Root Key"),
                      {wxS("Adjust Sample Range And Reanalyze Root Key by right-clicking on the Root Key spin controller")})),
        Control({"ID_CHECKBOX_DYNAMICS"},
                Entry(wxS("Dynamics"), {wxS("Enable Velocity Response based on chosen Category")})),
        // The title ends with a space.
        Control({"ID_BUTTON_SAMPLE_TRANSFER"},
                Entry(wxS("Save and Transfer (") + kCtrl + wxS("+T) "), {wxS("Save and Transfer Instrument to Vask")})),
        Control({"ID_TOGGLEBUTTON_LOOP_ENABLE"}, Entry(wxS("Looped"), {wxS("Enable Looped Playback")})),
        Control({"ID_TOGGLEBUTTON_UNPITCHED"},
                Entry(wxS("Unpitched"), {wxS("All Notes in Zone played back at same Pitch")})),
        Control({"ID_TOGGLEBUTTON_FADEIN"}, Entry(wxS("Fade In"), {wxS("Applies a 10 ms Fade In")})),
        Control({"ID_TOGGLEBUTTON_FADEOUT"}, Entry(wxS("Fade Out"), {wxS("Enable Fade Out")})),
    };
}

std::vector<SRow> PageValueRows()
{
    // The common shape of the value fields: title, description, a blank row, then the drag
    // gesture. The first use gives "Level\nAdjust Playback Level for Sample\n\n- Inc/Dec Value
    // (Mouse Drag)".
    const auto spin = [](const char* title, const char* text) {
        // The narrow arguments are decoded as UTF-8 whatever the locale, so a title with accents
        // or symbols has to be stored as UTF-8 in the source.
        return Entry(wxString::FromUTF8(title), {wxString::FromUTF8(text), wxString(), Gesture(kIncDec)});
    };
    // The X-Fade and Phase Adjust rows each name two controls and so become two entries with equal
    // text. The four "Zoom" rows share only their title; their descriptions differ, so they stay
    // separate rows.
    return {
        Control({"ID_SPIN_SAMPLE_GAIN"}, spin("Level", "Adjust Playback Level for Sample")),
        Control({"ID_SPIN_SIMPLE_DETUNE"}, spin("Fine Tune", "Adjust Fine Tune for Sample")),
        Control({"ID_SPIN_FADEOUT"}, spin("Fade Out Time", "Adjust Fade Out Time")),
        Control({"ID_SPIN_ROOT_KEY"}, Entry(wxS("Root Key"), {wxS("Select Root Key for Sample"), wxString(),
                                                              Gesture(wxS(" Show Root Key Context Menu (Right Click)"))})),
        Control({"ID_BUTTON3_LOOP_XFADE", "ID_SPIN_LOOP_XFADE"},
                spin("X-Fade", "Select length of X-Fade Region at end of Loop")),
        Control({"ID_TOGGLEBUTTON_ALL_X"}, Entry(wxS("Zoom"), {wxS("Show entire Audio File")})),
        Control({"ID_TOGGLEBUTTON_SAMPLE"}, Entry(wxS("Zoom"), {wxS("Show Audio between Start and Stop Marker")})),
        Control({"ID_TOGGLEBUTTON_START"}, Entry(wxS("Zoom"), {wxS("Show Start Marker")})),
        Control({"ID_TOGGLEBUTTON_LOOP"}, Entry(wxS("Zoom"), {wxS("Show Loop")})),
        Control({"ID_BUTTON_LOOP_TUNE_MINUS", "ID_BUTTON_LOOP_TUNE_PLUS"},
                Entry(wxS("Phase Adjust"), {wxS("Adjust to find optimum Phase Relation at X-Fade Region")})),
        Control({"ID_SLIDER_VOLUME"}, Entry(wxS("Playback Volume"), {Gesture(wxS(" Adjust (Mouse Drag)"))})),
    };
}

// Texts of the import and configuration dialogs, followed by the page's play and record buttons
// while recording is armed or running.
std::vector<SRow> DialogRows()
{
    // While recording runs, both buttons carry this same text, so it is composed once and used in
    // two rows. It ends with a line feed because of kEnd.
    const wxString stopRecording =
        Entry(wxS("Stop Recording (Space)"), {wxS("Stop Recording and Import Audio to Project"), kEnd});
    // The last four rows replace meanings by map: the play button reads "Play (Space)" by default,
    // "Abort Record (ESC)" when armed and "Stop Recording (Space)" when recording. Leaving out the
    // map argument on one of them would add a second default entry for the same name.
    return {
        Control({"ID_CBUTTON_MULTI_FILES"}, Entry(wxS("Source Files"), {wxS("Select Files to Import")})),
        Control({"ID_SPIN_MULTI_NOTESTART"},
                Entry(wxS("Start Key"),
                      {wxS("Select Root Key number of the lowest assigned Sample"), wxString(), Gesture(kIncDec)})),
        Control({"ID_COMBO_INTERVAL"},
                Entry(wxS("Interval"),
                      {wxS("Select Semitone Interval between the Samples"), wxString(), Gesture(kIncDec)})),
        Control({"ID_SPIN_MULTI_THRESHOLD"},
                Entry(wxS("Threshold"), {wxS("Threshold Level used to detect silence between Samples in Audio File")})),
        Control({"ID_TOGGLEBUTTON_MULTI"},
                Entry(wxS("Multi Sample File"), {wxS("Import multiple Samples from source Audio File")})),
        Control({"ID_COMBOBOX_CONFIG_AUDIO_OUTPUT_DEVICE"},
                Entry(wxS("Audio Output Device"), {wxS("Select Output Audio Device")})),
        Control({"ID_COMBOBOX_CONFIG_AUDIO_INPUT_DEVICE"},
                Entry(wxS("Audio Input Device"), {wxS("Select Input Audio Device")})),
        Control({"ID_TOGGLEBUTTON_AUTO_CONSOLIDATE"},
                Entry(wxS("Consolidate"), {wxS("Automatically Consolidate the Project Media Files at Save")})),
        Control({"ID_COMBOBOX_CONFIG_CODEC"},
                Entry(wxS("Default VSMP Format"),
                      {wxS("Select Output Format for Sample Instrument Files when no Vask is Connected")})),
        Control({"ID_BUTTON_DEFAULT_PATH"},
                Entry(wxS("Default Working Folder"), {wxS("Select the Default Working Folder for new Projects")})),
        Control({"ID_COMBOBOX_CONFIG_RECORD"}, Entry(wxS("Record Start"), {wxS("Select Record Start Mechanism")})),
        Control({"ID_BUTTON_PLAYSIMPLE"}, Entry(wxS("Abort Record (ESC)"), {wxS("Abort Record Operation")}),
                EHelpMap::kArmed),
        Control({"ID_BUTTON_RECORD"}, Entry(wxS("Start Recording (Space)"), {wxS("Force Start Recording")}),
                EHelpMap::kArmed),
        Control({"ID_BUTTON_PLAYSIMPLE"}, stopRecording, EHelpMap::kRecording),
        Control({"ID_BUTTON_RECORD"}, stopRecording, EHelpMap::kRecording),
    };
}

// Spreads the rows into entries and keeps their order: areas, toolbar, page, page values, dialogs.
// Within a row the entries follow the order of its keys, each with its own copy of the text.
std::vector<SHelpEntry> BuildEntries()
{
    std::vector<SHelpEntry> entries;
    for (const auto& rows : {AreaRows(), ToolbarRows(), PageRows(), PageValueRows(), DialogRows()}) {
        for (const SRow& row : rows) {
            // An area entry has an empty layout name. The row for 16001 and 16002 gives two
            // entries that differ only in the id.
            for (int32_t id : row.m_ids)
                entries.push_back(SHelpEntry{row.m_map, id, std::string(), row.m_text});
            // A named entry has area id 0, which no area uses, so the two kinds cannot be
            // confused.
            for (const char* name : row.m_names)
                entries.push_back(SHelpEntry{row.m_map, 0, name, row.m_text});
        }
    }
    return entries;
}

}  // namespace

const std::vector<SHelpEntry>& HelpTextEntries()
{
    // The first call builds the list and later calls return the same one, so references into it
    // stay good until the program shuts down. The build reads the string pieces at the top, so the
    // first call must not come from the start-up code of another file, which may run before they
    // exist.
    static const std::vector<SHelpEntry> entries = BuildEntries();
    return entries;
}

const char* HelpMapName(EHelpMap map)
{
    // kDefault leaves the switch and shares the final return, so a value outside the enumeration
    // also answers "default". With no default label, compilers can warn when a new map is added
    // without a name. The results are literals and must not be freed.
    switch (map) {
    case EHelpMap::kArmed:
        return "armed";
    case EHelpMap::kRecording:
        return "recording";
    case EHelpMap::kDefault:
        break;
    }
    return "default";
}

// The range 16021 to 16025 without 16023, which is the ordinary "Samples" area: 16022 and 16024
// answer true, 16023 and 16020 false.
bool IsImportWarning(int32_t id) { return id >= 16021 && id <= 16025 && id != 16023; }

}  // namespace Widgets
