# Run by `cmake --install`: the command-line link and the desktop entry.
# The caller sets kalupaInstallDir, kalupaBinDir, kalupaApplicationsDir (each
# absolute, or relative to the install prefix), kalupaDesktopTemplate and
# kalupaDesktopStaged. Files go under $ENV{DESTDIR} when it is set, and name
# the final paths without it, as a staged install must.

function(KalupaUnderPrefix path outputVariable)
  if(NOT IS_ABSOLUTE "${path}")
    set(path "${CMAKE_INSTALL_PREFIX}/${path}")
  endif()
  cmake_path(NORMAL_PATH path)
  string(REGEX REPLACE "(.)/$" "\\1" path "${path}")
  set(${outputVariable} "${path}" PARENT_SCOPE)
endfunction()

# A desktop entry's string values escape a backslash and the control
# characters a path could hold.
function(KalupaDesktopString text outputVariable)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  set(${outputVariable} "${text}" PARENT_SCOPE)
endfunction()

# Exec is a command line: a path with a space or a shell character is quoted,
# with ", `, $ and \ escaped inside the quotes; % starts a field code, so it is
# doubled. The string escaping then applies on top.
function(KalupaDesktopCommand path outputVariable)
  if(path MATCHES "[^A-Za-z0-9/._+,:@=-]")
    string(REPLACE "\\" "\\\\" path "${path}")
    string(REPLACE "\"" "\\\"" path "${path}")
    string(REPLACE "`" "\\`" path "${path}")
    string(REPLACE "$" "\\$" path "${path}")
    set(path "\"${path}\"")
  endif()
  string(REPLACE "%" "%%" path "${path}")
  KalupaDesktopString("${path}" path)
  set(${outputVariable} "${path}" PARENT_SCOPE)
endfunction()

KalupaUnderPrefix("${kalupaInstallDir}" programFolder)
KalupaUnderPrefix("${kalupaBinDir}" binFolder)
KalupaUnderPrefix("${kalupaApplicationsDir}" applicationsFolder)
set(executable "${programFolder}/kalupa")
set(link "${binFolder}/kalupa")
set(stagedLink "$ENV{DESTDIR}${link}")

# The link is replaced when it is one; a file of the user's own in its place
# is left alone.
if(EXISTS "${stagedLink}" AND NOT IS_SYMLINK "${stagedLink}")
  message(WARNING "${stagedLink} is not a link; left as it is. The program is ${executable}.")
else()
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${binFolder}")
  file(CREATE_LINK "${executable}" "${stagedLink}" RESULT linkResult SYMBOLIC)
  if(NOT linkResult STREQUAL "0")
    message(FATAL_ERROR "Cannot make the link ${stagedLink}: ${linkResult}")
  endif()
  message(STATUS "Installing: ${stagedLink} -> ${executable}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${link}")
endif()

KalupaDesktopCommand("${executable}" kalupaExec)
KalupaDesktopString("${executable}" kalupaTryExec)
configure_file("${kalupaDesktopTemplate}" "${kalupaDesktopStaged}" @ONLY)
file(INSTALL DESTINATION "${applicationsFolder}" TYPE FILE FILES "${kalupaDesktopStaged}")
