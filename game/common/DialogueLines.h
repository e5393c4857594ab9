#pragma once
// Dialogue line files: a property list whose root array holds one dictionary
// per line ("chara_position" speaker, "chara_effect" expression, "comment"
// text). Also the speaker-plate rule the story scenes run on page changes.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "engine/services/Value.h"

namespace engine {
class Node;
class Sprite;
}

namespace scenes {

inline constexpr int kPortraitLeftTag = 20;
inline constexpr int kPortraitRightTag = 21;
inline constexpr int kNameBoxTag = 22;
inline constexpr int kLabelTag = 500;
// Action tag of a plate's bring-forward jump.
inline constexpr int kPlateJumpTag = 800;

struct DialogueLine {
    int speaker = 0;  // 1 speaker A, 2 speaker B, anything else nobody
    int effect = 0;   // plate picture number
    std::string text;
    bool hasText = false;  // the line's "comment" was a usable text
};

class DialogueLines {
public:
    // Reads the file through the language folder; no lines when the file is
    // missing or unreadable.
    static DialogueLines readFile(const std::string& file);
    // Largest "chara_position" and "chara_effect": the files use 0 to 5.
    static constexpr int kMaxSpeakerOrEffect = 99;

    // Lines from an already read root array. A missing key reads as its
    // default (0, 0, ""), and so does a value of the wrong type, a number
    // out of its range or a text that is not UTF-8; a text is cut to the
    // label's limit of characters. An element that is not a dictionary is
    // an empty line, so later lines keep their page numbers. `nameForLog`
    // names the source in the log: one line per key found bad, one for the
    // elements that are not dictionaries.
    static DialogueLines fromValues(const engine::ValueVector& root, const std::string& nameForLog = {});

    bool empty() const { return lines_.empty(); }
    std::size_t size() const { return lines_.size(); }
    const DialogueLine& operator[](std::size_t i) const { return lines_[i]; }
    const std::vector<DialogueLine>& lines() const { return lines_; }
    // The texts in file order: one page per line.
    std::vector<std::string> pages() const;
    // Speaker and expression of line i; 0 past the end.
    int speaker(std::size_t i) const { return i < lines_.size() ? lines_[i].speaker : 0; }
    int effect(std::size_t i) const { return i < lines_.size() ? lines_[i].effect : 0; }

private:
    std::vector<DialogueLine> lines_;
};

// Plate picture of a speaker's expression; empty for no speaker.
std::string platePicture(int speaker, int effect);

// Brings the current speaker's plate forward (tags 20 and 21 under `scene`).
// Each jump starts and ends at the plate's resting place, so jumps that
// follow each other quickly never leave a plate off its place.
class SpeakerPlates {
public:
    // Where both plates rest. Without it, each plate rests where the rule
    // first finds it.
    void setRestingPlace(engine::Vec2 place);
    // Off: the rule only brings plates forward and leaves their pictures.
    void setChangesPictures(bool on) { changesPictures_ = on; }
    // Runs the rule for page `page` (1 or more) of `lines`.
    void apply(engine::Node* scene, const DialogueLines& lines, std::size_t page);
    int currentSpeaker() const { return currentSpeaker_; }

private:
    void bringForward(engine::Sprite* plate, std::size_t slot);
    void hide(engine::Sprite* plate, std::size_t slot);

    int currentSpeaker_ = 0;
    bool changesPictures_ = true;
    std::optional<engine::Vec2> rest_[2];  // left, right
};

}  // namespace scenes
