#pragma once
// The Sarvel line.

#include "kivo/product/ModelSupport.h"

namespace Kivo::Product {

class CSarvel3Base : public CProductBase, public CTableConvert {
public:
    int SetKeyboardVariant(uint16_t variant) override;
    int GetLibraryCategories(int mode, uint32_t key, TCategoryList& list) override;
    bool SupportsCurrentSampleFormat() const override { return true; }
    Kivo::FileStream::IConvert* GetConvert() override { return this; }

protected:
    explicit CSarvel3Base(const SCaps& caps);
};

class CSarvel3 : public CSarvel3Base {
public:
    explicit CSarvel3(const SCaps& caps);
};

class CSarvel3_PreVPNOv5 : public CSarvel3Base {
public:
    explicit CSarvel3_PreVPNOv5(const SCaps& caps);
};

// Model 7: the newest class that serves the OS version; 1 other model, 2 OS too old.
int CreateSarvel3(const SCaps& caps, CProductBase*& out);
bool GetSarvel3VersionRange(int32_t modelId, uint32_t& lowest, uint32_t& recommended);

class CSarvel3HP : public CProductBase, public CTableConvert {
public:
    explicit CSarvel3HP(const SCaps& caps);
    int SetKeyboardVariant(uint16_t variant) override;
    int GetLibraryCategories(int mode, uint32_t key, TCategoryList& list) override;
    bool SupportsCurrentSampleFormat() const override { return true; }
    Kivo::FileStream::IConvert* GetConvert() override { return this; }
};

class CSarvel4 : public CProductBase, public CTableConvert {
public:
    explicit CSarvel4(const SCaps& caps);
    int SetKeyboardVariant(uint16_t variant) override;
    int GetLibraryCategories(int mode, uint32_t key, TCategoryList& list) override;
    bool SupportsCurrentSampleFormat() const override { return true; }
    Kivo::FileStream::IConvert* GetConvert() override { return this; }
};

class CSarvel5 : public CProductBase, public CTableConvert {
public:
    explicit CSarvel5(const SCaps& caps);
    int SetKeyboardVariant(uint16_t variant) override;
    int GetLibraryCategories(int mode, uint32_t key, TCategoryList& list) override;
    void GetAlternativeCategories(uint32_t code, TCategoryList& list) override { AddAlternativeCategories(code, list); }
    bool UsesUniqueFileNames() const override { return true; }
    bool SupportsCurrentSampleFormat() const override { return true; }
    Kivo::FileStream::IConvert* GetConvert() override { return this; }
    bool IsContentVersionSupported(int version) const override { return version == 0 || version == 1; }
    // Renames the set-list bank folders of older backups; the content version is not compared.
    int CheckBackupContentVersion(bool isBundle, const wxString& folder, int archiveContentVersion) override;
    SBundleOptions GetBundleOptions() const override { return {true, 1}; }

    // Renames folder/from to folder/to (with N = 1..4 filled in), replacing the target.
    bool RenameSetListFolders(const wxString& folder, const wxString& from, const wxString& to, int number);
};

class CSarvel6 : public CProductBase, public CTableConvert {
public:
    explicit CSarvel6(const SCaps& caps);
    int SetKeyboardVariant(uint16_t variant) override;
    int GetLibraryCategories(int mode, uint32_t key, TCategoryList& list) override
    {
        return GetSharedLibraryCategories(mode, key, list);
    }
    void GetAlternativeCategories(uint32_t code, TCategoryList& list) override
    {
        AddLinkedAlternativeCategories(code, list);
    }
    bool UsesUniqueFileNames() const override { return true; }
    bool SupportsTranscode() const override { return true; }
    bool SupportsCurrentSampleFormat() const override;
    bool NeedsTranscode(const wxString& localPath) const override;
    Kivo::FileStream::IConvert* GetConvert() override { return this; }
    bool IsContentVersionSupported(int version) const override { return version == 1; }
    SBundleOptions GetBundleOptions() const override { return {true, 0}; }

private:
    SPartition* m_sampLib = nullptr;
};

class CSarvel7 : public CProductBase, public CTableConvert {
public:
    explicit CSarvel7(const SCaps& caps);
    int SetKeyboardVariant(uint16_t variant) override;
    int GetLibraryCategories(int mode, uint32_t key, TCategoryList& list) override;
    bool UsesUniqueFileNames() const override { return true; }
    bool SupportsTranscode() const override { return true; }
    bool SupportsCurrentSampleFormat() const override { return true; }
    bool NeedsTranscode(const wxString& localPath) const override;
    Kivo::FileStream::IConvert* GetConvert() override { return this; }
    int CheckBackupContentVersion(bool, const wxString&, int) override { return 0; }
    SBundleOptions GetBundleOptions() const override { return {true, m_contentVersion < 4 ? 1 : 0}; }

private:
    SPartition* m_sampLib = nullptr;
};

}  // namespace Kivo::Product
