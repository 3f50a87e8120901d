#include "editor/scenes/ScenePicture.h"

ScenePicture::ScenePicture(const juce::Image& source)
{
    if (!source.isValid())
        return;
    // Software images keep their pixels where BitmapData found them for as long as they live.
    image = source.getFormat() == juce::Image::ARGB ? source
                                                     : source.convertedToFormat(juce::Image::ARGB);
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    if (data.pixelStride != 4)
        return;
    texture = {reinterpret_cast<const raster::Pixel*>(data.data), data.width, data.height, data.lineStride / 4};
}
