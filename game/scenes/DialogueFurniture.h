#pragma once
// What the typed-dialogue scenes show around their text: the bobbing
// next-page arrow, the two speaker plates, the name box and the skip
// button. Each scene passes its own drawing order.

#include "common/DialogueLines.h"
#include "engine/core/Menu.h"
#include "engine/core/Sprite.h"

namespace scenes {

// The arrow under the text, hidden, bobbing 5 up and down each second.
engine::Sprite* addPageArrow(engine::Node* parent, int z);
// Shows the arrow once the page has stood fully typed for over a second;
// hides it and restarts the count while it types.
void updatePageArrow(engine::Sprite* arrow, float& timer, bool pageTyped, float dt);

struct DialogueFrame {
    engine::Sprite* portraitLeft = nullptr;
    engine::Sprite* portraitRight = nullptr;
    engine::Sprite* nameBox = nullptr;
};
// Both plates (tags 20 and 21, hidden, resting where `plates` keeps them)
// at `plateZ`, the hidden name box (tag 22) at `nameBoxZ` and the skip
// button at z 10, calling `onSkip`.
DialogueFrame addDialogueFrame(engine::Node* parent, SpeakerPlates& plates, int plateZ, int nameBoxZ,
                               engine::MenuCallback onSkip);

}  // namespace scenes
