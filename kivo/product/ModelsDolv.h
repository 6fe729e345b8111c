#pragma once
// Dolv, Dolv D and Ivra 3: pipe-organ models that differ only in their data.

#include "kivo/product/ModelSupport.h"

namespace Kivo::Product {

// What distinguishes one pipe-organ model from another.
struct SPipeModel {
    const char* m_name;
    uint32_t m_minVersion;
    uint32_t m_recommendedVersion;
    const char* m_backupExtension;
    const char* m_backupTitle;
    const char* m_programType;
    const char* m_liveType;
    const char* m_settingsName;
    const char* m_settingsType;
    bool m_nativeAnyFile;     // "Pipe (Native)" takes any file
    bool m_pipeBackup;        // "Pipe" is part of backups
    const char* m_bundleExtension;  // null: no program bundle
    bool m_softB3;            // program category 53 "Soft B3"
    bool m_e2pFfs;            // an "E2P FFS" partition
};

class CPipeModelBase : public CProductBase {
protected:
    CPipeModelBase(const SPipeModel& model, const SCaps& caps);
};

class CDolv : public CPipeModelBase {
public:
    explicit CDolv(const SCaps& caps);
};

class CDolvD : public CPipeModelBase {
public:
    explicit CDolvD(const SCaps& caps);
};

class CIvra3 : public CPipeModelBase {
public:
    explicit CIvra3(const SCaps& caps);
};

}  // namespace Kivo::Product
