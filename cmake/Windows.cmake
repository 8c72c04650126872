# What the Windows build does differently, included after the framework is
# found.

# Debian's framework is built without its bundled libpng and libjpeg, and
# there are no MinGW builds of them. The graphics module is compiled from a
# copy made in the build tree in which the two codec sources are replaced by
# ones that recognise no data; the rest of the module is Debian's, unchanged.
get_target_property(_vesk_modules juce::juce_graphics INTERFACE_JUCE_MODULE_PATH)
set(_vesk_graphics_copy ${CMAKE_BINARY_DIR}/juce-modules/juce_graphics)
if(NOT EXISTS ${_vesk_graphics_copy}/juce_graphics.cpp)
    file(COPY ${_vesk_modules}/juce_graphics DESTINATION ${CMAKE_BINARY_DIR}/juce-modules)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/PngCodecOmitted.cpp
    ${_vesk_graphics_copy}/image_formats/juce_PNGLoader.cpp COPYONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/JpegCodecOmitted.cpp
    ${_vesk_graphics_copy}/image_formats/juce_JPEGLoader.cpp COPYONLY)
set_property(TARGET juce_graphics PROPERTY INTERFACE_SOURCES ${_vesk_graphics_copy}/juce_graphics.cpp)
unset(_vesk_modules)
unset(_vesk_graphics_copy)

# The benchmarks measure the Linux build.
set(VESK_BUILD_BENCHMARKS OFF)
