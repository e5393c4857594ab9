#pragma once
// The program's sound: the mixer in a window; headless, the calls are only
// recorded and no audio device is opened (nothing would hear it, and the
// device costs time to open and close).

namespace desktop {

void installAudio(bool headless);

}  // namespace desktop
