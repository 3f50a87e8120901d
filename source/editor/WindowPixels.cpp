/*
 * Backs a juce::Image with a plain byte vector, starting out zeroed. Graphics contexts and bitmap
 * views work directly on that vector, and each path that may write to it first sends a data change
 * message, so listeners know that anything derived from the old pixels is stale.
 */
#include "editor/WindowPixels.h"

#include <cstring>
#include <vector>

namespace
{
class WindowPixelData final : public juce::ImagePixelData
{
public:
    WindowPixelData(int w, int h)
        : ImagePixelData(juce::Image::RGB, w, h), lineStride(w * pixelStride),
          pixels((size_t)lineStride * (size_t)h, 0)
    {
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(juce::Image(this));
    }

    void initialiseBitmapData(juce::Image::BitmapData& bitmap, int x, int y,
                              juce::Image::BitmapData::ReadWriteMode mode) override
    {
        // With a width of 10 the stride is 40 bytes, so x = 3, y = 2 starts at byte 12 + 80 = 92;
        // the size set below is what remains from there to the buffer's end.
        const auto offset = (size_t)x * pixelStride + (size_t)y * (size_t)lineStride;
        bitmap.data = pixels.data() + offset;
        bitmap.size = pixels.size() - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = pixelStride;
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    juce::ImagePixelData::Ptr clone() override
    {
        auto copy = new WindowPixelData(width, height);
        copy->pixels = pixels;
        return *copy;
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    static constexpr int pixelStride = 4;
    // Must stay declared before the vector, whose length is computed from it during construction.
    const int lineStride;
    std::vector<juce::uint8> pixels;
};
} // namespace

juce::Image makeWindowPixels(int width, int height)
{
    // Turned away here, a negative size never reaches the casts to size_t.
    if (width <= 0 || height <= 0)
        return {};
    return juce::Image(new WindowPixelData(width, height));
}
