// Renders a product's window in-process to a PNG, in a chosen state, with real audio flowing
// through the processor so every meter and scene shows what a user would see. No host and no
// display are needed. See --help.
#include "cli/CommandLine.h"
#include "common/Expected.h"
#include "editor/ZephaneEditor.h"
#include "presets/FileReplacement.h"
#include "processor/Products.h"
#include "processor/PyrelleFinish.h"
#include "processor/SectionTable.h"
#include "render/DemoSignal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <optional>

namespace
{
// The rate of the demo programme, the processor and the audio clock alike; playOneTick() derives
// its block length from it.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// One step of the simulated clock, about 16.67 ms. playOneTick() plays a sixtieth of a second of
// audio for each step, so changing this alone would make sound and picture drift apart.
constexpr double tickMs = 1000.0 / 60.0;
// main() wraps the lead-in with this length. The help text repeats the number, so the two change
// together.
constexpr float cardCycleSeconds = 24.78f;

const char* const helpText = R"(telleran-picture: a product's window as a PNG, in a chosen state.

  --plugin NAME      the product: Body, Tape, Sheen, Attack, Density or Zephane Master (the full
                     chain; default), or a product's whole name; --product is the same option
  --size WxH         window size (default: the product's opening size)
  --set ID=VALUE     a parameter, as plain value (weight=0.7, in=-3, limiter_enabled=1); repeatable
  --audio SECONDS    seconds of the demo programme played before the picture (default 3; 0: silence)
  --gain DB          level of the demo programme (default 0)
  --tempo BPM        the host's tempo, playing (default 100; 0: the host is stopped)
  --card SECONDS     position in the card's 24.78 s cycle when the picture is taken (default 3)
  --meter REDUCTION  show this gain reduction (0..1) instead of the limiter's own
  --press CONTROL    hold a control down: INPUT, OUTPUT, BODY, TAPE, SHEEN, ATTACK, DENSITY, LIMITER
  --hover-switch     the mouse over the limiter switch
  --frames N         N pictures side by side instead of one, --every apart (default 1)
  --every MS         time between frames (default 100)
  --crop X,Y,W,H     keep only this part of each frame (window pixels)
  --out FILE         the PNG to write (required); a missing folder is made
)";

struct Options
{
    // Replaced by parse() once the product name is resolved, so -1 never leaves a successful
    // parse.
    int variant = -1;
    // Stays zero when --size is absent, which leaves the editor at its opening size.
    juce::Point<int> size;
    juce::StringPairArray parameters;
    double audioSeconds = 3.0, gainDb = 0.0, tempo = 100.0, cardSeconds = 3.0;
    // Empty means the limiter's own reduction is shown, so a given 0 still counts as a choice.
    std::optional<float> meter;
    // Kept in upper case by parse(), because holdControls() compares it exactly with the dials'
    // titles.
    juce::String press;
    bool hoverSwitch = false;
    int frames = 1;
    double everyMs = 100.0;
    juce::Rectangle<int> crop;
    juce::File out;
};

const cli::Tool pictureTool{"telleran-picture", helpText};

std::optional<int> variantOf(const juce::String& name)
{
    if (name.equalsIgnoreCase("Full")) // an earlier name of the full chain, kept working
        return fullChainVariant;
    // A null row means the name is unknown; parse() turns the resulting nullopt into an error that
    // lists the names.
    if (const auto* row = productNamed(name.toStdString()))
        return row->variant;
    return std::nullopt;
}

juce::String productNames()
{
    juce::StringArray names;
    for (const auto& row : productTable)
        names.add(juce::String(shortNameOf(row).data(), shortNameOf(row).size()));
    return names.joinIntoString(", ");
}

// Options are collected first and checked afterwards, because the parameter checks depend on the
// product, wherever --plugin stands on the command line.
Expected<Options> parse(const juce::StringArray& args)
{
    Options o;
    juce::String product = productRowFor(fullChainVariant).name, crop;
    const auto parsed = cli::parse(
        args,
        {cli::value("--plugin", [&](const juce::String& v) { product = v; }),
         cli::value("--product", [&](const juce::String& v) { product = v; }),
         cli::value("--size",
                    [&](const juce::String& v) {
                        // "900x600" gives 900 and 600, and a capital X works too. Without an x the
                        // second number is 0, and the session then keeps the opening size.
                        o.size = {v.upToFirstOccurrenceOf("x", false, true).getIntValue(),
                                  v.fromFirstOccurrenceOf("x", false, true).getIntValue()};
                    }),
         cli::value("--set",
                    [&](const juce::String& v) {
                        // Split at the first equals sign; naming the same parameter again replaces
                        // its earlier value.
                        o.parameters.set(v.upToFirstOccurrenceOf("=", false, false),
                                         v.fromFirstOccurrenceOf("=", false, false));
                    }),
         cli::value("--audio", [&](const juce::String& v) { o.audioSeconds = v.getDoubleValue(); }),
         cli::value("--gain", [&](const juce::String& v) { o.gainDb = v.getDoubleValue(); }),
         cli::value("--tempo", [&](const juce::String& v) { o.tempo = v.getDoubleValue(); }),
         cli::value("--card", [&](const juce::String& v) { o.cardSeconds = v.getDoubleValue(); }),
         cli::value("--meter", [&](const juce::String& v) { o.meter = v.getFloatValue(); }),
         cli::value("--press", [&](const juce::String& v) { o.press = v.toUpperCase(); }),
         cli::flag("--hover-switch", [&] { o.hoverSwitch = true; }),
         cli::value("--frames", [&](const juce::String& v) { o.frames = std::max(1, v.getIntValue()); }),
         cli::value("--every", [&](const juce::String& v) { o.everyMs = v.getDoubleValue(); }),
         cli::value("--crop", [&](const juce::String& v) { crop = v; }),
         cli::value("--out", [&](const juce::String& v) { o.out = juce::File::getCurrentWorkingDirectory().getChildFile(v); })});
    if (parsed.failed())
        return parsed;

    const auto variant = variantOf(product);
    if (!variant)
        return juce::Result::fail("no product named '" + product + "': the products are " + productNames());
    o.variant = *variant;
    if (crop.isNotEmpty())
    {
        juce::StringArray v;
        v.addTokens(crop, ",", {});
        // "10,20,300,200" keeps an area 300 wide and 200 high whose top left corner is at 10,20.
        if (v.size() != 4)
            return juce::Result::fail("--crop needs X,Y,W,H");
        o.crop = {v[0].getIntValue(), v[1].getIntValue(), v[2].getIntValue(), v[3].getIntValue()};
    }
    // A throwaway processor of the chosen product, built only to look up parameter names and
    // ranges. Session relies on this check and uses its parameter pointers without testing for
    // null.
    PyrelleFinish probe(o.variant);
    for (const auto& id : o.parameters.getAllKeys())
    {
        const auto* parameter = probe.getParameterTree().getParameter(id);
        if (parameter == nullptr)
            return juce::Result::fail("this product has no parameter " + id);
        const auto& range = parameter->getNormalisableRange();
        // Plain values are compared here, not normalised ones, and both ends of the range are
        // allowed.
        if (const auto value = o.parameters[id].getFloatValue(); value < range.start || value > range.end)
            return juce::Result::fail(id + " takes " + juce::String(range.start) + " to " + juce::String(range.end));
    }
    if (o.out == juce::File())
        return juce::Result::fail("--out is required");
    return o;
}

// A host that is playing at a steady tempo, so the pulse follows its beat.
struct SteadyPlayHead final : juce::AudioPlayHead
{
    double tempo = 100.0;
    // Advanced by playOneTick() only, so the beat stands still during the silent lead-in.
    double seconds = 0.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        // A default position carries no tempo and is not playing, which is how a stopped host
        // looks to the processor.
        if (tempo <= 0.0)
            return info;
        info.setBpm(tempo);
        info.setIsPlaying(true);
        info.setTimeInSeconds(seconds);
        // Position in quarter notes: 3 seconds at 100 BPM is 3 * 100 / 60 = 5.
        info.setPpqPosition(seconds * tempo / 60.0);
        return info;
    }
};

