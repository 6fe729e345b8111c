/*
 * Forwards display commands to the protocol client and turns its send answers into kUIOk or
 * kUIRefused; the completions come back separately and go to the listener as results 0 to 4. The
 * depth follows accepted sends, not completions. Width starts at 0 and is filled by a successful
 * info reply, so until then SetText drops every text that is not empty.
 */
#include "kivo/uimanager/UIManager.h"

namespace Kivo::UIManager {

namespace {

// Client results 0 to 3 pass unchanged; anything else is 4.
int32_t MapResult(int32_t result)
{
    return result >= 0 && result <= 3 ? result : 4;
}

int32_t Answer(uint32_t clientResult)
{
    return clientResult == Kivo::Protocol::UI::kUISent ? kUIOk : kUIRefused;
}

}  // namespace

CUIManager::CUIManager(Tumo::Port::CPortUSBBase& port)
    : m_client(std::make_unique<Kivo::Protocol::UI::CUIProtocol>(port, this))
{
}

CUIManager::~CUIManager() = default;

int32_t CUIManager::Info()
{
    return Answer(m_client->QueryInfo());
}

int32_t CUIManager::Begin()
{
    if (m_client->Begin() != Kivo::Protocol::UI::kUISent)
        return kUIRefused;
    ++m_depth;
    return kUIOk;
}

int32_t CUIManager::End()
{
    if (m_client->End() != Kivo::Protocol::UI::kUISent)
        return kUIRefused;
    --m_depth;
    return kUIOk;
}

int32_t CUIManager::SetText(const wxString& text)
{
    wxString copy = text;
    // With a width of 12, "Synchronizing..." is cut to "Synchronizin" and sent, while another text
    // of 13 characters is dropped below.
    if (m_kind == kOneLineDisplay && m_width < kFullSyncWidth && copy.StartsWith("Synchronizing"))
        copy.Truncate(m_width);
    // A text the display cannot hold is dropped, and that is no error.
    if (copy.length() > m_width)
        return kUIOk;
    return Answer(m_client->Text(copy));
}

int32_t CUIManager::SetProgress(int32_t value)
{
    if (value != m_lastProgress) {
        m_client->Progress(value);  // a refusal is silent
        // Stored after a refusal too, so the same value is not sent again until another value or
        // ResetProgress comes between.
        m_lastProgress = value;
    }
    return kUIOk;
}

int32_t CUIManager::Shutdown()
{
    if (m_depth > 0) {
        // Must be set before End, so that the completion of this release is kept from the
        // listener.
        m_shuttingDown = true;
        End();
    }
    return kUIOk;
}

void CUIManager::OnBeginFinished(int32_t result)
{
    if (m_listener)
        m_listener->OnBegin(MapResult(result));
}

void CUIManager::OnEndFinished(int32_t result)
{
    if (m_shuttingDown || !m_listener)
        return;
    m_listener->OnEnd(MapResult(result));
}

void CUIManager::OnInfoFinished(int32_t result, uint32_t count, const Kivo::Protocol::UI::SDisplay* displays)
{
    // Only the first display counts; a failed or empty reply leaves the former kind and width in
    // place.
    if (result == 0 && count > 0 && displays) {
        m_kind = displays[0].second;
        m_width = static_cast<uint32_t>(displays[0].third);
    }
    if (m_listener)
        m_listener->OnInfo(MapResult(result), count, displays);
}

}  // namespace Kivo::UIManager
