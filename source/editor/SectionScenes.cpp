/*
 * Builds the editor's five section scenes, places them and paints them. makeScenes has to run
 * before layOutScenes and drawSectionScene, which use the scene pointers without a null check. The
 * dials' activity and enable levels reach the scenes through the shared sceneReading, which
 * readDials refreshes before each coverage query and each paint.
 */
#include "ZephaneEditor.h"

#include "editor/scenes/AttackScene.h"
#include "editor/scenes/BodyScene.h"
#include "editor/scenes/DensityScene.h"
#include "editor/scenes/SceneColours.h"
#include "editor/scenes/SheenScene.h"
#include "editor/scenes/TapeScene.h"
#include "processor/SectionTable.h"

static_assert(AnalysisFeed::scopeSize == scenes::scopePoints, "the scene draws every point of the feed's scope");
// The loops and fixed indices below take one design rectangle per reel and lamp, so a changed
// count must stop the build.
static_assert(std::size(design::reelAreas) == TapeScene::reelCount &&
              std::size(design::reelDrawAreas) == TapeScene::reelCount &&
              std::size(design::tapeLampAreas) == TapeScene::lampCount);

void ZephaneEditor::makeScenes(const ArtworkLibrary::Pictures& pictures)
{
    // Every product has all five, so each is always there to be asked; a single-section product
    // takes only its own section's pictures, and lays out and paints only that scene.
    const auto sprite = [&](int section) {
        const auto scene = design::sceneDesignAreas[section];
        return artwork::cropSprite(pictures.spriteSheet, scene.x, scene.y, scene.w, scene.h);
    };
    // In a single-section product the variant's value equals its section's number.
    const auto usesPicturesOf = [this](int section) { return isFullChain(variant) || variant == section; };

    std::array<juce::Image, TapeScene::reelCount> reels;
    if (usesPicturesOf(tapeSection))
        for (size_t r = 0; r < reels.size(); ++r)
        {
            const auto reel = design::reelAreas[r];
            reels[r] = artwork::cropSprite(pictures.spriteSheet, reel.x, reel.y, reel.w, reel.h);
        }
    const auto tapeLamps = usesPicturesOf(tapeSection) ? pictures.lamps : artwork::LampImages{};

    scenes[bodySection] = std::make_unique<BodyScene>(usesPicturesOf(bodySection) ? sprite(bodySection) : juce::Image());
    scenes[tapeSection] = std::make_unique<TapeScene>(reels, tapeLamps.ledOn, tapeLamps.ledOff);
    scenes[sheenSection] = std::make_unique<SheenScene>(pictures.footage, pictures.pale, pictures.halfFootage,
                                                        pictures.halfPale, pictures.sunspots);
    scenes[attackSection] = std::make_unique<AttackScene>();
    scenes[densitySection] = std::make_unique<DensityScene>();
}

void ZephaneEditor::layOutScenes(const Scene::Underlay& underlay)
{
    // The cast is unchecked and relies on makeScenes having put a TapeScene in this slot.
    auto& tape = static_cast<TapeScene&>(*scenes[tapeSection]);
    // These are the areas the reels are drawn in; reelAreas, used in makeScenes, is where they are
    // cut from the sprite sheet.
    tape.setParts({designArea(design::reelDrawAreas[0]), designArea(design::reelDrawAreas[1])},
                  {designArea(design::tapeLampAreas[0]), designArea(design::tapeLampAreas[1])});
    for (int s = 0; s < numSections; ++s)
        scenes[(size_t)s]->setBounds(sceneAreas[(size_t)s], preparedScale, underlay);
}

void ZephaneEditor::readDials()
{
    for (int s = 0; s < numSections; ++s)
    {
        // Dials are not indexed by section, so the number goes through dialOfSection first.
        const auto& dial = dials[(size_t)dialOfSection(s)];
        sceneReading.activity[(size_t)s] = dial.activity;
        sceneReading.enabled[(size_t)s] = dial.enableLevel;
    }
}

size_t ZephaneEditor::areasScenesCover(std::array<juce::Rectangle<int>, numSections>& areas)
{
    readDials();
    size_t count = 0;
    for (const auto& scene : scenes)
        if (scene != nullptr && scene->coversItsArea(sceneReading))
            areas[count++] = scene->deviceArea();
    return count;
}

void ZephaneEditor::drawSectionScene(juce::Graphics& g, int i)
{
    const auto R = sceneAreas[(size_t)i];
    const auto& layoutImage = isFullChain(variant) ? backdrop : sectionPlate;
    if (!layoutImage.isValid() || R.getWidth() <= 0 || R.getHeight() <= 0)
        return;

    readDials();
    const float e = sceneReading.enabled[(size_t)i];
    juce::Graphics::ScopedSaveState saved(g);
    // The clip, colour and font set from here on end with the saved state, so they do not leak
    // into later drawing.
    g.reduceClipRegion(R);
    if (e > 0.001f)
        scenes[(size_t)i]->paint(g, sceneReading);
    // Scene and caption cross-fade: at an enable level of 0.3 both are drawn, the caption with
    // 0.7. The thresholds skip whichever would be practically invisible.
    if (e < 0.999f)
    {
        g.setColour(withSceneAlpha(colours::offCaption, 1.0f - e));
        g.setFont(juce::Font((float)getHeight() * 0.038f, juce::Font::bold));
        g.drawText("OFF", R, juce::Justification::centred, true);
    }
}