// Owns the processor, its window and a simulated clock, so a picture depends on the ticks run and
// not on how fast the machine is. Call run() to move time on, then picture() to capture that
// moment; both can be repeated, and state carries over between calls.
class Session
{
public:
    explicit Session(const Options& o)
        : options(o), processor(o.variant), programme(makeDemoSignal(sampleRate, 8.0))
    {
        programme.applyGain((float)juce::Decibels::decibelsToGain(o.gainDb));
        auto& tree = processor.getParameterTree();
        for (const auto& id : o.parameters.getAllKeys()) // each one checked by parse()
        {
            auto* p = tree.getParameter(id);
            // The host-side setter takes 0 to 1, so the plain value goes through the parameter's
            // own range first.
            p->setValueNotifyingHost(p->convertTo0to1(o.parameters[id].getFloatValue()));
        }
        playHead.tempo = o.tempo;
        // Set before the first block, since the processor asks the play head for tempo and
        // position; it holds a bare pointer to this member.
        processor.setPlayHead(&playHead);
        processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
        processor.prepareToPlay(sampleRate, blockSize);

        // The window gets the address of the reduction value, which playOneTick() refreshes with
        // each block.
        editor = std::make_unique<ZephaneEditor>(processor, tree, &reduction, &processor.getAnalysisFeed(), o.variant);
        // From here on the window ticks only when run() calls it; a live timer would add ticks
        // outside the simulated clock.
        editor->stopTimer();
        // The clock function captures this object, so a Session must stay where it was built.
        editor->setTickEnvironment({[this] { return clockMs; }, [] { return true; }, {}});
        if (o.size.x > 0 && o.size.y > 0)
            editor->setSize(o.size.x, o.size.y);
        holdControls();
    }

