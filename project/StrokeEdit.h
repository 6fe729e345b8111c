#pragma once
// An edit handle for one stroke: holds the stroke (its marker checks wait until the
// handle ends) and, with a project, keeps a change scope open for its whole life.

#include <cstdint>
#include <memory>

#include "project/ParamValue.h"

namespace Project {

class CProject;
class CStroke;
class CSyncScope;

class CStrokeEdit {
public:
    CStrokeEdit(CProject& project, CStroke& stroke);
    explicit CStrokeEdit(CStroke& stroke);
    ~CStrokeEdit();
    CStrokeEdit(const CStrokeEdit&) = delete;
    CStrokeEdit& operator=(const CStrokeEdit&) = delete;

    const CParamValue& GetParam(int32_t id) const;
    // With a project the change is recorded as a stroke change item; 0, 1 or 2.
    int SetParam(int32_t id, const CParamValue& value);

private:
    std::unique_ptr<CSyncScope> m_scope;
    CProject* m_project;
    CStroke& m_stroke;
};

}  // namespace Project
