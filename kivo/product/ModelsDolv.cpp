/*
 * Builds three pipe-organ models from constant records, with one shared constructor doing all the
 * work. The derived classes only choose a record; the constructor reads it to set versions and
 * backup names and to add the partitions in a fixed order. Optional parts depend on a flag or a
 * null pointer in the record.
 */
#include "kivo/product/ModelsDolv.h"

namespace Kivo::Product {

namespace {

// Values are matched to SPipeModel by position. Neighbouring flags have the same type, so swapping
// two of them still compiles and silently changes the model.
const SPipeModel kDolv = {"Vask Dolv", 100, 132, "vdb", "Vask Dolv Backup", "vdpg", "vdli", "System", "vdsy",
                          true, true, nullptr, false, false};
const SPipeModel kDolvD = {"Vask DolvD", 100, 112, "vd2b", "Vask DolvD Backup", "vd2p", "vd2l", "System", "vd2s",
                           false, false, nullptr, false, false};
const SPipeModel kIvra3 = {"Vask Ivra 3", 100, 112, "vi3b", "Vask Ivra 3 Backup", "vi3p", "vi3l", "Settings", "vi3t",
                           false, false, "vi3pbundle", true, true};

}  // namespace

CPipeModelBase::CPipeModelBase(const SPipeModel& model, const SCaps& caps) : CProductBase(model.m_name, caps)
{
    SetVersions(model.m_minVersion, model.m_recommendedVersion, kOpenVersion);
    SetBackup(model.m_backupExtension, model.m_backupTitle);

    auto* native = new SPartition(13, wxS("Pipe (Native)"), wxS("file"));
    native->m_anyFile = model.m_nativeAnyFile;
    native->m_listByLocation = false;
    native->m_categories = false;
    AddPartition(native);

    auto* pipe = new SPartitionROMFlash(12, wxS("Pipe"), wxS("file"), CFileSpec(wxS("vpip"), CTag("vpip")));
    pipe->m_backup = model.m_pipeBackup;
    pipe->m_categories = false;
    AddPartition(pipe);

    auto* program = new SPartitionProgram(CFileSpec(CTag(model.m_programType)));
    // A null extension means no bundle; only the Ivra 3 record gives one.
    if (model.m_bundleExtension) program->SetBundle(MakeBundle(wxS("Program Bundle"), model.m_bundleExtension));
    // The Ivra 3 record takes this list, which includes code 53; the other two share the organ
    // list.
    if (model.m_softB3)
        AddCategories(*program, {{18}, {20}, {19}, {26}, {53}, {17}});
    else
        AddCategories(*program, kCategoriesOrgan);
    program->m_categoriesOff = true;
    AddPartition(program);

    auto* live = new SPartitionLive(CFileSpec(CTag(model.m_liveType)));
    live->m_backup = false;
    AddPartition(live);
    AddPartition(new SPartitionSettings(model.m_settingsName, CFileSpec(CTag(model.m_settingsType))));
    if (model.m_e2pFfs) AddPartition(new SPartitionNative(wxS("E2P FFS")));
}

CDolv::CDolv(const SCaps& caps) : CPipeModelBase(kDolv, caps) {}

CDolvD::CDolvD(const SCaps& caps) : CPipeModelBase(kDolvD, caps) {}

CIvra3::CIvra3(const SCaps& caps) : CPipeModelBase(kIvra3, caps) {}

}  // namespace Kivo::Product
