# Packs the Windows program into a zip: kalupa.exe, the skins and their colour
# schemes, and the read-me, in one folder. Run with cmake -P and
#   -DPROGRAM=<kalupa.exe> -DSKINS=<skins folder> -DREADME=<README.txt>
#   -DSTAGE=<a folder to gather them in> -DZIP=<the zip to write>
get_filename_component(folderName "${STAGE}" NAME)
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
file(GLOB skins "${SKINS}/*.bmp" "${SKINS}/*.jpg" "${SKINS}/*.gif" "${SKINS}/*.dat")
file(COPY "${PROGRAM}" ${skins} DESTINATION "${STAGE}")
# Notepad of every Windows version shows the read-me right with CRLF lines.
file(READ "${README}" readme)
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE "${STAGE}/README.txt" "${readme}")
get_filename_component(parent "${STAGE}" DIRECTORY)
file(REMOVE "${ZIP}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip "${folderName}"
  WORKING_DIRECTORY "${parent}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Could not write ${ZIP}")
endif()
