#include "ZephaneEditor.h"

void ZephaneEditor::drawSectionScene(juce::Graphics&, int) {}
