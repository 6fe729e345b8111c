# The window-edit check itself: on a planted tree it names each edit of the project and each
# reach for the installed manager, its project or the host in a window file by file and line, and leaves alone
# comments, the settings' setters, calls into the engines and the page context, and the
# engines' folders below the window folders; the same tree without the edits passes.
# Run as: cmake -DCHECK=<CheckWindowEdits.cmake> -DWORK=<scratch folder> -P CheckWindowEditsPlanted.cmake

file(REMOVE_RECURSE ${WORK})
set(page "void CTabPlanted::OnCheck(bool on)\n{\n    // project->SetSystemParam(kSystemLoopTrim, on) runs in the engine.\n    TabLogic::SetLoopTrimView(*project, on);\n    settings->SetMediaFilesDir(folder);\n")
set(view "void CViewPlanted::OnMenu(int key)\n{\n    ViewLogic::ExpandZones(*project, key);\n")
set(planted_page "    project->SetSelectedStrokesParam(kStrokeGain, value, EStrokeSet::kPlain);\n    if (a[0]) project.TransposeZones(1, -1);\n}\n")
set(planted_view "    ApplyStrokeParam(kStrokeDetune, value, EStrokeSet::kPlain);\n    Project::CStrokeEdit edit(*project, *stroke);\n}\n")
# Below the window folders edits are allowed (or not checked yet).
file(WRITE ${WORK}/src/tab/logic/Engine.cpp "void Edit(CProject& project) { project.TransposeZones(1, -1); }\n")
file(WRITE ${WORK}/src/tab/simple/logic/PageEdits.cpp "void Edit(CProject& project) { project.SetStrokeEnabled(1, true); }\n")
file(WRITE ${WORK}/src/tab/logic/PageContext.cpp
  "IGuiHost& CPageContext::Host() const { return Kivo::GetGuiHost(); }\nCProjectManager* Get() { return Project::CProjectManager::Get(); }\n")
# A page through its context.
file(WRITE ${WORK}/src/tab/TabContext.cpp
  "void CTabContext::OnFocus()\n{\n    // Not Kivo::GetGuiHost() nor CProjectManager::Get(): the page's context.\n    Context().Host().FocusCurrentTab();\n    Project::CProjectManager* manager = Context().Manager();\n}\n")

include(${CMAKE_CURRENT_LIST_DIR}/PlantedCheck.cmake)

# Without edits.
file(WRITE ${WORK}/src/tab/TabPlanted.cpp "${page}}\n")
file(WRITE ${WORK}/src/main/view/ViewPlanted.cpp "${view}}\n")
run_check(FALSE)

# With edits: each named by file and line, nothing else.
file(WRITE ${WORK}/src/tab/TabPlanted.cpp "${page}${planted_page}")
file(WRITE ${WORK}/src/main/view/ViewPlanted.cpp "${view}${planted_view}")
file(WRITE ${WORK}/src/tab/simple/TabSimplePlanted.cpp "void CTabSimple::On()\n{ project->SetStrokeEnabled(1, true);\n  m_edits.SetLoopXFade(shown);\n}\n")
file(WRITE ${WORK}/src/main/view/ViewReach.cpp
  "void CViewReach::Generate()\n{\n    m_pageContext.Host().FocusCurrentTab();\n    Project::CProjectManager* manager = Project::CProjectManager::Get();\n    Kivo::GetGuiHost().FocusCurrentTab();\n    Kivo::IGuiHost* host = Kivo::TService<Kivo::IGuiHost>::Get();\n    Project::CProject* project = Project::GetCurrentProject();\n    project = m_pageContext.CurrentProject();\n}\n")
run_check(TRUE)
expect_reported("${out}"
    "src/tab/TabPlanted.cpp:6: project->SetSelectedStrokesParam(kStrokeGain, value, EStrokeSet::kPlain);"
    "src/tab/TabPlanted.cpp:7: if (a[0]) project.TransposeZones(1, -1);"
    "src/main/view/ViewPlanted.cpp:4: ApplyStrokeParam(kStrokeDetune, value, EStrokeSet::kPlain);"
    "src/main/view/ViewPlanted.cpp:5: Project::CStrokeEdit edit(*project, *stroke);"
    "src/tab/simple/TabSimplePlanted.cpp:2: { project->SetStrokeEnabled(1, true);"
    "src/main/view/ViewReach.cpp:4: Project::CProjectManager* manager = Project::CProjectManager::Get();"
    "src/main/view/ViewReach.cpp:5: Kivo::GetGuiHost().FocusCurrentTab();"
    "src/main/view/ViewReach.cpp:6: Kivo::IGuiHost* host = Kivo::TService<Kivo::IGuiHost>::Get();"
    "src/main/view/ViewReach.cpp:7: Project::CProject* project = Project::GetCurrentProject();"
    "5 edits of the project in window files"
    "4 reaches for the installed project manager, its project or the GUI host"
    NOT ":3:" "ViewReach.cpp:8:" "ViewPlanted.cpp:2:" "SetMediaFilesDir" "Engine.cpp" "PageEdits.cpp"
    "SetLoopXFade" "TabContext.cpp" "PageContext.cpp")
file(REMOVE_RECURSE ${WORK})
