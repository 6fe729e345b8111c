#pragma once
// The project document: one sample instrument under construction. It owns the instrument,
// the zones (and through them the strokes) and the media files, hands out their ids, answers
// lookups, and is the change bracket of every edit made on it. GUI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

#include "project/EditModes.h"
#include "project/Focus.h"
#include "project/IdIndex.h"
#include "project/Instrument.h"
#include "project/MediaFile.h"
#include "project/Modifiable.h"
#include "project/Note.h"
#include "project/Stroke.h"
#include "project/SyncEvent.h"
#include "project/SyncHandler.h"
#include "project/SyncInfo.h"
#include "project/Zone.h"
#include "project/ZoneKeyRange.h"

namespace Project {

class CFileReader;
class CFileWriter;

class CProject : public wxEvtHandler, public ISyncHandler, public CModifiable {
public:
    using ZoneList = std::vector<std::unique_ptr<CZone>>;
    using MediaList = std::vector<std::unique_ptr<CMediaFile>>;

    // The file format version written by Write.
    static constexpr int32_t kFileFormatVersion = 54;
    // From this file version on, blocks name zones by id instead of by root key.
    static constexpr int32_t kFirstIdVersion = 50;
    // Root key of the zone that receives recordings; outside the keyboard.
    static constexpr int32_t kRecordingRootKey = 126;

    // ---- Life, file and modify state ----

    explicit CProject(const wxString& name = "Instrument");
    // Deep copy keeping every id and the counters; views, manager, bracket and the
    // project's own stamp are not copied.
    CProject(const CProject& other);
    CProject& operator=(const CProject&) = delete;
    // Cancels the live scopes of this project; views are not told.
    ~CProject() override;
    CProject* Clone() const { return new CProject(*this); }
    // Becomes what Clone of other gives, reusing this project's zone, stroke, media and note
    // objects (cheaper than a new clone for a project edited and thrown away again and
    // again). Views, manager, open brackets and pending notifications are dropped.
    void CopyFrom(const CProject& other);

    // 0 or the first non-zero result code; Write commits the file (CFileWriter::Close).
    int Read(CFileReader& reader);
    int Write(CFileWriter& writer);

    // Media files do not count in the date.
    int64_t GetModifyDate() const override;
    bool IsModified() const override;
    void SetModified(bool modified) override;

    // ---- Ids and building blocks ----

    // Identifiers: each counter is raised before use.
    int32_t NextZoneId() { return ++m_maxZoneId; }
    int32_t NextStrokeId() { return ++m_maxGlobalStrokeID; }
    int32_t NextMediaFileId() { return ++m_maxAudioFileID; }
    int32_t GetMaxZoneId() const { return m_maxZoneId; }
    int32_t GetMaxStrokeId() const { return m_maxGlobalStrokeID; }
    int32_t GetMaxMediaFileId() const { return m_maxAudioFileID; }
    int32_t GetMaxStrength() const { return m_maxStrength; }
    int32_t GetMinStrength() const { return m_minStrength; }
    int32_t GetLastStatus() const { return m_lastStatus; }
    void SetLastStatus(int32_t status) { m_lastStatus = status; }

    // Building blocks of the editing operations: append as given, no ids, no notification.
    CZone* InsertZone(std::unique_ptr<CZone> zone);
    CMediaFile* InsertMediaFile(std::unique_ptr<CMediaFile> media);
    // Records a stroke's strength in the project's strength range.
    void NoteStrokeStrength(int32_t strength);
    // Sorts the zones by descending root key and rebuilds every zone's strengths.
    void UpdateZones();
    // Every zone update does the whole pass on every zone, settled or not, the single-stroke
    // rule looks at every zone and the key ranges are derived every time (the reference that
    // comparisons run against). Off by default.
    void SetFullZoneUpdate(bool on) { m_fullZoneUpdate = on; }
    bool IsFullZoneUpdate() const { return m_fullZoneUpdate; }

    // ---- Lookups: first match in list order, none when missing ----

