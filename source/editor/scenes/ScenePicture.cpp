#include "editor/scenes/ScenePicture.h"

#include <algorithm>
#include <cmath>

raster::Canvas canvasOf(const juce::Image& image)
{
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
    if (data.pixelStride != 4)
        return {};
    return {reinterpret_cast<raster::Pixel*>(data.data), image.getWidth(), image.getHeight(), data.lineStride / 4};
}

ScenePicture::ScenePicture(const juce::Image& source, Rows findRows)
{
    if (!source.isValid())
        return;
    // Software images keep their pixels where BitmapData found them for as long as they live.
    image = source.getFormat() == juce::Image::ARGB ? source
                                                     : source.convertedToFormat(juce::Image::ARGB);
    if (const juce::Image::BitmapData shared(image, juce::Image::BitmapData::readOnly);
        shared.pixelStride == 4 && shared.lineStride > 4 * shared.width)
    {
        // A piece of a larger sheet is copied out, so that its rows lie together in memory, not a
        // sheet's width apart: measured in a host, the Body sprite drew in a quarter less time so.
        image = image.createCopy();
    }
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    if (data.pixelStride != 4)
        return;
    texture = {reinterpret_cast<const raster::Pixel*>(data.data), data.width, data.height, data.lineStride / 4};

    // Each row's extent, found from both ends, passes over the transparent pixels only; the farthest
    // pixel from the centre that is not transparent lies at one end of its row.
    std::vector<raster::RowExtent> extents((size_t)texture.height);
    const float cx = 0.5f * (float)(texture.width - 1), cy = 0.5f * (float)(texture.height - 1);
    float reach = 0.0f;
    for (int y = 0; y < texture.height; ++y)
    {
        const auto* row = texture.pixels + (std::ptrdiff_t)y * texture.stride;
        int first = 0, end = texture.width;
        while (first < end && (row[first] >> 24) == 0)
            ++first;
        while (end > first && (row[end - 1] >> 24) == 0)
            --end;
        extents[(size_t)y] = {first, end};
        if (first < end)
            reach = std::max(reach, std::hypot(std::max(cx - (float)first, (float)(end - 1) - cx), (float)y - cy));
    }
    texture.reach = reach;
    if (findRows == Rows::skipped)
        return;
    rows = std::make_shared<std::vector<raster::RowExtent>>(std::move(extents));
    texture.rows = rows->data();
}
