/*
 * Makes the window's pictures and lets go of them again, with one mutex guarding the slots, the
 * queue, the window count and the times. prefetch and take both queue missing pieces through
 * startHelper; tryMake then claims a piece under the lock, makes it unlocked and publishes it,
 * whichever thread calls it. Each take counts a window as open and needs one windowClosed before
 * the helper can release the slots. The mutex is not recursive, so callers leave their locked
 * block before calling startHelper or tryMake.
 */
#include "ArtworkLibrary.h"

#include "editor/DesignLayout.h"
#include "editor/PanelFont.h"
#include "processor/SectionTable.h"

#include <chrono>

#if defined(__GLIBC__)
 #include <malloc.h>
#endif

namespace
{
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

// The flag changes under the lock so the helper cannot test it and then miss the wake-up as it
// goes to sleep. The join also waits for a piece already being made, since the thread uses this
// object's members.
ArtworkLibrary::~ArtworkLibrary()
{
    {
        std::lock_guard<std::mutex> held(lock);
        stopping = true;
    }
    changed.notify_all();
    if (helper.joinable())
        helper.join();
}

std::shared_ptr<ArtworkLibrary> ArtworkLibrary::shared()
{
    static std::mutex creation;
    static std::weak_ptr<ArtworkLibrary> current;
    std::lock_guard<std::mutex> held(creation);
    auto library = current.lock();
    if (library == nullptr)
    {
        library = std::make_shared<ArtworkLibrary>();
        current = library;
    }
    return library;
}

// The heaviest pieces first: the helper works from the front, the opening window from the back.
std::vector<ArtworkLibrary::Piece> ArtworkLibrary::piecesFor(int variant)
{
    if (variant < 0)
        return {cardFrontFace, footageFilm, erasedBackdrop, sprites, paleFilm,
                cardBackFace,  sunspotMask, lampSheet,      knob,    fonts};
    std::vector<Piece> pieces{Piece(firstPlate + variant), sprites};
    // These go in before knob and fonts, which stay at the back where the opening window starts.
    if (variant == sheenSection)
        pieces.insert(pieces.end(), {footageFilm, paleFilm, sunspotMask});
    if (variant == tapeSection)
        pieces.push_back(lampSheet);
    pieces.insert(pieces.end(), {knob, fonts});
    return pieces;
}

// Runs without the lock and writes only to the caller's slot. The fonts piece leaves that slot
// empty: its ready state is all that is recorded.
void ArtworkLibrary::make(Piece piece, Slot& into)
{
    switch (piece)
    {
    case fonts: arialFont(12.0f); break; // the first lookup lists every installed face
    // Each derived backdrop unpacks a backdrop of its own and paints on it, rather than waiting
    // for a shared one and copying it.
    case erasedBackdrop:
        into.image = artwork::loadImage("IvoryFieldBackdrop_pixels");
        artwork::eraseCaptions(into.image, 0, design::eraseRegionCount - 1);
        break;
    case sprites: into.image = artwork::loadImage("IvoryFieldSprites_pixels"); break;
    case knob: into.image = artwork::loadImage("ZephaneKnob_pixels"); break;
    case lampSheet: into.lamps = artwork::loadLamps(true); break;
    case footageFilm:
    case paleFilm:
        into.frames = artwork::loadFilm(piece == footageFilm ? "ZephaneSolarFootage_pixels" : "ZephaneSolarPale_pixels");
        into.halfFrames = artwork::halved(into.frames);
        break;
    case sunspotMask: into.image = artwork::makeSunspotMask(artwork::loadImage("ZephaneSunspots_jpg")); break;
    case cardFrontFace: into.image = artwork::makeCardFront(); break;
    case cardBackFace: into.image = artwork::drawCardBack(); break;
    default:
    {
        // Undoes the firstPlate + variant of piecesFor: variant 2 asks for piece firstPlate + 2
        // and gets section 2 here.
        const int section = piece - firstPlate;
        auto backdrop = artwork::loadImage("IvoryFieldBackdrop_pixels");
        artwork::eraseCaptions(backdrop, section, section);
        into.image = artwork::cutSectionPlate(backdrop, section);
        break;
    }
    }
}

bool ArtworkLibrary::tryMake(Piece piece)
{
    {
        std::lock_guard<std::mutex> held(lock);
        if (slots[(size_t)piece].state != State::missing)
            return slots[(size_t)piece].state == State::ready;
        slots[(size_t)piece].state = State::making;
    }
    // Filled apart from the shared slot, so that waiting threads see the state turn to ready
    // together with the pictures, and the lock stays free during the slow work.
    Slot made;
    make(piece, made);
    made.state = State::ready;
    {
        std::lock_guard<std::mutex> held(lock);
        slots[(size_t)piece] = std::move(made);
    }
    changed.notify_all();
    return true;
}

const ArtworkLibrary::Slot& ArtworkLibrary::await(Piece piece)
{
    if (!tryMake(piece))
    {
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [this, piece] { return slots[(size_t)piece].state == State::ready; });
    }
    // Slots are let go of only while no window is opening and none has been for keepMs.
    return slots[(size_t)piece];
}

