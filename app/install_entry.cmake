# Run by `cmake --install`: the program folder (the executable and the skins),
# the command-line link, the desktop entry and its icon in the hicolor theme,
# and with KALUPA_AUTOSTART=1 in the environment a copy of the entry in
# $XDG_CONFIG_HOME/autostart. The caller sets kalupaInstallDir, kalupaBinDir,
# kalupaApplicationsDir, kalupaIconsDir (each absolute, relative to the
# install prefix, or empty for the default under the installing user's
# ~/.local), kalupaExecutable, kalupaSkins (a list), kalupaProgramFiles (the
# other files that go beside it, such as the KWin script) and kalupaIconTheme
# (the hicolor folder of the icons; the four may be left out to make only the
# link and the entry), kalupaDesktopTemplate, kalupaDesktopStaged,
# kalupaShellExtension (the folder that holds the GNOME Shell extension in each
# of its forms; may be left out) and kalupaShellExtensionNote (the file that
# gets the sentence saying which form went in and why). Files go under
# $ENV{DESTDIR} when it is set, and name the final paths without it, as a
# staged install must.

# KalupaFolder(<value> <default under ~/.local> <output variable>)
function(KalupaFolder path default outputVariable)
  if(path STREQUAL "")
    set(path "${default}")
    if(NOT "$ENV{HOME}" STREQUAL "")
      set(path "$ENV{HOME}/.local/${default}")
    endif()
  endif()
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

KalupaFolder("${kalupaInstallDir}" lib/kalupa programFolder)
KalupaFolder("${kalupaBinDir}" bin binFolder)
KalupaFolder("${kalupaApplicationsDir}" share/applications applicationsFolder)
KalupaFolder("${kalupaIconsDir}" share/icons iconsFolder)
set(executable "${programFolder}/kalupa")
if(kalupaExecutable)
  file(INSTALL DESTINATION "${programFolder}" TYPE EXECUTABLE FILES "${kalupaExecutable}")
  file(INSTALL DESTINATION "${programFolder}" TYPE FILE FILES ${kalupaSkins} ${kalupaProgramFiles})
endif()
# The entry names its icon, kalupa, which menus and the autostart list look
# for in the hicolor theme at the size they draw.
if(kalupaIconTheme)
  file(INSTALL "${kalupaIconTheme}/" DESTINATION "${iconsFolder}/hicolor")
endif()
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

# Started with the desktop session: the same entry in the user's autostart folder.
if("$ENV{KALUPA_AUTOSTART}" STREQUAL "1")
  set(configFolder "$ENV{XDG_CONFIG_HOME}")
  if(NOT IS_ABSOLUTE "${configFolder}")
    set(configFolder "$ENV{HOME}/.config")
  endif()
  file(INSTALL DESTINATION "${configFolder}/autostart" TYPE FILE FILES "${kalupaDesktopStaged}")
endif()

# The GNOME Shell extension that tells the gauge where the pointer is under
# Wayland goes to the installing user's extensions folder; the user enables it.
# GNOME Shell 42 to 44 load an extension only in the `imports` form (shell-42)
# and 45 and later only as an ES module (shell-45), so the form is the one the
# GNOME Shell on PATH takes, by the version it prints ("GNOME Shell 43.9";
# development releases say "45.alpha"). Without a GNOME Shell to ask, or one
# that names no version, it is the module form, the one GNOME Shell has taken
# since 45. A shell that the form's metadata does not list calls the extension
# out of date and leaves it off; the note says so.
if(kalupaShellExtension)
  execute_process(COMMAND gnome-shell --version RESULT_VARIABLE shellResult OUTPUT_VARIABLE shellOutput
    ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE TIMEOUT 30)
  string(REGEX REPLACE "\n.*" "" shellOutput "${shellOutput}")
  set(shellMajor "")
  if(NOT shellResult MATCHES "^[0-9]+$")
    # Not started at all: the result is CMake's word for why.
    set(shellFound "no gnome-shell could be run (${shellResult})")
  elseif(shellResult STREQUAL "0" AND shellOutput MATCHES "^GNOME Shell (([0-9]+)[^ ]*)$")
    set(shellFound "the installed GNOME Shell is ${CMAKE_MATCH_1}")
    set(shellMajor "${CMAKE_MATCH_2}")
  else()
    set(shellFound
      "gnome-shell --version named no version (it printed \"${shellOutput}\" and ended with status ${shellResult})")
  endif()
  if(NOT shellMajor STREQUAL "" AND shellMajor LESS 45)
    set(extensionForm shell-42)
    set(extensionNote "the imports form, for GNOME Shell 42 to 44: ${shellFound}")
  else()
    set(extensionForm shell-45)
    set(extensionNote "the module form, for GNOME Shell 45 and later: ${shellFound}")
  endif()
  set(extensionSource "${kalupaShellExtension}/${extensionForm}/kalupa-pointer@kalupa")
  if(NOT shellMajor STREQUAL "")
    file(READ "${extensionSource}/metadata.json" metadata)
    string(JSON versionCount LENGTH "${metadata}" shell-version)
    set(listedVersions "")
    foreach(index RANGE 1 ${versionCount})
      math(EXPR index "${index} - 1")
      string(JSON version GET "${metadata}" shell-version ${index})
      list(APPEND listedVersions "${version}")
    endforeach()
    # list(FIND), as install scripts run without the policies that make IN_LIST an operator.
    list(FIND listedVersions "${shellMajor}" listedAt)
    if(listedAt EQUAL -1)
      list(JOIN listedVersions ", " listedVersions)
      string(APPEND extensionNote ", which this form does not name (it names ${listedVersions}), so GNOME "
        "Shell ${shellMajor} will call it out of date and leave it off")
    endif()
  endif()
  set(dataFolder "$ENV{XDG_DATA_HOME}")
  if(NOT IS_ABSOLUTE "${dataFolder}")
    set(dataFolder "$ENV{HOME}/.local/share")
  endif()
  file(INSTALL DESTINATION "${dataFolder}/gnome-shell/extensions" TYPE DIRECTORY
    FILES "${extensionSource}")
  message(STATUS "GNOME Shell extension: ${extensionNote}")
  if(kalupaShellExtensionNote)
    file(WRITE "${kalupaShellExtensionNote}" "${extensionNote}\n")
  endif()
endif()
