# Fails when a window file edits the project: the pages and the main view lay out, bind and
# show; every edit of the project runs in an engine (src/tab/logic, src/tab/simple/logic,
# src/main/logic) that is
# tested without a display. Fails too when a window file reaches the installed project manager,
# its project or the GUI host itself rather than through its page context. Reports each
# offending line as file:line.
# Run as: cmake -DROOT=<source folder> -P CheckWindowEdits.cmake

# The window folders, each read without its sub-folders (the engines live below them).
set(window_folders "src/tab" "src/tab/simple" "src/main/view")

# Calls that edit the project, matched on code with its // comment removed.
set(edit_calls
  # The project's value setters.
  "(->|\\.)(Set|Reset)(StrokeParam|StrokeParamValue|StrokeParamWithRules|SelectedStrokesParam|ZoneParam|ZoneParamAt|ZoneParamValue|SelectedZonesParam|MediaFileParam|MediaFileEnabled|FocusMediaFileParam|NoteParam|NoteParamAt|NoteParamOn|FocusNoteParam|InstrumentParam|InstrumentParamValue|PresetParam|SystemParam|StrokeEnabled|ZoneEnabled|ZoneEnabledRaw|FocusZoneKeyParam)[ ]*\\("
  # Its strokes, zones and media files.
  "(->|\\.)(AddStroke|AddStrokeAndUpdate|CreateStroke|CopyStrokeToKey|CopyFocusStrokeToKey|MoveStroke|MoveSelectedStrokes|RemoveStroke|RemoveMediaFileStrokes)[ ]*\\("
  "(->|\\.)(AddZone|AddZoneCopyAtKey|CopyZoneToKey|CopySelectedZonesToKey|MoveZone|MoveSelectedZones|RemoveZoneAtKey|JoinZoneAbove|JoinZoneBelow|DetachZoneAbove|DetachZoneBelow|FitZoneRange|ReleaseZoneRange|HandOverZoneRange|CloseZoneGap|TransposeZones|AddMediaFile|RemoveMediaFile)[ ]*\\("
  # The project manager's edits of the whole project.
  "(->|\\.)(ReplaceProject|RelinkMissingMedia|NameAfterFirstMedia|CollectMedia)[ ]*\\("
  # The loop helper's writes (its loop start setter shares its name with the loop engine's).
  "(->|\\.)(ScaleShortLoop|AdjustShortLoopCycles|ResetShortLoopToCycle|FitLoopToCycles|SetLoopLength|SetStop|SetLoopXFade|SetFadeOutLength)[ ]*\\("
  # A stroke's edit bracket, and the pages' old helpers over the selected strokes.
  "(^|[^A-Za-z0-9_])CStrokeEdit([^A-Za-z0-9_]|$)"
  "(^|[^A-Za-z0-9_])(ApplyToSelectedStrokes|ApplyStrokeParam|StepStrokeParam)[ ]*\\(")

# Reaches for the process-wide manager, its project and the host: a page asks Context(), the
# view its own context.
set(process_calls
  "(^|[^A-Za-z0-9_])CProjectManager[ ]*::[ ]*Get[ ]*\\("
  "(^|[^A-Za-z0-9_])GetCurrentProject[ ]*\\("
  "(^|[^A-Za-z0-9_])GetGuiHost[ ]*\\("
  "(^|[^A-Za-z0-9_])TService[ ]*<[ ]*(Project::|Kivo::)?(CProjectManager|IGuiHost)[ ]*>")

set(offenders "")
set(reaches "")
foreach(folder IN LISTS window_folders)
  file(GLOB sources RELATIVE ${ROOT} ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
  list(SORT sources)
  foreach(source IN LISTS sources)
    file(READ ${ROOT}/${source} text)
    # One list element a line: characters that split or join list elements are masked.
    string(REPLACE "\\" "<bs>" text "${text}")
    string(REPLACE ";" "<sc>" text "${text}")
    string(REPLACE "[" "<lb>" text "${text}")
    string(REPLACE "]" "<rb>" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      string(REGEX REPLACE "//.*$" "" code "${line}")
      # Calls into the one-page editor's engine (its member m_edits) are what the window should make.
      string(REGEX REPLACE "(^|[^A-Za-z0-9_])m_edits\\." "\\1" code "${code}")
      string(STRIP "${line}" shown)
      foreach(kind IN ITEMS edit_calls:offenders process_calls:reaches)
        string(REPLACE ":" ";" kind "${kind}")
        list(GET kind 0 patterns)
        list(GET kind 1 found)
        foreach(pattern IN LISTS ${patterns})
          if(code MATCHES "${pattern}")
            list(APPEND ${found} "${source}:${number}: ${shown}")
            break()
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
endforeach()
# Prints the lines as they are (an error message would be wrapped).
function(print_lines lines)
  list(JOIN lines "\n" report)
  string(REPLACE "<sc>" ";" report "${report}")
  string(REPLACE "<bs>" "\\" report "${report}")
  string(REPLACE "<lb>" "[" report "${report}")
  string(REPLACE "<rb>" "]" report "${report}")
  message("${report}")
endfunction()
set(failure "")
if(offenders)
  print_lines("${offenders}")
  list(LENGTH offenders count)
  string(APPEND failure "${count} edits of the project in window files: edit through the page and view engines "
    "(src/tab/logic, src/tab/simple/logic, src/main/logic).")
endif()
if(reaches)
  print_lines("${reaches}")
  list(LENGTH reaches count)
  if(failure)
    string(APPEND failure "\n")
  endif()
  string(APPEND failure "${count} reaches for the installed project manager, its project or the GUI host in "
    "window files: "
    "ask the page context (Context().Manager(), Context().Host(), Context().CurrentProject()).")
endif()
if(failure)
  message(FATAL_ERROR "${failure}")
endif()
