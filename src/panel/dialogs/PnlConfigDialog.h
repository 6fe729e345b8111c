#pragma once
// The "Configuration" dialog: host API, output and input device, input mono, the default
// sample file format and the default working folder. It opens no device: the caller passes
// the audio handler's lists and reads GetSelectedDevices after OK. The format, the mono
// switch and the folder go into the settings as soon as they change, OK or Cancel. GUI
// thread only; one modal run per dialog.

#include <vector>

#include <wx/clntdata.h>
#include <wx/dialog.h>

#include "audio/AudioDevice.h"

class CSettings;
class wxKeyEvent;
class wxPaintEvent;

namespace Kivo::Widget {
class CStaticText;
}
namespace Widgets {
class CButton;
class CCheckBox;
class CCombo;
class CLine;
}  // namespace Widgets

// Client data of the host API items.
class CClientAudioAPI : public wxClientData {
public:
    explicit CClientAudioAPI(int hostApi) : m_hostApi(hostApi) {}
    int m_hostApi;
};

// Client data of the device items; "<No Device>" carries {-1, 2, -9979}.
class CClientAudioDevice : public wxClientData {
public:
    CClientAudioDevice(int device, int maxChannels, int hostApi)
        : m_device(device), m_maxChannels(maxChannels), m_hostApi(hostApi)
    {
    }
    int m_device;
    int m_maxChannels;
    int m_hostApi;
};

// Client data of the format items: the "OutputCodec" value.
class CClientOutputCodec : public wxClientData {
public:
    explicit CClientOutputCodec(int codec) : m_codec(codec) {}
    int m_codec;
};

class CPnlConfigDialog : public wxDialog {
public:
    using SDeviceInfo = NAudio::CAudioDevice::SDeviceInfo;
    using SHostApi = NAudio::CAudioDevice::SHostApi;

    CPnlConfigDialog(wxWindow* parent, const std::vector<SHostApi>& hostApis, const std::vector<SDeviceInfo>& devices,
                     const SDeviceInfo& current, CSettings& settings);
    ~CPnlConfigDialog() override;

    // The working selection with the input channels 1 under "InputMono", else the input
    // maximum clamped to 1..2. Read after OK.
    SDeviceInfo GetSelectedDevices() const;

    Widgets::CCombo* GetHostApiCombo() const { return m_apiCombo; }
    Widgets::CCombo* GetOutputCombo() const { return m_outputCombo; }
    Widgets::CCombo* GetInputCombo() const { return m_inputCombo; }
    Widgets::CCombo* GetCodecCombo() const { return m_codecCombo; }
    Widgets::CCheckBox* GetMonoBox() const { return m_monoBox; }
    Widgets::CButton* GetFolderButton() const { return m_folderButton; }
    Kivo::Widget::CStaticText* GetPathText() const { return m_pathText; }
    // A line under the controls saying why a device is missing from the lists; none when
    // note is empty.
    void ShowDeviceNote(const wxString& note);
    Kivo::Widget::CStaticText* GetDeviceNote() const { return m_deviceNote; }

private:
    Kivo::Widget::CStaticText* m_deviceNote = nullptr;

    void CreateControls(wxWindow* parent);
    void StyleControls();
    void InitValues();
    void FillDeviceLists(int hostApi);
    void ReadDevice(int direction);
    void UpdateMonoBox();
    void SetPathText(const wxString& path);

    void OnOutputDevice(wxCommandEvent& event);
    void OnInputDevice(wxCommandEvent& event);
    void OnCodec(wxCommandEvent& event);
    void OnHostApi(wxCommandEvent& event);
    void OnFolder(wxCommandEvent& event);
    void OnMono(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnCharHook(wxKeyEvent& event);

    Widgets::CCombo* m_outputCombo = nullptr;
    Widgets::CCombo* m_inputCombo = nullptr;
    Widgets::CCombo* m_apiCombo = nullptr;
    Widgets::CCombo* m_codecCombo = nullptr;
    std::vector<Widgets::CLine*> m_lines;
    std::vector<Kivo::Widget::CStaticText*> m_texts;
    Kivo::Widget::CStaticText* m_pathText = nullptr;
    Widgets::CButton* m_folderButton = nullptr;
    Widgets::CButton* m_okButton = nullptr;
    Widgets::CButton* m_cancelButton = nullptr;
    Widgets::CCheckBox* m_monoBox = nullptr;

    SDeviceInfo m_initial;
    SDeviceInfo m_working;
    std::vector<SDeviceInfo> m_devices;
    std::vector<SHostApi> m_hostApis;
    CSettings& m_settings;

    wxDECLARE_EVENT_TABLE();
};
