#pragma once
// The program-wide user settings of the "/Global" group: folders, output level, tooltip and
// keyboard-play switches, output codec, recording trigger values and two project-saving
// switches. Loaded once at start-up, kept in memory, written once at exit. It is also the
// libraries' project and audio settings. GUI thread only. Beside them, "/Memory" holds the
// stroke cache's memory budget, written only when it is set.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "kivo/app/AudioSettings.h"
#include "kivo/app/ProjectSettings.h"

#include <wx/confbase.h>

class CSettings : public Kivo::IProjectSettings, public Kivo::IAudioSettings {
public:
    // The store is not owned; null answers the toolkit's global store when loading or saving.
    explicit CSettings(wxConfigBase* config = nullptr);

    // Reads the fourteen "/Global" keys (missing or unreadable ones keep their defaults),
    // then makes sure the working and default project folders exist.
    void LoadSettings();
    // Writes all fourteen keys under "/Global".
    void SaveSettings();

    wxConfigBase* GetConfig() const;

    // Where the load fix-ups find the user's documents folder and the process's current
    // folder; tests point them at scratch folders.
    using FolderQuery = std::function<wxString()>;
    void SetFolderQueries(FolderQuery documents, FolderQuery current);

    wxString GetWorkingDir() const override { return m_workingDir; }
    wxString GetMediaFilesDir() const { return m_mediaFilesDir; }
    void SetMediaFilesDir(const wxString& folder) { m_mediaFilesDir = folder; }
    wxString GetProjectFileDir() const override { return m_projectFileDir; }
    void SetProjectFileDir(const wxString& folder) override { m_projectFileDir = folder; }
    wxString GetDefaultProjectDir() const override { return m_defaultProjectDir; }
    void SetDefaultProjectDir(const wxString& folder) { m_defaultProjectDir = folder; }
    double GetAudioLevel() const { return m_audioLevel; }
    bool GetToolTipEnable() const { return m_toolTipEnable; }
    void SetToolTipEnable(bool enable) { m_toolTipEnable = enable; }
    bool GetPlayKbdEnable() const { return m_playKbdEnable; }
    int32_t GetOutputCodec() const { return m_outputCodec; }
    void SetOutputCodec(int32_t codec) { m_outputCodec = codec; }
    bool GetConsolidateAtSave() const { return m_consolidateAtSave; }
    void SetConsolidateAtSave(bool consolidate) { m_consolidateAtSave = consolidate; }
    int GetRecordTrig() const override { return m_recordTrig; }
    void SetRecordTrig(int32_t trig) { m_recordTrig = trig; }
    int32_t GetRecordCountIn() const { return m_recordCountIn; }
    // The stored threshold narrowed to float; the setter widens to double.
    float GetRecordThreshold() const override { return float(m_recordThreshold); }
    void SetRecordThreshold(float threshold) { m_recordThreshold = double(threshold); }
    bool GetInputMono() const { return m_inputMono; }
    void SetInputMono(bool mono) { m_inputMono = mono; }
    bool GetCreateProjectFolder() const { return m_createProjectFolder; }
    void SetCreateProjectFolder(bool create) { m_createProjectFolder = create; }
    // The stroke cache's memory budget in MB; 0 (the default, and any value below 1) leaves
    // the cache's own default.
    int32_t GetStrokeCacheMB() const { return m_strokeCacheMB; }
    void SetStrokeCacheMB(int32_t mb) { m_strokeCacheMB = mb; }

    // The audio level becomes the float 0.8 widened to double (0.800000011920929).
    void ResetAudioLevel() override;

    // The text a double is stored as: the shortest that reads back as the same value,
    // whatever the locale ("0.8", "0.800000011920929", "-37.5").
    static wxString FormatReal(double value);

    // The store's group of the recent-project list.
    static const char* const kFileHistoryGroup;
    // The folder made under the documents folder for new projects.
    static const char* const kDefaultProjectFolderName;

private:
    void FixFolders();

    wxConfigBase* m_config = nullptr;
    FolderQuery m_documentsFolder;
    FolderQuery m_currentFolder;
    wxString m_workingDir;
    wxString m_mediaFilesDir;
    wxString m_projectFileDir;
    double m_audioLevel = 0.8;
    bool m_toolTipEnable = true;
    bool m_playKbdEnable = true;
    int32_t m_outputCodec = 0;
    wxString m_defaultProjectDir;
    bool m_consolidateAtSave = true;
    int32_t m_recordTrig = 0;
    int32_t m_recordCountIn = 4;
    double m_recordThreshold = -40.0;
    bool m_inputMono = false;
    bool m_createProjectFolder = false;
    int32_t m_strokeCacheMB = 0;
};

// One entry of the store by its key ("Name" or "/Group/Name"). A key with an empty name or
// an empty group on its way ("", "/Global/", "/Global//Name") is refused: false, and the
// store is not touched (the toolkit's file store asserts on a nameless entry). A written
// text reads back as it was, "$" and "%" included, where the store expands variables.
bool IsSettingKey(const wxString& key);
bool ReadSetting(wxConfigBase& config, const wxString& key, wxString& value);
bool WriteSetting(wxConfigBase& config, const wxString& key, const wxString& value);

// The text of a settings file without its nameless entries ("=value" lines), which the
// toolkit's file store asserts on while it reads the file; dropped gets how many went.
wxString WithoutNamelessEntries(const wxString& text, int* dropped = nullptr);

// A settings file's bytes as the program's store reads them: decoded as the toolkit's store
// decodes a file, without nameless entries, and with the toolkit's mark of an entry the
// program may not change ("!" before the name) taken off: the store would keep a marked
// entry beside an unmarked one of the same name and answer with either, one before a save
// and the other after it. dropped gets how many nameless entries went.
wxString SettingsFileText(const std::vector<uint8_t>& bytes, int* dropped = nullptr);

// The program's store on the settings file at path (the toolkit's file store, read from the
// file's text as SettingsFileText gives it); the file itself stays as it is until the
// store's content changes, when a flush writes it whole through a temporary file. dropped
// gets how many entries were left out. A file that exists but cannot be read is opened by
// the toolkit's store as it is.
std::unique_ptr<wxConfigBase> OpenSettingsFile(const wxString& appName, const wxString& vendor, const wxString& path,
                                               int* dropped = nullptr);

// Sets the store's path for its lifetime, then puts the previous one back, so that other
// users of the store keep their relative keys.
class CStorePath {
public:
    CStorePath(wxConfigBase& config, const wxString& path) : m_config(config), m_previous(config.GetPath())
    {
        m_config.SetPath(path);
    }
    ~CStorePath() { m_config.SetPath(m_previous); }
    CStorePath(const CStorePath&) = delete;
    CStorePath& operator=(const CStorePath&) = delete;

private:
    wxConfigBase& m_config;
    wxString m_previous;
};

// The recent-project list under "/FileHistory" of the settings' store. THistory is the
// toolkit's file history (wxFileHistory) or anything with its Load/Save(wxConfigBase&); a
// template, so that this target needs no wxCore. Nothing happens without a store.
template <class THistory>
void LoadFileHistory(CSettings& settings, THistory& history)
{
    if (wxConfigBase* config = settings.GetConfig()) {
        const CStorePath path(*config, CSettings::kFileHistoryGroup);
        history.Load(*config);
    }
}

template <class THistory>
void SaveFileHistory(CSettings& settings, THistory& history)
{
    if (wxConfigBase* config = settings.GetConfig()) {
        const CStorePath path(*config, CSettings::kFileHistoryGroup);
        history.Save(*config);
    }
}
