/*
 * Sends one request per step when the queue executes it. The display steps test for a UI manager
 * with IsMissing, then pass the manager's answer through Check, which turns each nonzero code into
 * 1 and a fixed text. The two enable steps answer 0 in every case.
 */
#include "kivo/protocolmanager/UIQueueEntries.h"

#include "kivo/protocol/instrctrl/InstrCtrl.h"
#include "kivo/protocol/midix/MIDIX.h"
#include "kivo/uimanager/UIManager.h"

namespace Kivo::ProtocolManager {

int32_t CUIReqBase::Check(int32_t answer, const char* failure)
{
    if (answer == 0)
        return 0;
    m_text = failure;
    return 1;
}

bool CUIReqBase::IsMissing()
{
    if (m_uiManager)
        return false;
    m_text = "UIManager is null";
    return true;
}

int32_t CUIReqInfo::Execute()
{
    // Just one branch of the conditional is evaluated, so a null manager is not dereferenced; the
    // display steps below rely on the same form.
    return IsMissing() ? 1 : Check(m_uiManager->Info(), "Unable to execute UIInfo");
}

int32_t CUIReqBegin::Execute()
{
    return IsMissing() ? 1 : Check(m_uiManager->Begin(), "Unable to execute UIBegin");
}

int32_t CUIReqEnd::Execute()
{
    return IsMissing() ? 1 : Check(m_uiManager->End(), "Unable to execute UIEnd");
}

int32_t CUIReqText::Execute()
{
    return IsMissing() ? 1 : Check(m_uiManager->SetText(m_value), "Unable to execute UIReqText");
}

int32_t CUIReqProgress::Execute()
{
    return IsMissing() ? 1 : Check(m_uiManager->SetProgress(m_value), "Unable to execute UIReqProgress");
}

int32_t CUIShutdownNoAck::Execute()
{
    return IsMissing() ? 1 : Check(m_uiManager->Shutdown(), "Unable to execute UIShutdown");
}

int32_t CInstrCtrlEnable::Execute()
{
    // Without a client nothing is sent and the step still answers 0.
    if (m_client)
        m_client->SetStrokeEnable(m_enable);
    return 0;
}

int32_t CMIDIXEnable::Execute()
{
    if (m_client)
        m_client->EnableUpstream(m_enable);
    return 0;
}

}  // namespace Kivo::ProtocolManager
