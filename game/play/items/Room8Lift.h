#pragma once
// Room 8's lift: its panel of two buttons and the view down its shaft.

#include <string>

#include "play/interactions/Conventions.h"

namespace play {

// The lift's panel: the down and the up button over the panel picture.
engine::LayerColor* openLiftPanel(GamePlayScene& scene);
// The view down the shaft: `picture` (its tap runs `tap`) with the moving
// shaft over it.
engine::LayerColor* openShaftView(GamePlayScene& scene, const std::string& picture, CloseUpTap tap = {});

}  // namespace play
