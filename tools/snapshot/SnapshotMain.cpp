// Renders a product's window in-process to a PNG: no host and no display needed.
//   telleran-snapshot <variant> <width>x<height> <out.png>
#include "processor/PyrelleFinish.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

// Returns 0 once the image is written, 1 if the file cannot be written and 2 for a wrong number of
// arguments.
int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: telleran-snapshot <variant: -1 full chain, 0-4 a section> <width>x<height> <out.png>\n";
        return 2;
    }
    // JUCE has to be running before an editor is created. Declared first, it is destroyed last,
    // after the editor and then the processor.
    juce::ScopedJuceInitialiser_GUI gui;
    const int variant = juce::String(argv[1]).getIntValue();
    const juce::String size(argv[2]);
    // "900x600" gives 900 and 600.
    const int width = size.upToFirstOccurrenceOf("x", false, false).getIntValue();
    const int height = size.fromFirstOccurrenceOf("x", false, false).getIntValue();

    PyrelleFinish processor(variant);
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    editor->setSize(width, height);
    const auto image = editor->createComponentSnapshot(editor->getLocalBounds());

    // An absolute path in the argument is taken as it is.
    juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(argv[3]);
    // The stream appends to an existing file, so an old image would otherwise stay in front of the
    // new one.
    out.deleteFile();
    juce::FileOutputStream stream(out);
    juce::PNGImageFormat png;
    if (!stream.openedOk() || !png.writeImageToStream(image, stream))
    {
        std::cerr << "cannot write " << out.getFullPathName() << "\n";
        return 1;
    }
    std::cout << out.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return 0;
}