    // By id, through the id index.
    CZone* GetZone(int32_t zoneId) const;
    CZone* GetStrokeZone(int32_t strokeId) const;
    CStroke* GetStroke(int32_t strokeId) const;
    CMediaFile* GetMediaFile(int32_t mediaId) const;
    CMediaFile* GetStrokeMediaFile(int32_t strokeId) const;
    // True when the id index is stale or agrees with a scan of the zones and media files.
    bool IsIdIndexConsistent() const;
    // By key, path or use: scans.
    CZone* GetZoneByRootKey(int32_t key) const;
    CZone* GetZoneAtNote(int32_t note) const;
    CStroke* GetFirstStrokeAtKey(int32_t key) const;
    CMediaFile* FindMediaFile(const wxString& fullName) const;
    void GetMediaFileStrokes(int32_t mediaId, std::vector<int32_t>& strokeIds) const;
    int GetMediaFolders(std::vector<wxString>& folders) const;
    CNote* GetNote(int32_t key) const { return m_instrument->GetNote(key); }
    int32_t GetZoneCount() const { return static_cast<int32_t>(m_zones.size()); }
    int32_t GetMediaFileCount() const { return static_cast<int32_t>(m_audioFiles.size()); }
    int32_t GetStrokeCount() const;
    int32_t GetEnabledZoneCount() const;
    int32_t GetEnabledStrokeCount() const;
    ZoneList::const_iterator GetZoneBegin() const { return m_zones.begin(); }
    ZoneList::const_iterator GetZoneEnd() const { return m_zones.end(); }
    MediaList::const_iterator MediaFileBegin() const { return m_audioFiles.begin(); }
    MediaList::const_iterator MediaFileEnd() const { return m_audioFiles.end(); }
    CInstrument::NoteList::const_iterator NoteBegin() const { return m_instrument->NoteBegin(); }
    CInstrument::NoteList::const_iterator NoteEnd() const { return m_instrument->NoteEnd(); }
    bool IsStrokePlayable(int32_t strokeId) const;
    bool IsZonePlayable(const CZone& zone) const;
    // -1 when no key is free within the keyboard.
    int32_t FindFreeRootKey(int32_t key, ESearch direction, bool oneStroke) const;
    void GetNeighbourZones(const CZone& zone, CZone*& lower, CZone*& upper) const;

    // ---- Document and instrument values ----

    const wxString& GetName() const { return m_name; }
    void SetName(const wxString& name) { m_name = name; }
    const wxString& GetCreatedByProdName() const { return m_createdByProdName; }
    const wxString& GetCreatedByProdVer() const { return m_createdByProdVer; }
    CInstrument& GetInstrument() const { return *m_instrument; }
    CEmbeddedPreset& GetPreset() const { return m_instrument->GetPreset(); }

    const CNote& GetDefaultNote() const { return m_defaultNote; }
    const CZone& GetDefaultZone() const { return m_defaultZone; }
    const CStroke& GetDefaultStroke() const { return m_defaultStroke; }
    const CMediaFile& GetDefaultMediaFile() const { return m_defaultMediaFile; }

    const CParamValue& GetInstrumentParamValue(int32_t id) const { return m_instrument->GetParam(id); }
    double GetInstrumentParam(int32_t id) const { return m_instrument->GetParam(id).GetNumber(); }
    int32_t GetCategory() const;
    int32_t GetSubCategory() const;
    int32_t GetCategoryTimbre() const;
    int32_t GetCategoryEnvelope() const;
    int32_t GetCategoryMotion() const;
    wxString GetCategoryOrigin() const;
    wxString GetCategoryProduction() const;
    int32_t GetDetune() const;
    double GetGain() const;
    double GetLoopDecayHi() const;
    double GetLoopDecayLo() const;
    bool IsLoopDecayEnabled() const;
    int32_t GetEmphasisMode() const;
    double GetKeyGainFactor(int32_t key) const { return m_instrument->GetKeyGainFactor(key); }
    double GetKeyGain(int32_t key) const { return m_instrument->GetKeyGain(key); }

