#include "editor/scenes/ScenePicture.h"

ScenePicture::ScenePicture(const juce::Image& source, Rows findRows)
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
    if (findRows == Rows::skipped)
        return;

    auto extents = std::make_shared<std::vector<raster::RowExtent>>((size_t)texture.height);
    for (int y = 0; y < texture.height; ++y)
    {
        const auto* row = texture.pixels + (std::ptrdiff_t)y * texture.stride;
        int first = 0, end = texture.width;
        while (first < end && (row[first] >> 24) == 0)
            ++first;
        while (end > first && (row[end - 1] >> 24) == 0)
            --end;
        (*extents)[(size_t)y] = {first, end};
    }
    rows = extents;
    texture.rows = rows->data();
}