void ArtworkLibrary::startHelper(std::vector<Piece> pieces)
{
    std::lock_guard<std::mutex> held(lock);
    // A piece may be queued twice while it is still missing; at its second turn tryMake finds it
    // claimed and does no work.
    for (auto piece : pieces)
        if (slots[(size_t)piece].state == State::missing)
            queue.push_back(piece);
    if (!helperRunning)
    {
        // Joining under the lock cannot deadlock: the helper clears helperRunning as its last act
        // under the lock, so holding the lock here means the helper needs it no more.
        if (helper.joinable())
            helper.join(); // an earlier helper that has let go of everything and returned
        helperRunning = true;
        ++*helpersRunning;
        helper = std::thread([this, running = helpersRunning] {
            helperLoop();
            --*running;
        });
    }
    changed.notify_all();
}

void ArtworkLibrary::helperLoop()
{
    std::unique_lock<std::mutex> held(lock);
    while (!stopping)
    {
        // A prefetch's delay: the wait gives up the lock and may end early, so the loop goes round
        // and tests everything again.
        if (!queue.empty() && nowMs() < startAtMs)
        {
            changed.wait_for(held, std::chrono::duration<double, std::milli>(startAtMs - nowMs()));
            continue;
        }
        if (!queue.empty())
        {
            const auto piece = queue.front();
            queue.erase(queue.begin());
            held.unlock();
            tryMake(piece);
            held.lock();
            continue;
        }
        const double idleMs = nowMs() - lastUseMs;
        if (openWindows == 0 && idleMs >= keepMs)
        {
            for (auto& slot : slots)
                if (slot.state == State::ready)
                    slot = Slot();
            sizedPictures.clear();
            // The allocator would keep the freed pages; a process without windows gives them back now.
           #if defined(__GLIBC__)
            malloc_trim(0);
           #endif
            break;
        }
        // With no window open it sleeps just for what is left of keepMs: 10000 ms after the last
        // use, 20000 ms more. While one is open, the notification from windowClosed cuts the wait
        // short.
        changed.wait_for(held, std::chrono::duration<double, std::milli>(openWindows > 0 ? keepMs : keepMs - idleMs));
    }
    // Still under the lock, so startHelper either finds a helper that will see its queue entries
    // or knows to start a new one.
    helperRunning = false;
}

void ArtworkLibrary::prefetch(int variant, double delayMs)
{
    {
        std::lock_guard<std::mutex> held(lock);
        lastUseMs = nowMs();
        // Work already waiting keeps its start time, so a second prefetch cannot push it back.
        if (!helperRunning || queue.empty())
            startAtMs = lastUseMs + delayMs;
    }
    startHelper(piecesFor(variant));
}

ArtworkLibrary::Pictures ArtworkLibrary::take(int variant)
{
    {
        std::lock_guard<std::mutex> held(lock);
        // Moving the start to now ends any prefetch delay still running. Counting the window
        // before the helper is woken keeps the helper from releasing pieces while they are being
        // collected.
        lastUseMs = startAtMs = nowMs();
        ++openWindows;
    }
    const auto pieces = piecesFor(variant);
    startHelper(pieces);
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece)
        tryMake(*piece);

    // Each piece goes to its place in the pictures; which pieces a product needs is piecesFor's.
    Pictures p;
    for (const auto piece : pieces)
    {
        const auto& slot = await(piece);
        switch (piece)
        {
        case fonts: break; // made for the text the window draws
        case erasedBackdrop: p.backdrop = slot.image; break;
        case sprites: p.spriteSheet = slot.image; break;
        case knob: p.knob = slot.image; break;
        case lampSheet: p.lamps = slot.lamps; break;
        case footageFilm:
            p.footage = slot.frames;
            p.halfFootage = slot.halfFrames;
            break;
        case paleFilm:
            p.pale = slot.frames;
            p.halfPale = slot.halfFrames;
            break;
        case sunspotMask: p.sunspots = slot.image; break;
        case cardFrontFace: p.cardFront = slot.image; break;
        case cardBackFace: p.cardBack = slot.image; break;
        default: p.sectionPlate = slot.image; break; // a section's plate
        }
    }
    return p;
}

void ArtworkLibrary::windowClosed()
{
    {
        std::lock_guard<std::mutex> held(lock);
        openWindows = std::max(0, openWindows - 1);
        lastUseMs = nowMs();
    }
    changed.notify_all();
}

juce::Image ArtworkLibrary::sized(int variant, juce::Point<int> size, float scale,
                                  const std::function<juce::Image()>& make)
{
    {
        std::lock_guard<std::mutex> held(lock);
        for (const auto& kept : sizedPictures)
            if (kept.variant == variant && kept.size == size && kept.scale == scale)
                return kept.image;
    }
    // Made without the lock, so a slow drawing does not hold up the helper or other windows.
    auto image = make();
    constexpr size_t kept = 2; // a window resized back and forth, or two at different sizes
    std::lock_guard<std::mutex> held(lock);
    sizedPictures.insert(sizedPictures.begin(), {variant, size, scale, image});
    if (sizedPictures.size() > kept)
        sizedPictures.pop_back();
    return image;
}