    // ---- Parameter edits ----

    // A stroke value set inside a change scope; a change records a stroke change item.
    int SetStrokeParamValue(int32_t strokeId, int32_t paramId, const CParamValue& value);
    int SetStrokeParamValue(CStroke& stroke, int32_t param, const CParamValue& value);
    void SetStrokeParamWithRules(CStroke& stroke, int32_t param, const CParamValue& value);
    void SetStrokeParam(CStroke& stroke, int32_t param, const CParamValue& value, EStrokeSet mode);
    void ResetStrokeParam(CStroke& stroke, int32_t param);
    void SetSelectedStrokesParam(int32_t param, const CParamValue& value, EStrokeSet mode);
    void ResetSelectedStrokesParam(int32_t param, EStrokeSet mode);
    bool GetSelectedStrokesParam(int32_t param, CParamValue& value) const;
    const CParamDesc& GetStrokeParamDesc(const CStroke& stroke, int32_t param) const;
    void SetZoneParam(CZone& zone, int32_t param, const CParamValue& value);
    void SetZoneParamAt(ZoneList::const_iterator zone, int32_t param, const CParamValue& value);
    int SetZoneParamValue(CZone& zone, int32_t param, const CParamValue& value);
    void SetSelectedZonesParam(int32_t param, const CParamValue& value);
    bool GetSelectedZonesParam(int32_t param, CParamValue& value) const;
    void SetMediaFileParam(int32_t mediaId, int32_t param, const CParamValue& value);
    void SetMediaFileEnabled(int32_t mediaId, bool enabled);
    void SetFocusMediaFileParam(int32_t param, const CParamValue& value);
    void SetNoteParam(int32_t key, int32_t param, const CParamValue& value);
    void SetNoteParamAt(CInstrument::NoteList::const_iterator note, int32_t param, const CParamValue& value);
    void SetFocusNoteParam(int32_t param, const CParamValue& value);
    void ResetNoteParam(CInstrument::NoteList::const_iterator note, int32_t param);
    bool SetInstrumentParam(int32_t param, const CParamValue& value);
    bool SetInstrumentParamValue(int32_t param, const CParamValue& value);
    void SetPresetParam(int32_t param, const CParamValue& value);
    bool SetSystemParam(int32_t param, const CParamValue& value);
    const CParamValue& GetSystemParam(int32_t param) const;

    // ---- Stroke edits ----

    int AddStroke(int32_t key, const CStroke& strokeTemplate, bool focusOnly);
    int AddStrokeAndUpdate(int32_t key, const CStroke& strokeTemplate, bool focusOnly);
    // Sets the last creation status: 0 done, 2 key outside or no free key, 3 key taken
    // or zone full, 4 media file missing.
    int CreateStroke(int32_t mediaId, double strength, int32_t key, int32_t strokeType, double begin, double end,
                     double start, double stop, bool loop, double loopStart, double loopLength, bool noSearch,
                     ESearch direction, bool exactKey);
    // For a media file whose audio is now frames long: every marker of its strokes that lies
    // past the end is brought inside (an end at the file's end, a start at the begin, a stop
    // at the end, the second start CreateStroke gives); a loop that no longer fits, and its
    // stop, go where an import of the file puts them (NewStopAndLoop). Answers the root keys
    // of the zones whose strokes changed, in zone order.
    std::vector<int32_t> FitStrokesToLength(int32_t mediaId, double frames);
    bool CopyStrokeToKey(int32_t strokeId, int32_t key, bool noFocus);
    bool CopyFocusStrokeToKey(int32_t key, bool noFocus);
    bool MoveStroke(int32_t strokeId, int32_t key, bool noFocus);
    bool MoveSelectedStrokes(int32_t key, bool noFocus);
    bool RemoveStroke(int32_t strokeId, ERefocus refocus);
    void RemoveMediaFileStrokes(int32_t mediaId, ERefocus refocus, std::vector<int32_t>* removed = nullptr);
    void SetStrokeEnabled(int32_t strokeId, bool enabled);
    void RefocusAfterEdit(ERefocus refocus, int32_t key, int32_t mediaId);

