/*
 * Keeps one stroke held while the handle lives, and writes through the project by stroke id when
 * there is one, straight to the stroke otherwise.
 */
#include "project/StrokeEdit.h"

#include "project/Project.h"
#include "project/Stroke.h"
#include "project/SyncScope.h"

namespace Project {

CStrokeEdit::CStrokeEdit(CProject& project, CStroke& stroke)
    : m_scope(std::make_unique<CSyncScope>(project, 0)), m_project(&project), m_stroke(stroke)
{
    m_stroke.Retain();
}

CStrokeEdit::CStrokeEdit(CStroke& stroke) : m_project(nullptr), m_stroke(stroke)
{
    m_stroke.Retain();
}

CStrokeEdit::~CStrokeEdit()
{
    // The hold goes first, so a marker check that runs on the last release still falls inside the
    // open change scope.
    m_stroke.Release();
    m_scope.reset();
}

const CParamValue& CStrokeEdit::GetParam(int32_t id) const
{
    return m_stroke.GetParam(id);
}

int CStrokeEdit::SetParam(int32_t id, const CParamValue& value)
{
    if (m_project) {
        return m_project->SetStrokeParamValue(m_stroke.GetId(), id, value);
    }
    return m_stroke.SetParam(id, value);
}

}  // namespace Project
