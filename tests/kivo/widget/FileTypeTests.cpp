/*
 * Checks SFileType, a description with its file extensions, and CompleteDialogPath, which turns
 * the path chosen in a file dialog into the one to use. The two flags of CompleteDialogPath are,
 * in order, multiple selection and save mode.
 */
#include <gtest/gtest.h>

#include "kivo/widget/FileType.h"

using Kivo::Widget::CompleteDialogPath;
using Kivo::Widget::SFileType;

TEST(FileType, Wildcard)
{
    // This is the wxWidgets filter format: the text shown, a bar, then the patterns separated by
    // semicolons.
    EXPECT_EQ(SFileType(wxS("Sound files"), wxS("wav"), wxS("aif")).GetWildcard(), "Sound files (*.wav;*.aif)|*.wav;*.aif");
    EXPECT_EQ(SFileType(wxString(), wxS("wav")).GetWildcard(), "(*.wav)|*.wav");
    EXPECT_EQ(SFileType().GetWildcard(), "");
    // An empty extension still counts as one and yields the pattern "*.", whereas a type without
    // extensions yields an empty wildcard.
    EXPECT_EQ(SFileType(wxS("Sound files"), wxString()).GetWildcard(), "Sound files (*.)|*.");
}

TEST(FileType, ExtensionsAreUniqueWithoutRegardToCase)
{
    SFileType type(wxS("Sound"), wxS("wav"), wxS("WAV"));
    ASSERT_EQ(type.m_extensions.size(), 1u);
    EXPECT_EQ(type.GetFirstExtension(), "wav");
    type.AddExtension(wxS("Aif"));
    type.AddExtension(wxS("aIF"));
    EXPECT_EQ(type.m_extensions.size(), 2u);
    EXPECT_TRUE(type.HasExtension(wxS("AIF")));
    // Extensions are compared whole, so "aif" does not cover "aiff".
    EXPECT_FALSE(type.HasExtension(wxS("aiff")));
}

TEST(FileType, EmptyTypeHasNoFirstExtension)
{
    EXPECT_EQ(SFileType().GetFirstExtension(), "");
}

TEST(FileType, SavePathCompletion)
{
    const SFileType project(wxS("Project"), wxS("vsmpproj"));
    struct SCase {
        const char* chosen;
        const char* expected;
    };
    // An extension that already fits is kept as typed, whatever its case, and a foreign one stays
    // with the right one added after it. Dots in folder names do not count as an extension. An
    // empty path stays empty instead of becoming a bare ".vsmpproj".
    const SCase cases[] = {
        {"/home/u/song", "/home/u/song.vsmpproj"},
        {"/home/u/song.VSMPPROJ", "/home/u/song.VSMPPROJ"},
        {"/home/u/song.vsmpproj", "/home/u/song.vsmpproj"},
        {"/home/u/song.txt", "/home/u/song.txt.vsmpproj"},
        {"/home/u.v1/song", "/home/u.v1/song.vsmpproj"},
        {"/home/my.vsmpproj/song", "/home/my.vsmpproj/song.vsmpproj"},
        {"song", "song.vsmpproj"},
        {"", ""},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CompleteDialogPath(wxString::FromUTF8(c.chosen), false, true, project), wxString::FromUTF8(c.expected))
            << c.chosen;
}

TEST(FileType, OpenModeAndMultipleSelection)
{
    const SFileType project(wxS("Project"), wxS("vsmpproj"));
    EXPECT_EQ(CompleteDialogPath(wxS("/a/song"), false, false, project), "/a/song");
    EXPECT_EQ(CompleteDialogPath(wxS("/a/song.txt"), false, false, project), "/a/song.txt");
    // With multiple selection the result is empty, in open and save mode alike.
    EXPECT_EQ(CompleteDialogPath(wxS("/a/song"), true, false, project), "");
    EXPECT_EQ(CompleteDialogPath(wxS("/a/song"), true, true, project), "");
}

TEST(FileType, SaveWithoutExtensionsLeavesThePath)
{
    // Appending "." and an absent extension would make "song." out of "song".
    EXPECT_EQ(CompleteDialogPath(wxS("/a/song"), false, true, SFileType()), "/a/song");
}