    // ---- Zone and media edits ----

    CZone* AddZone(const CZone& zoneTemplate, EZoneJoin join);
    bool CopyZoneToKey(const CZone* zoneTemplate, int32_t key);
    bool AddZoneCopyAtKey(const CZone* zoneTemplate, int32_t key);
    bool CopySelectedZonesToKey(int32_t key);
    bool MoveZone(int32_t sourceKey, int32_t targetKey, EZoneMove move, bool keepOrigin, bool stretch);
    bool MoveSelectedZones(int32_t targetKey, EZoneMove move, bool keepOrigin, bool stretch);
    bool RemoveZoneAtKey(int32_t key, ERefocus refocus, EMediaPurge purge, bool keepEnabled);
    void SetZoneEnabled(CZone& zone, bool enabled, bool join);
    void SetZoneEnabledRaw(CZone& zone, bool enabled, bool join);
    bool DetachZoneBelow(int32_t rootKey);
    bool DetachZoneAbove(int32_t rootKey);
    bool JoinZoneBelow(int32_t rootKey);
    bool JoinZoneAbove(int32_t rootKey);
    bool FitZoneRange(int32_t rootKey, EZoneJoin join);
    void ReleaseZoneRange(int32_t rootKey);
    void HandOverZoneRange(int32_t rootKey);
    void CloseZoneGap(int32_t rootKey);
    void SetFocusZoneKeyParam(int32_t param, double value, bool free);
    void TransposeZones(int32_t semitones, int32_t fromKey);
    // The new media id, or -1 when the path is already present.
    int AddMediaFile(const CMediaFile& mediaTemplate);
    bool RemoveMediaFile(int32_t mediaId);

    // ---- Focus and selection ----

    // The focus record and the key-range keeper of this project.
    CFocus& GetFocus() const { return *m_focus; }
    CZoneKeyRange& GetKeyRange() const { return *m_keyRange; }
    // Change stamp (CParamSet's sequence) of the last change to the zone list's members or order.
    uint64_t GetZoneListStamp() const { return m_zoneListStamp; }
    bool FocusZone(int32_t zoneId);
    bool FocusStroke(int32_t strokeId, bool focusOnly);
    bool FocusNote(int32_t key, bool keepSelection);
    bool FocusMediaFile(int32_t mediaId);
    void ClearFocus();
    void Select(ESelection kind, int32_t id);
    void Deselect(ESelection kind, int32_t id);
    void SetSelection(ESelection kind, const std::vector<int32_t>& ids);
    void ClearSelection();
    void SelectRange(ESelection kind, int32_t firstId, int32_t lastId);
    void SelectAll();
    void ExtendSelection(int32_t direction);
    void MoveFocus(int32_t offset, bool includeDisabled);
    void StepStrokeFocus(int32_t offset);
    void FocusPrevZone(bool includeDisabled);
    void FocusNextZone(bool includeDisabled);
    bool FocusLastZone();
    void FocusNoteUp();
    void FocusNoteDown();
    bool IsFocusValid() const;
    bool HasFocus() const;
    bool IsOnlyMediaFocused() const;
    bool HasFocusMediaFile() const;
    CZone* GetFocusZone() const;
    CStroke* GetFocusStroke() const;
    CNote* GetFocusNote() const;
    CMediaFile* GetFocusMediaFile() const;
    int32_t GetFocusZoneId() const;
    int32_t GetFocusStrokeId() const;
    int32_t GetFocusNoteKey() const;
    int32_t GetFocusMediaId() const;
    // One process-wide state, overwritten by every call.
    const CFocusState& GetFocusState() const;
    bool IsFocusedStroke(int32_t strokeId) const;
    bool IsSelected(ESelection kind, int32_t id) const;
    const std::vector<int32_t>& GetSelection(ESelection kind) const;
    std::vector<int32_t>::const_iterator GetSelectionBegin(ESelection kind) const;
    std::vector<int32_t>::const_iterator GetSelectionEnd(ESelection kind) const;
    int32_t GetPrevSelected(ESelection kind, int32_t id) const;
    bool HasMultipleSelected(ESelection kind) const;
    bool IsSelectionContiguous(ESelection kind) const;
    bool IsNoteInSelectedZone(int32_t note) const;

