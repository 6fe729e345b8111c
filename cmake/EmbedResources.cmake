# Writes OUT, a C++ file that holds every file of FILES (paths relative to ROOT) as a byte
# array and a table of names. Run by the resources library's build step:
#   cmake -DROOT=... -DOUT=... -DFILES="a;b" -P EmbedResources.cmake
set(body "// Generated from the files under resources/: do not edit.\n#include \"resources/Resources.h\"\n\nnamespace {\n")
set(table "")
set(index 0)
foreach(name IN LISTS FILES)
  file(READ "${ROOT}/${name}" hex HEX)
  file(SIZE "${ROOT}/${name}" size)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND body "const unsigned char kData${index}[] = {\n${bytes}0};\n")
  string(APPEND table "    {\"${name}\", kData${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "}  // namespace\n\nnamespace Resources {\nextern const SResource kTable[];\nextern const size_t kTableSize;\nconst SResource kTable[] = {\n${table}};\nconst size_t kTableSize = ${index};\n}  // namespace Resources\n")
file(WRITE "${OUT}.tmp" "${body}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
