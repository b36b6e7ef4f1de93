# Compiler, linker and output settings that hold for every target.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Scores are the same to the last bit on every machine, so multiply and add are never fused.
add_compile_options(-Wall -Wextra -Werror -ffp-contract=off -fno-semantic-interposition -fno-plt)

set(ZOR_SANITIZE "" CACHE STRING "Sanitizers to build with, as given to -fsanitize")
if(ZOR_SANITIZE)
  add_compile_options(-fsanitize=${ZOR_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=${ZOR_SANITIZE})
else()
  add_link_options(LINKER:--no-undefined)
endif()

# The build tree has the shape of an installation, and in both the files find each other by
# relative paths.
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_INSTALL_LIBDIR lib)
set(CMAKE_INSTALL_RPATH "$ORIGIN;$ORIGIN/../lib")
