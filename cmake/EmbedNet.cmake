# quorlin_embed_net(TARGET FUNCTION FILE): builds the bytes of a net file into the target's
# read-only data, returned by std::string_view strong::nnue::FUNCTION() noexcept (empty when FILE
# is empty: a build without that net). g++ 12 has no #embed: a generated source includes the file
# with the assembler's .incbin, and depends on it, so that a new net rebuilds the object and
# every program linked with it.
function(quorlin_embed_net target function file)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/embedded_${function}.cpp)
  if(file)
    if(file MATCHES "[\"\\\\\n]")
      message(FATAL_ERROR "quorlin_embed_net: the path '${file}' holds a quote, a backslash or a line feed")
    endif()
    set(symbol quorlin_net_${function})
    file(CONFIGURE OUTPUT ${source} @ONLY CONTENT [[
// Made by the build (cmake/EmbedNet.cmake): the bytes of @file@.
#include <cstddef>
#include <string_view>

asm(".section .rodata\n"
    ".balign 64\n"
    ".globl @symbol@\n"
    ".hidden @symbol@\n"
    "@symbol@:\n"
    ".incbin \"@file@\"\n"
    ".globl @symbol@_end\n"
    ".hidden @symbol@_end\n"
    "@symbol@_end:\n"
    ".previous\n");

extern "C" __attribute__((visibility("hidden"))) const char @symbol@[];
extern "C" __attribute__((visibility("hidden"))) const char @symbol@_end[];

namespace strong::nnue {
std::string_view @function@() noexcept {
  return {@symbol@, static_cast<std::size_t>(@symbol@_end - @symbol@)};
}
}  // namespace strong::nnue
]])
    set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS ${file})
    # The file as a source too, so that a net made by a command of the same folder is made first.
    target_sources(${target} PRIVATE ${source} ${file})
  else()
    file(CONFIGURE OUTPUT ${source} @ONLY CONTENT [[
// Made by the build (cmake/EmbedNet.cmake): this build holds no net for @function@.
#include <string_view>

namespace strong::nnue {
std::string_view @function@() noexcept { return {}; }
}  // namespace strong::nnue
]])
    target_sources(${target} PRIVATE ${source})
  endif()
endfunction()