    // ---- Change bracket, views and difference ----

    void BeginSync() override;
    void AddSync(const CSyncItem& item) override;
    void EndSync(int32_t mode) override;
    bool IsSyncOpen() const { return m_syncDepth > 0; }
    void AddView(IView* view) { m_views.push_back(view); }
    bool RemoveView(IView* view);
    void SetProjMan(IProjMan* projMan) { m_projMan = projMan; }
    IProjMan* GetProjMan() const { return m_projMan; }
    void NotifyProjectOpen();
    void NotifyProjectClose();
    void RefreshAll();
    void RefreshGraph();
    // Sends a prepared change set as one posted notification.
    void PostSync(const CSyncInfo& info);
    void CancelSyncScopes();
    // The items that turn this project into other, in a fixed order; fills and answers info.
    CSyncInfo& Diff(const CProject& other, CSyncInfo& info) const;
    // Whether Diff would give any item at all; stops at the first difference.
    bool DiffersFrom(const CProject& other) const;

    // The members a copy carries, each once: kRecord the bookkeeping beside the contents
    // (counters, status, names), kContents what DiffersFrom compares. The copy constructor,
    // CopyFrom, DiffersFrom, MembersDiffer, and the project file's reader and writer walk this
    // list alone, so a member missing from it is neither copied, compared, read nor written.
    // visit(name, member pointer, kind, stored), the members the file holds in its order.
    enum class EMember { kRecord, kContents };
    // Where the project file holds a member: kNotStored, the session's own (the status, the
    // name taken from the path, the focus); kCounter, rebuilt from the objects read (key: its
    // line in the document block of files before ids); kProgramName and kProgramVersion, the
    // header's program that wrote the file (read into the member, written as this program);
    // kDocument, a number line of the document block; kBlocks, blocks of their own, counted in
    // the document block (key: the count's line; block: where its blocks come in the file).
    enum class EStored { kNotStored, kCounter, kProgramName, kProgramVersion, kDocument, kBlocks };
    struct SStored {
        EStored where = EStored::kNotStored;
        const char* key = nullptr;
        int block = 0;
    };
    template <class Visit>
    static void VisitMembers(Visit&& visit);
    // Whether any member of the list differs, the record too.
    bool MembersDiffer(const CProject& other) const;

private:
    struct SStrokeSettings {
        int32_t mediaId;
        double strength;
        int32_t strokeType;
        double begin, end, start, stop;
        bool loop;
        double loopStart, loopLength;
    };

    void OnSyncEvent(CSyncEvent& event);
    void RecomputeCounters();
    // The blocks a member of kBlocks takes, in the order of their place in the file.
    static constexpr int kBlockKinds = 3;
    int ReadDocument(CFileReader& reader, uint32_t (&counts)[kBlockKinds]);
    int ReadBlocks(CFileReader& reader, MediaList& media, uint32_t count);
    int ReadBlocks(CFileReader& reader, ZoneList& zones, uint32_t count);
    int ReadBlocks(CFileReader& reader, std::unique_ptr<CInstrument>& instrument, uint32_t count);
    int WriteDocument(CFileWriter& writer) const;
    int WriteBlocks(CFileWriter& writer, const MediaList& media) const;
    int WriteBlocks(CFileWriter& writer, const ZoneList& zones) const;
    int WriteBlocks(CFileWriter& writer, const std::unique_ptr<CInstrument>& instrument) const;
    // The id index, rebuilt first when stale.
    const CIdIndex& Index() const;
    void FillCreatedStroke(CStroke& stroke, const SStrokeSettings& settings);
    void SetNoteParamOn(CNote& note, int32_t param, const CParamValue& value);
    void RefitAfterEnable(CZone& zone, bool enabled, bool join);
    template <typename Edit>
    bool EditFocusedZoneAt(int32_t rootKey, Edit edit);
    void DeleteZone(const CZone* zone);
    void DeleteMediaFile(int32_t mediaId);
    void NotifyFocusChange(CFocusChange mask);
    CFocusChange Notify(CFocusChange mask);
    void ExtendStrokeSelection(CZone& zone, int32_t direction, CFocusChange& mask);
    void ExtendZoneSelection(CZone& focused, int32_t direction, CFocusChange& mask);
    void FocusNeighbourZone(int32_t step, bool includeDisabled);
    std::vector<CZone*> ZonePointers() const;
    // Every member of VisitMembers over other's; a new project's focus and key range first.
    void CopyMembers(const CProject& other);
    bool MembersDiffer(const CProject& other, bool record) const;

