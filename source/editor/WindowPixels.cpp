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
          pixels((size_t)lineStride * (size_t)h, 0xff)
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
    const int lineStride;
    std::vector<juce::uint8> pixels;
};
} // namespace

juce::Image makeWindowPixels(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    return juce::Image(new WindowPixelData(width, height));
}

juce::Image asWindowPixels(const juce::Image& source)
{
    if (source.getFormat() != juce::Image::RGB)
        return source;
    auto image = makeWindowPixels(source.getWidth(), source.getHeight());
    if (!image.isValid())
        return source;
    const juce::Image::BitmapData from(source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to(image, juce::Image::BitmapData::writeOnly);
    if (from.pixelStride == to.pixelStride)
        return source;
    for (int y = 0; y < from.height; ++y)
    {
        const auto* in = from.getLinePointer(y);
        auto* out = to.getLinePointer(y);
        for (int x = 0; x < from.width; ++x, in += from.pixelStride, out += 4)
            std::memcpy(out, in, 3);
    }
    return image;
}
