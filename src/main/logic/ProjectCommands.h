#pragma once
// The main window's project-command and key decisions, apart from the window: the shared
// close step, the matching project of a dropped sample file, the About text, the editor
// key routing, the sample-format version choice and the overwrite question of a
// generation. The frame and the view are their hosts. GUI thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <wx/string.h>

namespace Project {
class CProject;
}

namespace ShellLogic {

// ---- The shared close step -------------------------------------------------------------

class ICloseProjectHost {
public:
    virtual ~ICloseProjectHost() = default;
    virtual void ShowStatus(const wxString& text) = 0;
    // A generation is running, or a progress yield is active: project commands are refused.
    virtual bool IsProjectCommandRefused() const = 0;
    // The view's pending close (a command id), -1 when none.
    virtual int GetPendingClose() const = 0;
    virtual void SetPendingClose(int commandId) = 0;
    virtual int NewProject(int mode) = 0;
    // 0 saved, 1 nothing to save or answered No, 2 cancelled, 3 failed.
    virtual int SaveIfChanged() = 0;
    virtual bool IsAdvancedMode() const = 0;
    // Names the instrument after the project file.
    virtual void NameInstrumentAfterFile() = 0;
    // Answers whether a generation was started.
    virtual bool TransferInstrument(bool transfer) = 0;
    // A window close waited for the replayed command: close the window again (and forget
    // that it waited).
    virtual void ResumeDeferredWindowClose() = 0;
};

namespace CloseCode {
constexpr int kClosed = 0;
constexpr int kCancelled = 2;
constexpr int kFailed = 3;
constexpr int kDeferred = 5;
}  // namespace CloseCode

// The frame's close step before New, Open, a recent item, a drop, Close and Exit.
int CloseProject(ICloseProjectHost& host, int mode, int commandId);

// ---- Status texts ----------------------------------------------------------------------

wxString OpenResultText(int code);
wxString SaveResultText(int code);

// ---- Dropped and command-line files ----------------------------------------------------

// The exact sample-file extensions that look for a project beside them.
bool IsSampleFileExtension(const wxString& extension);
// The path with only the file's own extension replaced (folders stay as they are).
wxString ReplaceExtension(const wxString& path, const wxString& extension);
// The project beside a sample file: first extension, else second; none when neither exists.
std::optional<wxString> FindMatchingProject(const wxString& samplePath, const wxString& firstExtension,
                                            const wxString& secondExtension,
                                            const std::function<bool(const wxString&)>& exists);
wxString MatchingProjectQuestion(const wxString& candidatePath);
wxString CannotOpenSampleText(const wxString& firstExtension, const wxString& secondExtension);
// A drop opens through the frame when it holds exactly one sample or project file.
bool IsSingleOpenableDrop(const std::vector<wxString>& paths,
                          const std::function<bool(const wxString&)>& isProjectExtension);

// ---- About -----------------------------------------------------------------------------

// The platform this build names in its About text.
inline constexpr const char* kAboutPlatform = "Linux";

struct SAboutInput {
    wxString m_appName;
    int m_version = 0;  // hundredths: 436 is 4.36
    int m_build = 0;
    int m_tag = 0;
    wxString m_platform = kAboutPlatform;
    wxString m_buildDate;  // "Mmm dd yyyy" as the compiler records it
    // The product lists for "vsmp4", "vsmp3" and "vsmp"; none without a protocol manager.
    std::optional<std::vector<wxString>> m_products;
};

wxString MakeAboutText(const SAboutInput& input);

// The About box as a table: the lines above it, then per product block a heading row and
// one row per product, each with its name and minimum OS in their own columns.
struct SAboutRow {
    wxString m_name;
    wxString m_minOs;
    bool operator==(const SAboutRow&) const = default;
};
struct SAboutBlock {
    SAboutRow m_heading;
    std::vector<SAboutRow> m_rows;
};
struct SAboutTable {
    wxString m_header;  // the version and copyright lines
    wxString m_title;   // "Supported Products:"
    std::vector<SAboutBlock> m_blocks;
};
SAboutTable MakeAboutTable(const SAboutInput& input);
// The rows of one product list (" name<tabs> v1.05" a line).
std::vector<SAboutRow> AboutRows(const wxString& products);
// The year of a compiler build date (its last four characters).
wxString BuildYear(const wxString& buildDate);
// The file types of the About text's product blocks, in order.
std::vector<wxString> AboutFileTypes();

// ---- Editor keys -----------------------------------------------------------------------

namespace Key {
constexpr int kBack = 8;
constexpr int kCtrlC = 3;
constexpr int kCtrlV = 22;
constexpr int kEscape = 27;
constexpr int kSpace = 32;
constexpr int kC = 67;
constexpr int kV = 86;
constexpr int kDelete = 127;
constexpr int kShift = 306;
constexpr int kAlt = 307;
constexpr int kControl = 308;
constexpr int kLeft = 314;
constexpr int kUp = 315;
constexpr int kRight = 316;
constexpr int kDown = 317;
}  // namespace Key

struct SKeyState {
    int m_code = 0;
    bool m_ctrl = false;
    bool m_shift = false;
    bool m_alt = false;
    bool m_cursorIdle = true;      // false while the hourglass shows
    bool m_generating = false;     // a generation runs in the background (arrows still move the focus)
    bool m_recordingLock = false;
    bool m_hasView = true;
    bool m_focusFree = true;       // the focus is not in a text field
    bool m_targetIsTextCtrl = false;  // the window that received the key is a text field
};

enum class EKeyAction {
    kNone,
    kEscape,
    kPlayToggle,
    kRemove,
    kCopyZone,
    kPasteZone,
    kFocusLeft,
    kFocusUp,
    kFocusRight,
    kFocusDown,
};

struct SKeyRoute {
    bool m_reportModifiers = false;  // ModifierKeysChanged before anything else
    EKeyAction m_action = EKeyAction::kNone;
    bool m_focusCtrl = false;   // the focus moves' (ctrl, shift)
    bool m_focusShift = false;
    bool m_refocus = false;     // the current page takes the focus back afterwards
    bool m_skip = false;        // passed on to the toolkit
    bool operator==(const SKeyRoute&) const = default;
};

// Key-down; editorConsumes asks the current page (only when the cursor is idle and a view
// exists) and answers true when it took the key.
SKeyRoute RouteKeyDown(const SKeyState& key, const std::function<bool()>& editorConsumes);
// Key-up; editorSees tells the current page (its answer is not used).
SKeyRoute RouteKeyUp(const SKeyState& key, const std::function<void()>& editorSees);

// The fixed command ids of the child accelerator table.
constexpr int kArrowCommandFirst = 54300;
constexpr int kArrowCommandLast = 54312;
// The route of an arrow command (54300..54312); kNone with skip for other ids. While a
// generation runs the focus moves go on under the hourglass.
SKeyRoute RouteArrowCommand(int id, bool cursorIdle, bool focusFree, bool generating = false);

// ---- Sample-format version -------------------------------------------------------------

// The version index from the "OutputCodec" setting and, when an instrument is known, what
// its sample partition accepts (answers whether an extension is accepted).
int ChooseCodecVersion(int outputCodec, bool instrumentKnown,
                       const std::function<bool(const wxString&)>& partitionAccepts);
// The "OutputCodec" value that selects a version index.
int OutputCodecForVersion(int versionIndex);

// ---- The overwrite question of a generation --------------------------------------------

inline constexpr uint32_t kCrcMissing = 2863311530u;
inline constexpr uint32_t kCrcNone = 4294967295u;

struct SExistingOutput {
    bool m_exists = false;
    std::optional<uint32_t> m_crc;  // none when the header cannot be read
};

// Whether "File mismatch" is asked before an existing output file is overwritten.
bool MustAskFileMismatch(const SExistingOutput& output, uint32_t recordedCrc,
                         const std::function<bool(uint32_t)>& inUndoHistory);
wxString FileMismatchText(const wxString& outputFile);

// ---- The view's writes of the project's system and instrument values ---------------------

// Which page has the focus.
void StoreFocusedTab(Project::CProject& project, int tabId);
// Whether the on-screen keyboard plays.
void StorePlayKeyboard(Project::CProject& project, bool play);
// The connected instrument's lowest and highest key, in one change scope.
void StoreInstrumentKeys(Project::CProject& project, int lowest, int highest);
// A closing project forgets the size of its encoded instrument.
void ForgetEncodedSize(Project::CProject& project);
// The encoded instrument's CRC as the instrument's and the project's own, in one change
// scope; then, inside the same scope, runs then (may be empty).
void StoreEncodedCrc(Project::CProject& project, uint32_t crc, const std::function<void()>& then);

}  // namespace ShellLogic
