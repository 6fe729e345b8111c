#pragma once
// The Tovin line: models 3 and 8 (one class per OS generation), Tovin 2, 3 and 4.

#include "kivo/product/ModelSupport.h"

namespace Kivo::Product {

class CTovinBase : public CConvertingProduct {
protected:
    CTovinBase(const wxString& name, const SCaps& caps);
    bool IsConvertedPianoType(const CTag& type) const override
    {
        return type == m_pianoTypeA || type == m_pianoTypeB;
    }
    // The piano takes "vpno" files of 4.x and 5.x and registers no index.
    void AcceptPianoV4AndV5();
    // The piano takes "vpno" files of 4.x; it registers no index from the OS version
    // on, where -1 (any OS) never counts.
    void AcceptPianoV4(uint32_t noRegisterIndexFrom);

    CTag m_pianoTypeA;
    CTag m_pianoTypeB;
};

class CTovin : public CTovinBase {
public:
    explicit CTovin(const SCaps& caps);
};

class CTovin_PreVPNOv5 : public CTovinBase {
public:
    explicit CTovin_PreVPNOv5(const SCaps& caps);
};

// Takes only package ("vsp") piano files.
class CTovinPreV400 : public CTovinBase {
public:
    explicit CTovinPreV400(const SCaps& caps);
};

class CTovinEX : public CTovinBase {
public:
    explicit CTovinEX(const SCaps& caps);
};

class CTovinEX_PreVPNOv5 : public CTovinBase {
public:
    explicit CTovinEX_PreVPNOv5(const SCaps& caps);
};

// Models 3 and 8: the newest class that serves the OS version; 1 other model, 2 OS too old.
int CreateTovin(const SCaps& caps, CProductBase*& out);
bool GetTovinVersionRange(int32_t modelId, uint32_t& lowest, uint32_t& recommended);
bool IsTovin3VariantSupported(uint32_t keyboardVariant);

class CTovin2 : public CConvertingProduct {
public:
    explicit CTovin2(const SCaps& caps);
    int SetKeyboardVariant(uint16_t variant) override;
    void GetAlternativeCategories(uint32_t code, TCategoryList& list) override { AddAlternativeCategories(code, list); }
    bool SupportsCurrentSampleFormat() const override { return true; }
    bool IsContentVersionSupported(int version) const override;
    void SetContentVersion(int version) override;
    int CheckBackupContentVersion(bool isBundle, const wxString& folder, int archiveContentVersion) override;
    // Gives the Wurlitzer sounds of an older backup free locations of bank 2.
    bool ReassignWurlitzerLocations(const wxString& folder);

protected:
    int32_t MapPianoBank(int32_t bank) const override;

private:
    int32_t m_bank3Target = 2;
};

class CTovin3 : public CTranscodingProduct, public IPostInfoHook {
public:
    explicit CTovin3(const SCaps& caps);
    ~CTovin3() override;
    int SetKeyboardVariant(uint16_t variant) override;
    void GetAlternativeCategories(uint32_t code, TCategoryList& list) override
    {
        AddLinkedAlternativeCategories(code, list);
    }
    bool IsCapacityCheckExempt(int archiveContentVersion) const override
    {
        return archiveContentVersion == 4 && m_contentVersion == 5;
    }
    bool IsContentVersionSupported(int version) const override { return version >= 3 && version <= 5; }
    int CheckBackupContentVersion(bool isBundle, const wxString& folder, int archiveContentVersion) override;
    void OnPartitionList(const IPartitionList& list) override;
    SBundleOptions GetBundleOptions() const override { return {true, m_contentVersion < 4 ? 1 : 0}; }
    // Relabels piano banks 3 and 5 of the instrument's piano partition.
    void OnPartitionInfo(IPartitionDescriptor& descriptor) override;

    // Moves the programs of an unpacked backup between the 50- and 25-location bank layouts.
    int Backup_ConvertProgramBanks(const wxString& folder, int archiveVersion, int instrumentVersion);

private:
    bool m_relabelPianoBanks = false;
};

class CTovin4 : public CTranscodingProduct {
public:
    explicit CTovin4(const SCaps& caps);
    int SetKeyboardVariant(uint16_t variant) override;
    SBundleOptions GetBundleOptions() const override { return {true, 0}; }
};

}  // namespace Kivo::Product