    CNote m_defaultNote;
    CZone m_defaultZone;
    CStroke m_defaultStroke;
    CMediaFile m_defaultMediaFile;
    int32_t m_lastStatus = 1;
    int32_t m_maxGlobalStrokeID = 0;
    int32_t m_maxZoneId = 128;
    int32_t m_maxAudioFileID = 0;
    int32_t m_maxStrength = 0;
    int32_t m_minStrength = 2147483647;
    wxString m_name;
    wxString m_createdByProdName;
    wxString m_createdByProdVer;
    std::unique_ptr<CInstrument> m_instrument;
    // Declared before the lists so that it outlives the objects linked to it.
    mutable CIdIndex m_index;
    uint64_t m_zoneListStamp = CParamSet::TakeChangeStamp();
    bool m_fullZoneUpdate = false;
    ZoneList m_zones;
    MediaList m_audioFiles;
    std::vector<IView*> m_views;
    std::unique_ptr<CSyncInfo> m_syncInfo;
    int32_t m_syncDepth = 0;
    bool m_deliverAtOnce = false;
    IProjMan* m_projMan = nullptr;
    std::unique_ptr<CFocus> m_focus = std::make_unique<CFocus>(*this);
    std::unique_ptr<CZoneKeyRange> m_keyRange = std::make_unique<CZoneKeyRange>(*this);
};

template <class Visit>
void CProject::VisitMembers(Visit&& visit)
{
    constexpr EMember record = EMember::kRecord, contents = EMember::kContents;
    using E = EStored;
    visit("lastStatus", &CProject::m_lastStatus, record, SStored{});
    visit("maxMediaFileId", &CProject::m_maxAudioFileID, record, SStored{E::kCounter, "m_maxAudioFileID"});
    visit("maxStrokeId", &CProject::m_maxGlobalStrokeID, record, SStored{E::kCounter, "m_maxGlobalStrokeID"});
    visit("maxZoneId", &CProject::m_maxZoneId, record, SStored{E::kCounter});
    visit("maxStrength", &CProject::m_maxStrength, record, SStored{E::kDocument, "m_maxStrength"});
    visit("minStrength", &CProject::m_minStrength, record, SStored{E::kDocument, "m_minStrength"});
    visit("name", &CProject::m_name, record, SStored{});
    visit("createdByProdName", &CProject::m_createdByProdName, record, SStored{E::kProgramName, "m_createdByProdName"});
    visit("createdByProdVer", &CProject::m_createdByProdVer, record, SStored{E::kProgramVersion, "m_createdByProdVer"});
    visit("zones", &CProject::m_zones, contents, SStored{E::kBlocks, "m_zones.size", 1});
    visit("instrument", &CProject::m_instrument, contents, SStored{E::kBlocks, "m_instruments.size", 2});
    visit("mediaFiles", &CProject::m_audioFiles, contents, SStored{E::kBlocks, "m_audioFiles.size", 0});
    // Last: the focus names zones, strokes and media files.
    visit("focus", &CProject::m_focus, contents, SStored{});
}

}  // namespace Project
