#pragma once
// What the graphics quality level (0 Low .. 3 Ultra, the settings screen's slider) asks of the
// renderer: where figures drop to a reduced figure, to a camera-facing impostor and out of
// sight, and whether the sun casts shadows and over how much of the world. Distances are for a
// 60 degree lens: a narrower one (aiming) keeps detail farther out. Main thread only.

namespace engine {

struct RenderQuality {
    int level = 2;
    // Figures: full detail nearer than this, then a reduced figure, then one impostor quad.
    float fullDetailDistance = 10.0f;
    float reducedDetailDistance = 30.0f;
    // Figures and flat figures are not drawn beyond this.
    float figureDrawDistance = 250.0f;
    // Seconds a figure takes to dither from one level to the next.
    float lodFadeSeconds = 0.25f;
    // The sun's shadow map: its texels a side and the distance from the camera it covers
    // (figures cast within it), and a second cascade of the same size beyond, to this
    // distance, that all but figures cast into (0: none).
    bool shadows = true;
    int shadowMapSize = 1024;
    float shadowDistance = 30.0f;
    float shadowFarDistance = 120.0f;

    // The settings of a level; below 0 reads as Low, above 3 as Ultra.
    static RenderQuality ForLevel(int level);
};

}  // namespace engine
