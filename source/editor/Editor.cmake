# The plug-in window and its artwork.
target_sources(telleran_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ZephaneEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImagePreparation.cpp)

# The pictures in assets/ are made by tools/artwork/make_artwork.py and committed, so a build
# needs only the files. Resource names are the file names with the dot as an underscore.
juce_add_binary_data(telleran_artwork
    NAMESPACE BinaryData
    HEADER_NAME BinaryData.h
    SOURCES
        ${PROJECT_SOURCE_DIR}/assets/IvoryFieldBackdrop.png
        ${PROJECT_SOURCE_DIR}/assets/IvoryFieldSprites.png
        ${PROJECT_SOURCE_DIR}/assets/ZephaneKnob.png
        ${PROJECT_SOURCE_DIR}/assets/ZephaneLed.png
        ${PROJECT_SOURCE_DIR}/assets/ZephanePokerCard.png
        ${PROJECT_SOURCE_DIR}/assets/ZephaneSolarFootage.png
        ${PROJECT_SOURCE_DIR}/assets/ZephaneSolarPale.png
        ${PROJECT_SOURCE_DIR}/assets/ZephaneSunspots.jpg)
set_target_properties(telleran_artwork PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(telleran_core PUBLIC telleran_artwork)
