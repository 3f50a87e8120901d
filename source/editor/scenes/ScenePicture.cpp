#include "editor/scenes/ScenePicture.h"

#include <algorithm>
#include <cmath>

ScenePicture::ScenePicture(const juce::Image& source, Rows findRows)
{
    if (!source.isValid())
        return;
    // Software images keep their pixels where BitmapData found them for as long as they live.
    image = source.getFormat() == juce::Image::ARGB ? source
                                                     : source.convertedToFormat(juce::Image::ARGB);
    if (findRows == Rows::found)
    {
        // A piece of a larger sheet drawn upright is copied out, so that its rows lie together in
        // memory, not a sheet's width apart: measured in a host, the Body sprite drew in a quarter
        // less time so. The turned reels did not gain, and keep the sheet's pixels.
        const juce::Image::BitmapData shared(image, juce::Image::BitmapData::readOnly);
        if (shared.pixelStride == 4 && shared.lineStride > 4 * shared.width)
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

ScenePicture ScenePicture::halved() const
{
    const int w = texture.width / 2, h = texture.height / 2;
    if (!texture.isValid() || w == 0 || h == 0)
        return {};
    juce::Image half(juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    {
        const juce::Image::BitmapData data(half, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
        {
            const auto* top = texture.pixels + (std::ptrdiff_t)(2 * y) * texture.stride;
            const auto* bottom = top + texture.stride;
            auto* out = reinterpret_cast<raster::Pixel*>(data.getLinePointer(y));
            // Two channels at a time, each sum in 16 bits of its own.
            constexpr raster::Pixel pairs = 0x00ff00ffu, rounding = 0x00020002u;
            for (int x = 0; x < w; ++x)
            {
                const raster::Pixel a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
                const auto low = (a & pairs) + (b & pairs) + (c & pairs) + (d & pairs) + rounding;
                const auto high = ((a >> 8) & pairs) + ((b >> 8) & pairs) + ((c >> 8) & pairs) + ((d >> 8) & pairs) +
                                  rounding;
                out[x] = ((low >> 2) & pairs) | (((high >> 2) & pairs) << 8);
            }
        }
    }
    return ScenePicture(half, rows != nullptr ? Rows::found : Rows::skipped);
}
