// The renderer's settings for each graphics quality level.
#include "engine/render/RenderQuality.h"

namespace engine {

// Turns a quality level into a complete settings value by starting from the struct's defaults and
// overwriting the distances and shadow fields that differ.
RenderQuality RenderQuality::ForLevel(int level) {
    RenderQuality q;
    // Out-of-range input is clamped before it is stored: -1 gives 0 and 7 gives 3, so the default
    // case below is reached by 3 alone.
    q.level = level < 0 ? 0 : level > 3 ? 3 : level;
    switch (q.level) {
        case 0:  // Low: no shadows, detail only close by
            q.fullDetailDistance = 6;
            q.reducedDetailDistance = 18;
            q.figureDrawDistance = 120;
            // The shadow map size and distances keep their defaults (1024, 30, 120) here and at
            // Normal, so test shadows rather than a zero distance.
            q.shadows = false;
            break;
        case 1:  // Normal
            q.fullDetailDistance = 8;
            q.reducedDetailDistance = 24;
            q.figureDrawDistance = 180;
            q.shadows = false;
            break;
        case 2:  // High
            q.fullDetailDistance = 10;
            q.reducedDetailDistance = 30;
            q.figureDrawDistance = 250;
            q.shadows = true;
            q.shadowMapSize = 1024;
            q.shadowDistance = 30;
            q.shadowFarDistance = 120;
            break;
        default:  // Ultra
            q.fullDetailDistance = 20;
            q.reducedDetailDistance = 50;
            q.figureDrawDistance = 350;
            q.shadows = true;
            q.shadowMapSize = 2048;
            q.shadowDistance = 50;
            q.shadowFarDistance = 200;
            break;
    }
    return q;
}

}  // namespace engine
