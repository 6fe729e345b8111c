#pragma once
// The main frame's rows of the command table: the menu bar's commands, the accelerators and
// the buttons the frame and its view answer, each with what it asks of the frame. The editor
// pages register the rows they handle themselves. GUI thread only.

#include <vector>

#include "src/main/logic/CommandTable.h"

namespace ShellLogic {

// What the frame's commands do; the frame implements it (most calls go on to its view),
// tests record the calls. An id is the command's own.
class IFrameCommands {
public:
    virtual ~IFrameCommands() = default;
    // Project files.
    virtual void OnNewProject(int id) = 0;
    virtual void OnOpenProject(int id) = 0;
    virtual void OnOpenDropped(int id) = 0;
    virtual void OnSaveProject() = 0;
    virtual void OnSaveProjectAs() = 0;
    virtual void OnCloseProject(int id) = 0;
    virtual void OnConsolidate() = 0;
    virtual void OnExit() = 0;
    virtual void OnAbout() = 0;
    virtual void OnUndo() = 0;
    virtual void OnRedo() = 0;
    // The view's commands.
    virtual void OnImportAuto() = 0;
    virtual void OnImportManual() = 0;
    virtual void OnImportSingle() = 0;
    virtual void OnImportFolder() = 0;
    virtual void OnImportSelection() = 0;
    virtual void OnEncodeAndTransfer() = 0;
    virtual void OnEncodeOnly() = 0;
    virtual void OnShowSettings() = 0;
    virtual void OnSelectAll() = 0;
    virtual void OnRemoveSample() = 0;
    virtual void OnCopyZone() = 0;
    virtual void OnPasteZone() = 0;
    virtual void OnAdvancedMode(bool on) = 0;
    virtual void OnToggleRecord() = 0;
    virtual void OnPlay(bool noLoop) = 0;
    virtual void OnStopPlay() = 0;
    virtual void OnTransferInstrument() = 0;
};

// Appends the frame's rows, in the order the frame binds them.
void RegisterFrameCommands(CCommandTable& table, IFrameCommands& host);

// The child controls' fixed arrow-key commands (kArrowCommandFirst onwards), which come
// before the table's accelerators in the child controls' table.
struct SArrowKey {
    SKey m_key;
    int m_id;
};
const std::vector<SArrowKey>& ArrowKeys();

}  // namespace ShellLogic
