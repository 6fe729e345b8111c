#pragma once
#include <gtest/gtest.h>
#include <wx/string.h>

// wx asserts become test failures, never dialogs or aborts.
inline void VaskTestAssertHandler(const wxString& file, int line, const wxString& func,
                                  const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}
