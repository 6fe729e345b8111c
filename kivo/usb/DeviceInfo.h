#pragma once
// What the system knows about one instrument on USB: its identity (read when the
// device is identified), its slot in the USB manager's table, and which protocols
// it speaks in which versions (from the control protocol's reply). A plain record.

#include <cstdint>

#include <wx/string.h>

namespace Kivo::USB {

class CDeviceFilter;

// Slot index meaning "no device".
constexpr uint8_t kNoDevice = 255;
constexpr int kProtocolCount = 16;

// Names of the kinds: "Main", "Trace", "DSP Monitor"; "OS", "Test", "Update";
// "Release", "Debug", "Checked"; otherwise "Unknown (%d)".
wxString ProcessorKindName(int32_t kind);
wxString ImageKindName(int32_t kind);
wxString BuildKindName(int32_t kind);

struct SDeviceInfo {
public:
    explicit SDeviceInfo(uint8_t deviceIndex = kNoDevice);

    // The process-wide record of "no instrument": slot 255, ids -1, no protocol.
    static const SDeviceInfo& Empty();

    // Copies the identity part; the protocol part is cleared.
    void Assign(const SDeviceInfo& other);
    bool Matches(const CDeviceFilter& filter) const;

    int32_t GetProcessorKind() const { return m_processorKind; }
    uint16_t GetDriverValue() const { return m_driverValue; }
    uint16_t GetKeyboardVariant() const { return m_keyboardVariant; }
    uint16_t GetVendorValue1() const { return m_vendorValue1; }
    uint16_t GetImageKind() const { return m_imageKind; }
    uint16_t GetBuildKind() const { return m_buildKind; }
    uint16_t GetVendorId() const { return m_vendorId; }
    int32_t GetModelId() const { return m_modelId; }
    uint16_t GetVersion() const { return m_version; }
    uint16_t GetBuild() const { return m_build; }
    int32_t GetBufferSize() const { return m_bufferSize; }
    uint8_t GetSlotFlag() const { return m_slotFlag; }
    uint8_t GetDeviceIndex() const { return m_deviceIndex; }
    wxString GetDescription() const { return m_description; }
    wxString GetInterfaceName() const { return m_interfaceName; }
    wxString GetManufacturer() const { return m_manufacturer; }
    wxString GetProductName() const { return m_productName; }
    wxString GetSerialNumber() const { return m_serialNumber; }
    bool IsDriverTooOld() const { return m_driverTooOld; }
    bool IsInUse() const { return m_inUse; }

    void SetProcessorKind(int32_t v) { m_processorKind = v; }
    void SetDriverValue(uint16_t v) { m_driverValue = v; }
    void SetKeyboardVariant(uint16_t v) { m_keyboardVariant = v; }
    void SetVendorValue1(uint16_t v) { m_vendorValue1 = v; }
    void SetImageKind(uint16_t v) { m_imageKind = v; }
    void SetBuildKind(uint16_t v) { m_buildKind = v; }
    void SetVendorId(uint16_t v) { m_vendorId = v; }
    void SetModelId(int32_t v) { m_modelId = v; }
    void SetVersion(uint16_t v) { m_version = v; }
    void SetBuild(uint16_t v) { m_build = v; }
    void SetBufferSize(int32_t v) { m_bufferSize = v; }
    void SetSlotFlag(uint8_t v) { m_slotFlag = v; }
    void SetDescription(const wxString& v) { m_description = v; }
    void SetInterfaceName(const wxString& v) { m_interfaceName = v; }
    void SetManufacturer(const wxString& v) { m_manufacturer = v; }
    void SetProductName(const wxString& v) { m_productName = v; }
    void SetSerialNumber(const wxString& v) { m_serialNumber = v; }
    void SetDriverTooOld(bool v) { m_driverTooOld = v; }
    void SetInUse(bool v) { m_inUse = v; }

    // Ids outside 0..15 answer false and 0, and are not stored.
    bool HasProtocol(int id) const;
    int32_t GetProtocolVersion(int id) const;
    void SetHasProtocol(int id, bool present);
    void SetProtocolVersion(int id, int32_t version);

private:
    int32_t m_processorKind = -1;
    uint16_t m_driverValue = 0;
    uint16_t m_keyboardVariant = 0;
    uint16_t m_vendorValue1 = 0;
    uint16_t m_imageKind = 0;
    uint16_t m_buildKind = 0;
    uint16_t m_vendorId = 0;
    int32_t m_modelId = -1;
    uint16_t m_version = 0;
    uint16_t m_build = 0;
    int32_t m_bufferSize = 0;
    uint8_t m_slotFlag = 0;
    wxString m_description;
    wxString m_interfaceName;
    wxString m_manufacturer;
    wxString m_productName;
    wxString m_serialNumber;
    uint8_t m_deviceIndex;
    bool m_driverTooOld = false;
    bool m_inUse = false;
    bool m_present[kProtocolCount] = {};
    int32_t m_protocolVersion[kProtocolCount] = {};
};

}  // namespace Kivo::USB
