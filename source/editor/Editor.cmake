# The plug-in window and its artwork.
target_sources(telleran_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ZephaneEditor.cpp)
