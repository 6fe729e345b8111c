#pragma once
// The project document: one sample instrument under construction. It owns the instrument,
// the zones (and through them the strokes) and the media files, hands out their ids, answers
// lookups, and is the change bracket of every edit made on it. GUI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

#include "project/Instrument.h"
#include "project/MediaFile.h"
#include "project/Modifiable.h"
#include "project/Note.h"
#include "project/Stroke.h"
#include "project/SyncEvent.h"
#include "project/SyncHandler.h"
#include "project/SyncInfo.h"
#include "project/Zone.h"

namespace Project {

class CFileReader;
class CFileWriter;

class CProject : public wxEvtHandler, public ISyncHandler, public CModifiable {
public:
    using ZoneList = std::vector<std::unique_ptr<CZone>>;
    using MediaList = std::vector<std::unique_ptr<CMediaFile>>;

    // The file format version written by Write.
    static constexpr int32_t kFileFormatVersion = 54;
    // Root key of the zone that receives recordings; outside the keyboard.
    static constexpr int32_t kRecordingRootKey = 126;

    explicit CProject(const wxString& name = "Instrument");
    // Deep copy keeping every id and the counters; views, manager, bracket and the
    // project's own stamp are not copied.
    CProject(const CProject& other);
    CProject& operator=(const CProject&) = delete;
    // Cancels the live scopes of this project; views are not told.
    ~CProject() override;
    CProject* Clone() const { return new CProject(*this); }

    // Media files do not count in the date.
    int64_t GetModifyDate() const override;
    bool IsModified() const override;
    void SetModified(bool modified) override;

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

    // Lookups: linear, first match, none when missing.
    CZone* GetZone(int32_t zoneId) const;
    CZone* GetZoneByRootKey(int32_t key) const;
    CZone* GetZoneAtNote(int32_t note) const;
    CZone* GetStrokeZone(int32_t strokeId) const;
    CStroke* GetStroke(int32_t strokeId) const;
    CStroke* GetFirstStrokeAtKey(int32_t key) const;
    CMediaFile* GetMediaFile(int32_t mediaId) const;
    CMediaFile* FindMediaFile(const wxString& fullName) const;
    CMediaFile* GetStrokeMediaFile(int32_t strokeId) const;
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
    // direction 0 upwards, 1 downwards; -1 when no key is free within the keyboard.
    int32_t FindFreeRootKey(int32_t key, int32_t direction, bool oneStroke) const;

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

    // Instrument values.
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

    // A stroke value set inside a change scope; a change records a stroke change item.
    int SetStrokeParamValue(int32_t strokeId, int32_t paramId, const CParamValue& value);

    // The change bracket.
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

    // 0 or the first non-zero result code; Write commits the file (CFileWriter::Close).
    int Read(CFileReader& reader);
    int Write(CFileWriter& writer);

private:
    void OnSyncEvent(CSyncEvent& event);
    void RecomputeCounters();
    int ReadDocument(CFileReader& reader, uint32_t& zones, uint32_t& media);
    int ReadZones(CFileReader& reader, uint32_t count);
    int WriteDocument(CFileWriter& writer) const;
    int WriteZones(CFileWriter& writer) const;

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
    ZoneList m_zones;
    MediaList m_audioFiles;
    std::vector<IView*> m_views;
    std::unique_ptr<CSyncInfo> m_syncInfo;
    int32_t m_syncDepth = 0;
    bool m_deliverAtOnce = false;
    IProjMan* m_projMan = nullptr;
};

}  // namespace Project
