#pragma once
// The application state machine as the one-page editor drives it, without a display: a
// manual clock, the global progress object delivering application states synchronously
// to the machine's event part, and an instrument whose commands run over partition models
// alone (connected or not as the test says).

#include <gtest/gtest.h>

#include <memory>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/ModelsOnlyCommand.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/tab/logic/AppStateChanger.h"

namespace TabLogicTest {

class CInstrument : public Kivo::FileManager::Util::CModelsOnlyCommand {
public:
    bool IsAvailable() override { return m_available; }
    // A "Samp Lib" model (blockSize bytes a block) or a model of another name.
    Kivo::FileManager::CPartition& AddSampLib(uint32_t blockSize = 512, const wxString& name = "Samp Lib")
    {
        Kivo::FileManager::SPartitionInfo info;
        info.m_name = name;
        info.m_blockSize = blockSize;
        return AddPartition(info);
    }
    static void AddFile(Kivo::FileManager::CPartition& partition, const wxString& name, int32_t crc)
    {
        const int32_t location = int32_t(partition.GetFileCount());
        partition.AddFile(Kivo::FileManager::CPartition::CFile(Kivo::FileManager::CPartition::SFileLocation(0, 0, location),
                                                               name, crc, 1000, Kivo::FileStream::CTag("vsmp"), 0, 0, 0,
                                                               0, 0));
    }
    bool m_available = true;
};

struct SMachine {
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> clockGuard{clock};
    Progress::CProgress* progress = Progress::CProgress::Create();
    Status::CAppStateChanger changer;

    SMachine() { progress->SetListener(true, changer.GetEvtHandler()); }
    ~SMachine() { progress->SetListener(false, nullptr); }

    // What the generate and transfer code sends; "" stands for no text.
    void State(int state, const wxString& text = "", int percent = -1)
    {
        progress->SetAppState(state, text.empty() ? wxString(kAppStateNoMessage) : text, percent);
    }
    void Connect(CInstrument& instrument, bool synchronized)
    {
        changer.Hold();
        changer.SetInstrument(&instrument);
        changer.SetSynchronized(synchronized);
        changer.Release();
    }
    // A project with audio, saved and generated (stored CRC crc, instrument name name).
    void Project(const wxString& name, int32_t crc)
    {
        changer.Hold();
        changer.SetFocusValid(true);
        changer.SetUnsaved(false);
        changer.SetInstrumentName(name);
        changer.SetStoredCrc(crc);
        changer.Release();
    }
};

inline ::testing::AssertionResult StatusIs(const Status::SAppStatus& actual, Status::EStatusKind kind,
                                           const wxString& text, int percent, bool attention)
{
    Status::SAppStatus expected;
    expected.m_kind = kind;
    expected.m_text = text;
    expected.m_percent = percent;
    expected.m_attention = attention;
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "status (" << int(actual.m_kind) << ", \"" << actual.m_text.utf8_string()
                                         << "\", " << actual.m_percent << ", " << actual.m_attention << "), expected ("
                                         << int(kind) << ", \"" << text.utf8_string() << "\", " << percent << ", "
                                         << attention << ")";
}

}  // namespace TabLogicTest
