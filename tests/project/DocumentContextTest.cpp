// The document's process-wide objects answer through registry slots: what a guard or a
// Create installs is answered while it lives and gone afterwards, and every object answers
// cleanly while no project is current.

#include <gtest/gtest.h>

#include "ProjectTestSupport.h"
#include "kivo/app/Services.h"
#include "project/CurrentProject.h"
#include "project/FocusState.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/StrokeWarnings.h"
#include "project/System.h"
#include "project/UndoManager.h"
#include "project/Zone.h"
#include "project/ZoneClipboard.h"

namespace ProjectTest {
namespace {

using namespace Project;

// The Create/Destroy pairs install into the slot and leave it empty again; a guard's object
// is answered only for its life.
TEST(DocumentContext, SlotsAnswerOnlyWhatIsInstalled)
{
    // Nothing is left behind by the other tests of this binary.
    EXPECT_EQ(CProjectManager::Get(), nullptr);
    EXPECT_EQ(GetCurrentProject(), nullptr);
    EXPECT_EQ(CUndoManager::Get(), nullptr);
    EXPECT_EQ(CZoneClipboard::Get(), nullptr);
    EXPECT_EQ(CStrokeWarnings::Get(), nullptr);

    CUndoManager::Create();
    CZoneClipboard::Create();
    CStrokeWarnings::Create();
    CUndoManager* undo = CUndoManager::Get();
    CZoneClipboard* clipboard = CZoneClipboard::Get();
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(clipboard, nullptr);
    ASSERT_NE(CStrokeWarnings::Get(), nullptr);
    // A second Create keeps the undo and clipboard objects; warnings are replaced.
    CUndoManager::Create();
    CZoneClipboard::Create();
    EXPECT_EQ(CUndoManager::Get(), undo);
    EXPECT_EQ(CZoneClipboard::Get(), clipboard);
    {
        CUndoManager scopedUndo;
        CStrokeWarnings scopedWarnings;
        Kivo::TScopedService<CUndoManager> installUndo(scopedUndo);
        Kivo::TScopedService<CStrokeWarnings> installWarnings(scopedWarnings);
        Kivo::TScopedService<CZoneClipboard> noClipboard(nullptr);
        EXPECT_EQ(CUndoManager::Get(), &scopedUndo);
        EXPECT_EQ(CStrokeWarnings::Get(), &scopedWarnings);
        EXPECT_EQ(CZoneClipboard::Get(), nullptr);
    }
    EXPECT_EQ(CUndoManager::Get(), undo);
    EXPECT_EQ(CZoneClipboard::Get(), clipboard);
    CUndoManager::Destroy();
    CZoneClipboard::Destroy();
    CStrokeWarnings::Destroy();
    EXPECT_EQ(CUndoManager::Get(), nullptr);
    EXPECT_EQ(CZoneClipboard::Get(), nullptr);
    EXPECT_EQ(CStrokeWarnings::Get(), nullptr);
    CUndoManager::Destroy();  // nothing installed: nothing to do

    // The project manager is the current document for its life only.
    CClockGuard clock;
    {
        CProjectManager manager(nullptr);
        EXPECT_EQ(CProjectManager::Get(), &manager);
        EXPECT_EQ(GetCurrentProject(), &manager.GetProject());
        Kivo::TScopedService<CProjectManager> noManager(nullptr);
        EXPECT_EQ(GetCurrentProject(), nullptr);
    }
    EXPECT_EQ(CProjectManager::Get(), nullptr);
    EXPECT_EQ(GetCurrentProject(), nullptr);
}

// Undo, the clipboard and the stroke warnings without a current project: answers, no edits,
// no crash.
TEST(DocumentContext, WithoutAProjectEveryObjectAnswers)
{
    ASSERT_EQ(GetCurrentProject(), nullptr);
    CUndoManager undo;
    undo.Reset();
    undo.Undo();
    undo.Redo();
    EXPECT_EQ(undo.GetUndoCount(), 0);
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(undo.CanRedo());

    CZoneClipboard clipboard;
    EXPECT_EQ(clipboard.PrepareForPaste(), nullptr);
    EXPECT_TRUE(clipboard.Copy(CZone(60)));
    EXPECT_TRUE(clipboard.GetMediaCopies().empty());
    CZone* pasted = clipboard.PrepareForPaste();
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetInt(kZoneRootKey), 60);

    CStrokeWarnings warnings;  // follows the current document
    warnings.ClearAll();
    warnings.ClearZone(60);
    warnings.ClearStroke(1);
    EXPECT_FALSE(warnings.ZoneHasWarning(60));
    EXPECT_FALSE(warnings.StrokeHasWarning(1));
    EXPECT_EQ(warnings.GetZoneWarning(60), 0);
    EXPECT_EQ(warnings.GetFocusZoneWarning(0), 0);
}

// The system values and the focus state are the installed objects while a guard lives; the
// values written under a guard never reach the object answered afterwards.
TEST(DocumentContext, SystemValuesAndFocusStateFollowTheirSlots)
{
    CSystem* const before = CSystem::Get();
    const CParamValue half(EParamType::kFloat, 0.5);
    const CParamValue quarter(EParamType::kFloat, 0.25);
    {
        CProject project;
        CSystem outer;
        Kivo::TScopedService<CSystem> installOuter(outer);
        EXPECT_TRUE(project.SetSystemParam(kSystemVolume, half));
        {
            CSystem inner;
            CFocusState focus;
            focus.m_noteKey = 99;
            Kivo::TScopedService<CSystem> installInner(inner);
            Kivo::TScopedService<CFocusState> installFocus(focus);
            EXPECT_EQ(&CSystem::Create(), &inner);
            EXPECT_NE(project.GetSystemParam(kSystemVolume).GetNumber(), 0.5);
            EXPECT_TRUE(project.SetSystemParam(kSystemVolume, quarter));
            EXPECT_EQ(inner.GetParam(kSystemVolume).GetNumber(), 0.25);
            EXPECT_EQ(&project.GetFocusState(), &focus);
            EXPECT_EQ(focus.m_noteKey, project.GetFocusNoteKey());
        }
        EXPECT_EQ(CSystem::Get(), &outer);
        EXPECT_EQ(project.GetSystemParam(kSystemVolume).GetNumber(), 0.5);
    }
    EXPECT_EQ(CSystem::Get(), before);
}

}  // namespace
}  // namespace ProjectTest
