#pragma once
// The instrument's display as the protocol manager uses it: begin and end with their
// nesting depth, texts fitted to the display, progress without repeats, and the client's
// completions passed on to one listener. GUI thread only.

#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "kivo/protocol/ui/UIProtocol.h"

namespace Kivo::UIManager {

// Answers of the command operations.
enum EUIResult : int32_t {
    kUIOk = 0,
    kUIRefused = 2,
};

class ICommand {
public:
    virtual int32_t Info() = 0;
    virtual int32_t Begin() = 0;
    virtual int32_t End() = 0;
    virtual int32_t SetText(const wxString& text) = 0;
    virtual int32_t SetProgress(int32_t value) = 0;
    // Releases the display when it is held, without reporting the answer.
    virtual int32_t Shutdown() = 0;
    virtual ~ICommand() = default;
};

class ICallback {
public:
    virtual void OnInfo(int32_t result, uint32_t count, const Kivo::Protocol::UI::SDisplay* displays) = 0;
    virtual void OnBegin(int32_t result) = 0;
    virtual void OnEnd(int32_t result) = 0;
    virtual ~ICallback() = default;
};

class CUIManager : public Kivo::Protocol::UI::IUIFinish, public ICommand {
public:
    // Display kind of a one-line display; shorter ones get a cut "Synchronizing...".
    static constexpr int32_t kOneLineDisplay = 1;
    static constexpr uint32_t kFullSyncWidth = 16;

    explicit CUIManager(Tumo::Port::CPortUSBBase& port);
    ~CUIManager() override;
    CUIManager(const CUIManager&) = delete;
    CUIManager& operator=(const CUIManager&) = delete;

    void SetCallback(ICallback* listener) { m_listener = listener; }
    // The next SetProgress is sent whatever its value.
    void ResetProgress() { m_lastProgress = -1; }

    int32_t Info() override;
    int32_t Begin() override;
    int32_t End() override;
    int32_t SetText(const wxString& text) override;
    int32_t SetProgress(int32_t value) override;
    int32_t Shutdown() override;

    void OnBeginFinished(int32_t result) override;
    void OnEndFinished(int32_t result) override;
    void OnInfoFinished(int32_t result, uint32_t count, const Kivo::Protocol::UI::SDisplay* displays) override;

    int32_t GetDepth() const { return m_depth; }
    uint32_t GetWidth() const { return m_width; }
    int32_t GetKind() const { return m_kind; }
    Kivo::Protocol::UI::CUIProtocol& GetClient() { return *m_client; }

private:
    ICallback* m_listener = nullptr;  // not owned
    std::unique_ptr<Kivo::Protocol::UI::CUIProtocol> m_client;
    int32_t m_lastProgress = -1;
    int32_t m_depth = 0;  // begins sent minus ends sent
    bool m_shuttingDown = false;
    uint32_t m_width = 0;
    int32_t m_kind = 0;
};

}  // namespace Kivo::UIManager
