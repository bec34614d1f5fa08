# Run at install time: writes the MATE screensaver entry, whose Exec names the screensaver
# program by its absolute path under the prefix of this install.
# In: VORELLA_ENTRY_TEMPLATE, VORELLA_HACK_RELATIVE, VORELLA_ENTRY_RELATIVE.
set(VORELLA_HACK "${CMAKE_INSTALL_PREFIX}/${VORELLA_HACK_RELATIVE}")
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${VORELLA_ENTRY_RELATIVE}")

# TryExec is a plain string value; Exec's program is quoted where it has to be, with the
# escapes of a quoted argument and then those of a string value on top.
set(program "${VORELLA_HACK}")
string(REPLACE "\\" "\\\\\\\\" program "${program}")
string(REPLACE "\"" "\\\\\"" program "${program}")
string(REPLACE "`" "\\\\`" program "${program}")
string(REPLACE "$" "\\\\$" program "${program}")
string(REPLACE "%" "%%" program "${program}")
if(NOT VORELLA_HACK MATCHES "^[A-Za-z0-9/._+-]*$")
  set(program "\"${program}\"")
endif()
set(VORELLA_HACK_EXEC "${program}")
string(REPLACE "\\" "\\\\" VORELLA_HACK_TRY "${VORELLA_HACK}")

message(STATUS "Installing: ${entry}")
# Its mode is a data file's whatever the checkout's umask gave the template.
configure_file("${VORELLA_ENTRY_TEMPLATE}" "${entry}" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# In install_manifest.txt too, so that make uninstall removes it with the rest.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
