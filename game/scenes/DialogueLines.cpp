/*
 * Turns a property list into dialogue lines and keeps the speaker plates in step with the page on
 * show. readFile loads the array and fromValues converts it; pages() hands the texts to a label,
 * and SpeakerPlates::apply later looks up the speaker and effect by the same index. That index is
 * the contract between text and plates, so entries are never dropped or reordered.
 */
#include "scenes/DialogueLines.h"

#include "engine/core/Action.h"
#include "engine/core/Sprite.h"
#include "engine/services/Log.h"
#include "platform/LocAssets.h"

namespace scenes {

// An empty result is only logged and still returned, so the caller has to test for a dialogue
// without lines.
DialogueLines DialogueLines::readFile(const std::string& file) {
    engine::ValueVector root = LocAssets::getInstance()->getValueVectorFromFile(file);
    if (root.empty()) ENGINE_LOGW("dialogue", "no dialogue lines in %s", file.c_str());
    return fromValues(root, file);
}

DialogueLines DialogueLines::fromValues(const engine::ValueVector& root, const std::string& nameForLog) {
    DialogueLines out;
    out.lines_.reserve(root.size());
    std::size_t bad = 0;
    for (const engine::Value& v : root) {
        DialogueLine line;
        if (v.getType() != engine::Value::Type::Map) {
            // The bad entry still takes up a slot: if entry 3 were skipped, the text of entry 4
            // would move to page 3 and every later page number would be off by one.
            ++bad;
            out.lines_.push_back(line);
            continue;
        }
        const engine::ValueMap& m = v.asValueMap();
        // A key that is absent leaves the default of DialogueLine in place.
        if (auto it = m.find("chara_position"); it != m.end()) line.speaker = it->second.asInt();
        if (auto it = m.find("chara_effect"); it != m.end()) line.effect = it->second.asInt();
        if (auto it = m.find("comment"); it != m.end()) line.text = it->second.asString();
        out.lines_.push_back(std::move(line));
    }
    if (bad > 0)
        ENGINE_LOGW("dialogue", "%s: %zu line(s) are not dictionaries; shown as empty pages",
                    nameForLog.empty() ? "dialogue" : nameForLog.c_str(), bad);
    return out;
}

std::vector<std::string> DialogueLines::pages() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const DialogueLine& l : lines_) out.push_back(l.text);
    return out;
}

// The highest picture of each speaker is also the fallback: (1, 7) gives "i_k_a3.png" and (2, 0)
// gives "i_k_b5.png". Any other speaker gives an empty name.
std::string platePicture(int speaker, int effect) {
    if (speaker == 1) {
        if (effect == 1 || effect == 2) return "i_k_a" + std::to_string(effect) + ".png";
        return "i_k_a3.png";
    }
    if (speaker == 2) {
        if (effect >= 1 && effect <= 4) return "i_k_b" + std::to_string(effect) + ".png";
        return "i_k_b5.png";
    }
    return {};
}

namespace {
engine::Sprite* plate(engine::Node* scene, int tag) {
    return scene ? dynamic_cast<engine::Sprite*>(scene->getChildByTag(tag)) : nullptr;
}

// The jump ends at the position it starts from, so the plate hops 30 high and lands where it
// stood.
void bringForward(engine::Sprite* s) {
    if (!s) return;
    s->runAction(engine::JumpTo::create(0.3, s->getPosition(), 30.0f, 1));
    s->setOpacity(255);
}
}  // namespace

void SpeakerPlates::apply(engine::Node* scene, const DialogueLines& lines, std::size_t page) {
    const int speaker = lines.speaker(page);
    engine::Sprite* left = plate(scene, kPortraitLeftTag);
    engine::Sprite* right = plate(scene, kPortraitRightTag);
    if (speaker == 2 && right) right->setTexture(platePicture(2, lines.effect(page)));
    if (speaker == 1 && left) left->setTexture(platePicture(1, lines.effect(page)));

    // The hop and the swap of plates happen only when the speaker changes, while the picture above
    // follows every page. A page with a speaker other than 1 or 2 changes nothing, so the speakers
    // 1, 0, 1 give a single hop.
    if (speaker == 2 && currentSpeaker_ != 2) {
        currentSpeaker_ = 2;
        if (left) left->setOpacity(0);
        bringForward(right);
    } else if (speaker == 1 && currentSpeaker_ != 1) {
        currentSpeaker_ = 1;
        bringForward(left);
        if (right) right->setOpacity(0);
    }
}

}  // namespace scenes
