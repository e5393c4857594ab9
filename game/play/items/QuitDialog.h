#pragma once
// The Yes/No window a screen shows once the host has confirmed quitting.

#include "engine/core/Menu.h"

namespace quit_dialog {

inline constexpr int kQuitDialogTag = 7000;

struct Actions {
    engine::MenuCallback yes;
    engine::MenuCallback no;
    engine::MenuCallback empty;  // the full-screen tap guard
};

// Adds the dialog to `screen` at `z` with tag 7000: a dimming layer holding
// the picture, a full-screen tap guard and the Yes/No menu. While one is
// shown nothing is added and null is returned; otherwise the new dialog.
engine::Node* show(engine::Node* screen, int z, Actions actions);

// Whether `screen` shows the dialog now.
bool isShown(const engine::Node* screen);

}  // namespace quit_dialog
