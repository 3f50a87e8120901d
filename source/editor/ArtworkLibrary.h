#pragma once

#include "editor/ImagePreparation.h"
#include "processor/SectionTable.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The window's pictures, unpacked and prepared once per process and shared by every window that
// opens in it. Preparing them is the larger part of opening a window, so it runs on both cores: a
// helper thread takes the pieces from one end of the list while the opening window takes them
// from the other. A host that is about to run an instance may start it early (prefetch), so the
// window finds its pictures ready.
//
// No piece is made twice: each is made by whichever thread claims it first, and the other
// waits for it. The library lets go of everything once no window has asked for it for a while;
// a window keeps its own references to what it took.
class ArtworkLibrary
{
public:
    // What a window of one product starts from. Images share the library's pixels: a window
    // that changes pixels works on its own copy.
    struct Pictures
    {
        juce::Image backdrop;     // full chain: the backdrop with all its captions erased
        juce::Image sectionPlate; // single section: the product's plate, its caption erased
        juce::Image spriteSheet, knob;
        artwork::LampImages lamps;
        std::array<juce::Image, artwork::filmFrameCount> footage, pale;
        // The films at half their size, for the sun drawn at half the film's size or less.
        std::array<juce::Image, artwork::filmFrameCount> halfFootage, halfPale;
        juce::Image sunspots, cardFront, cardBack;
    };

    ArtworkLibrary() = default;
    ~ArtworkLibrary();

    // The process's library, made on first use and gone with its last holder.
    static std::shared_ptr<ArtworkLibrary> shared();

    // Starts preparing what a window of `variant` needs in the background, after `delayMs` (an
    // instance that is gone by then, as in a host's scan, costs nothing); returns at once.
    void prefetch(int variant, double delayMs);

    // Everything a window of `variant` needs, made now where it is missing (on this thread and a
    // helper) or waited for where another thread is making it. The pictures are kept at least
    // until that window says it has closed, and keepMs after.
    Pictures take(int variant);
    void windowClosed();

    // A picture a window made for its size and display scale, kept so the next window of the same
    // product at the same size need not make it again; `make` runs only when none is kept.
    juce::Image sized(int variant, juce::Point<int> size, float scale, const std::function<juce::Image()>& make);

    // How long the library keeps its pictures after the last prefetch or take.
    static constexpr double keepMs = 30000.0;

    // How many of this library's helper threads have not returned yet. The count outlives the
    // library, so one can see that letting go of it leaves nothing running.
    std::shared_ptr<const std::atomic<int>> runningHelpers() const { return helpersRunning; }

private:
    enum Piece
    {
        fonts,
        erasedBackdrop,
        sprites,
        knob,
        lampSheet,
        footageFilm,
        paleFilm,
        sunspotMask,
        cardFrontFace,
        cardBackFace,
        firstPlate, // one piece per section follows
        pieceCount = firstPlate + numSections
    };
    enum class State
    {
        missing,
        making,
        ready
    };
    struct Slot
    {
        State state = State::missing;
        juce::Image image;
        artwork::LampImages lamps;
        std::array<juce::Image, artwork::filmFrameCount> frames, halfFrames;
    };

    // The one table of what each product's window needs, in the order the pieces are best made.
    static std::vector<Piece> piecesFor(int variant);
    void make(Piece piece, Slot& into);
    // Makes the piece if no thread has claimed it; false if another thread holds it.
    bool tryMake(Piece piece);
    const Slot& await(Piece piece);
    void startHelper(std::vector<Piece> pieces);
    void helperLoop();

    struct SizedPicture
    {
        int variant;
        juce::Point<int> size;
        float scale;
        juce::Image image;
    };
    std::vector<SizedPicture> sizedPictures; // the latest first

    std::mutex lock;
    std::condition_variable changed;
    std::array<Slot, pieceCount> slots;
    std::vector<Piece> queue;
    std::thread helper;
    std::shared_ptr<std::atomic<int>> helpersRunning = std::make_shared<std::atomic<int>>(0);
    bool helperRunning = false, stopping = false;
    int openWindows = 0;
    double lastUseMs = 0.0, startAtMs = 0.0;
};