    // The editor points into the processor and the reduction value, so it goes first, whatever
    // order the members are declared in.
    ~Session() { editor.reset(); }

    // Runs the window's clock for `seconds`, with or without audio.
    void run(double seconds, bool audio)
    {
        // A started tick counts in full: 40 ms runs three ticks, at 0, 16.7 and 33.3 ms. Zero
        // seconds runs none.
        for (double t = 0.0; t < seconds * 1000.0; t += tickMs)
        {
            // Audio comes before the tick, so the window draws the levels of the block just
            // played.
            if (audio)
                playOneTick();
            clockMs += tickMs;
            editor->timerCallback();
        }
    }

    juce::Image picture()
    {
        auto image = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
        // The snapshot is taken at scale 1, so crop numbers are window pixels. A clipped image
        // shares the pixels of its source; the copy makes it independent.
        return options.crop.isEmpty() ? image : image.getClippedImage(options.crop).createCopy();
    }

private:
    void playOneTick()
    {
        // 48000 / 60 = 800 samples, exactly one tick of audio.
        const int samples = juce::roundToInt(sampleRate / 60.0);
        juce::AudioBuffer<float> block(2, samples);
        // The modulo repeats the programme from its start when it runs out, so any length of audio
        // can be asked for.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < samples; ++i)
                block.setSample(c, i, programme.getSample(c, (position + i) % programme.getNumSamples()));
        position += samples;
        juce::MidiBuffer midi;
        processor.processBlock(block, midi);
        // Moved on after the block, so the processor saw the time at which the block began.
        playHead.seconds += samples / sampleRate;
        // A reduction given with --meter replaces the measured one at each tick, and the processor
        // still runs as usual.
        reduction.store(options.meter ? *options.meter : processor.getLimiterReduction());
    }

