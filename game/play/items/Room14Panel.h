#pragma once
// Room 14's switch panel: the nine switches in three rows, with the dirty
// cover or, once the cloth was laid, the marked switch pictures.

class GamePlayScene;

namespace play {

// Shows the panel as a close-up; `cover` puts the dirty cover over it.
void showRoom14Panel(GamePlayScene& scene, bool cover);
// One press of switch button `button` (1 to 9).
void room14PanelPushed(GamePlayScene& scene, int button);

}  // namespace play
