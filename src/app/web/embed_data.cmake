# Writes the page's built-in files as C++ byte arrays:
#   cmake -DSETTINGS=data/VORELLA.INI -DREAD_ME=data/READVRL.TXT -DOUTPUT=web_data.cpp -P embed_data.cmake
function(byte_array path name result)
  file(READ ${path} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  file(SIZE ${path} size)
  set(${result} "constexpr unsigned char ${name}[${size} + 1] = {${bytes}0};\n" PARENT_SCOPE)
endfunction()

byte_array(${SETTINGS} settings_bytes settings)
byte_array(${READ_ME} read_me_bytes read_me)
file(SIZE ${SETTINGS} settings_size)
file(SIZE ${READ_ME} read_me_size)
file(WRITE ${OUTPUT}.new
  "// Made by embed_data.cmake from data/: the page's default settings and read-me.\n"
  "#include \"platform/web/web_storage.h\"\n\n"
  "namespace vorella {\n\nnamespace {\n\n"
  "${settings}${read_me}"
  "\n}  // namespace\n\n"
  "const std::string_view built_in_settings(reinterpret_cast<const char*>(settings_bytes), ${settings_size});\n"
  "const std::string_view built_in_read_me(reinterpret_cast<const char*>(read_me_bytes), ${read_me_size});\n\n"
  "}  // namespace vorella\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
