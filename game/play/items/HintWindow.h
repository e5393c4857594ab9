#pragma once
// Node and action tags of the hint window (children of the window root,
// which is the play scene's child tagged play::kHintLayerTag).

namespace play {

inline constexpr int kHintBackdropTag = 505;
inline constexpr int kHintTapGuardTag = 509;
inline constexpr int kHintChoiceMenuTag = 510;
inline constexpr int kHintPageTapTag = 898;
inline constexpr int kPortraitLeftTag = 20;
inline constexpr int kPortraitRightTag = 21;
inline constexpr int kNameBoxTag = 22;

// Actions: the window's removal (on the play scene), the end of a hint's
// pages (on the choice menu), the wait before a video request (on the tap
// guard).
inline constexpr int kHintRemovalAction = 606;
inline constexpr int kHintPagesEndAction = 607;
inline constexpr int kHintRequestAction = 608;

}  // namespace play
