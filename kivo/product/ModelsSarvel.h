/*
 * Declares the product classes of the Sarvel 3 to 7 with the overrides in which they differ.
 * Sarvel 3 to 5 build on the converting base and Sarvel 6 and 7 on the transcoding one. For the
 * Sarvel 3 the OS version decides between two classes, so callers go through CreateSarvel3; the
 * other models have one class each.
 */
#pragma once
// The Sarvel line.

#include "kivo/product/ModelSupport.h"

namespace Kivo::Product {

// Holds what the two Sarvel 3 classes share. The protected constructor leaves the version limits
// unset, so a derived class must supply them.
class CSarvel3Base : public CConvertingProduct {
public:
    int SetKeyboardVariant(uint16_t variant) override;
    bool SupportsCurrentSampleFormat() const override { return true; }

protected:
    explicit CSarvel3Base(const SCaps& caps);
};

class CSarvel3 : public CSarvel3Base {
public:
    explicit CSarvel3(const SCaps& caps);
};

// Serves OS 100 to 206 and accepts 4.x piano files only.
class CSarvel3_PreVPNOv5 : public CSarvel3Base {
public:
    explicit CSarvel3_PreVPNOv5(const SCaps& caps);
};

// Model 7: the newest class that serves the OS version; 1 other model, 2 OS too old.
int CreateSarvel3(const SCaps& caps, CProductBase*& out);
bool GetSarvel3VersionRange(int32_t modelId, uint32_t& lowest, uint32_t& recommended);

class CSarvel3HP : public CConvertingProduct {
public:
    explicit CSarvel3HP(const SCaps& caps);
    int SetKeyboardVariant(uint16_t variant) override;
    bool SupportsCurrentSampleFormat() const override { return true; }
};

class CSarvel4 : public CConvertingProduct {
public:
    explicit CSarvel4(const SCaps& caps);
    int SetKeyboardVariant(uint16_t variant) override;
    bool SupportsCurrentSampleFormat() const override { return true; }
};

class CSarvel5 : public CConvertingProduct {
public:
    explicit CSarvel5(const SCaps& caps);
    int SetKeyboardVariant(uint16_t variant) override;
    void GetAlternativeCategories(uint32_t code, TCategoryList& list) override { AddAlternativeCategories(code, list); }
    bool UsesUniqueFileNames() const override { return true; }
    bool SupportsCurrentSampleFormat() const override { return true; }
    bool IsContentVersionSupported(int version) const override { return version == 0 || version == 1; }
    // Renames the set-list bank folders of older backups; the content version is not compared.
    int CheckBackupContentVersion(bool isBundle, const wxString& folder, int archiveContentVersion) override;
    // The second value is fixed at 1 here and at 0 for the Sarvel 6, while the Sarvel 7 derives it
    // from its content version.
    SBundleOptions GetBundleOptions() const override { return {true, 1}; }

    // Renames folder/from to folder/to (with N = 1..4 filled in), replacing the target.
    bool RenameSetListFolders(const wxString& folder, const wxString& from, const wxString& to, int number);
};

class CSarvel6 : public CTranscodingProduct {
public:
    explicit CSarvel6(const SCaps& caps);
    int SetKeyboardVariant(uint16_t variant) override;
    void GetAlternativeCategories(uint32_t code, TCategoryList& list) override
    {
        AddLinkedAlternativeCategories(code, list);
    }
    // Stricter than the Sarvel 5, which also takes version 0.
    bool IsContentVersionSupported(int version) const override { return version == 1; }
    SBundleOptions GetBundleOptions() const override { return {true, 0}; }
};

class CSarvel7 : public CTranscodingProduct {
public:
    explicit CSarvel7(const SCaps& caps);
    int SetKeyboardVariant(uint16_t variant) override;
    // Accepts a backup whatever its content version, and leaves its folder untouched.
    int CheckBackupContentVersion(bool, const wxString&, int) override { return 0; }
    // Evaluated on each call, so the result follows m_contentVersion: version 3 yields 1, version
    // 4 yields 0.
    SBundleOptions GetBundleOptions() const override { return {true, m_contentVersion < 4 ? 1 : 0}; }
};

}  // namespace Kivo::Product