    void holdControls()
    {
        // Controls are recognised by type among the window's direct children. Dials that do not
        // match are released, so an empty or unknown name holds none of the titled dials.
        for (auto* child : editor->getChildren())
        {
            if (auto* dial = dynamic_cast<ZephaneEditor::Dial*>(child))
                dial->pressed = dial->getTitle() == options.press;
            if (auto* button = dynamic_cast<ZephaneEditor::LimiterSwitch*>(child))
            {
                // A press wins over hovering when both are asked for, since a button has one state
                // at a time.
                if (options.press == "LIMITER")
                    button->setState(juce::Button::buttonDown);
                else if (options.hoverSwitch)
                    button->setState(juce::Button::buttonOver);
            }
        }
    }

    // Only a reference: the options must outlive the session.
    const Options& options;
    PyrelleFinish processor;
    juce::AudioBuffer<float> programme;
    SteadyPlayHead playHead;
    std::atomic<float> reduction{0.0f};
    std::unique_ptr<ZephaneEditor> editor;
    // Simulated time in milliseconds, moved only by run() and read by the window through its clock
    // function.
    double clockMs = 1.0e6;
    // Counts all samples played and is wrapped only when the programme is read.
    int position = 0;
};

// Takes at least one frame and sizes the strip from the first, so the frames must share one size.
juce::Image strip(const std::vector<juce::Image>& frames)
{
    const int gap = frames.size() > 1 ? 4 : 0;
    const int w = frames[0].getWidth(), h = frames[0].getHeight();
    // The last frame has no gap after it: three frames 300 wide give 3 * 304 - 4 = 908 pixels.
    juce::Image out(juce::Image::RGB, (int)frames.size() * (w + gap) - gap, h, true);
    juce::Graphics g(out);
    g.fillAll(juce::Colours::white);
    for (size_t i = 0; i < frames.size(); ++i)
        g.drawImageAt(frames[i], (int)i * (w + gap), 0);
    return out;
}
} // namespace

int main(int argc, char** argv)
{
    const auto args = cli::argumentsOf(argc, argv);
    if (cli::Tool::asksForHelp(args))
        return pictureTool.help();

    // Stands before parse(), which already builds a processor to check the parameters.
    juce::ScopedJuceInitialiser_GUI gui;
    const auto parsed = parse(args);
    if (!parsed)
        return pictureTool.usageError(parsed.error());
    const auto& options = *parsed;
    Session session(options);

    // The card's cycle starts at the first tick: a quiet lead-in puts it where asked when the
    // audio has played and the picture is taken.
    const double lead = std::fmod(std::fmod(options.cardSeconds - options.audioSeconds, cardCycleSeconds)
                                      + cardCycleSeconds,
                                  cardCycleSeconds);
    // With --card 3 and --audio 10 the difference is -7, so the lead is 17.78 s; with the audio
    // that makes 27.78 s, one full cycle plus 3. The cycle is added because fmod keeps the minus
    // sign.
    session.run(lead, false);
    session.run(options.audioSeconds, options.audioSeconds > 0.0);

    std::vector<juce::Image> frames{session.picture()};
    // The first frame is already taken, so N frames need N - 1 further runs.
    for (int f = 1; f < options.frames; ++f)
    {
        session.run(options.everyMs / 1000.0, options.audioSeconds > 0.0);
        frames.push_back(session.picture());
    }

    // Encoded in memory first, so a failed encoding never touches an existing picture.
    juce::MemoryOutputStream png;
    if (!juce::PNGImageFormat().writeImageToStream(strip(frames), png))
        return pictureTool.fail("cannot write " + options.out.getFullPathName() + ": the picture cannot be encoded");
    if (const auto written = file_replacement::replace(options.out, png.getData(), png.getDataSize()); written.failed())
        return pictureTool.fail(written.getErrorMessage());
    std::cout << options.out.getFullPathName() << "\n";
    return 0;
}
