#include "ZephaneEditor.h"

void ZephaneEditor::drawCardAnimation(juce::Graphics&) {}
