/*
 * Turns a property list of dialogue into one DialogueLine per array element and moves two portrait
 * sprites as pages turn. readFile loads the root array and hands it to fromValues, which checks
 * the fields, puts defaults in place of bad values and gathers the complaints in a report. A
 * line's index is also its page index, so pages() and SpeakerPlates::apply agree on what belongs
 * together. SpeakerPlates remembers the last speaker and the resting places between calls, so its
 * effect depends on the pages applied before.
 */
#include "common/DialogueLines.h"

#include "engine/core/Action.h"
#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "engine/services/FieldReport.h"
#include "engine/services/Log.h"
#include "engine/services/StringUtils.h"
#include "platform/LocAssets.h"

namespace scenes {

DialogueLines DialogueLines::readFile(const std::string& file) {
    engine::ValueVector root = LocAssets::getInstance()->getValueVectorFromFile(file);
    // An empty root array and a file that gave no values look the same here; both end in an object
    // without lines.
    if (root.empty()) ENGINE_LOGW("dialogue", "no dialogue lines in %s", file.c_str());
    return fromValues(root, file);
}

namespace {

// An integer field from lo to hi; anything else is reported and reads as 0.
int intField(const engine::ValueMap& m, const char* key, int hi, std::size_t line, engine::FieldReport& report) {
    auto it = m.find(key);
    // A missing key is normal and goes unreported; only a value that is present but unusable is
    // logged.
    if (it == m.end()) return 0;
    const engine::Value& v = it->second;
    const std::string where = " in line " + std::to_string(line);
    // Nothing is converted: a number stored as text or as a real also reads as 0.
    if (v.getType() != engine::Value::Type::Integer) {
        report.bad(key, "is " + engine::describeValue(v) + where + ", not an integer; 0 used");
        return 0;
    }
    const int n = v.asInt();
    if (n < 0 || n > hi) {
        report.bad(key, "is " + v.asString() + where + ", outside 0 to " + std::to_string(hi) + "; 0 used");
        return 0;
    }
    return n;
}

}  // namespace

DialogueLines DialogueLines::fromValues(const engine::ValueVector& root, const std::string& nameForLog) {
    DialogueLines out;
    out.lines_.reserve(root.size());
    std::size_t bad = 0;
    const std::string name = nameForLog.empty() ? "dialogue" : nameForLog;
    engine::FieldReport report("dialogue", name);
    for (const engine::Value& v : root) {
        DialogueLine line;
        // Counted from 1 for the log. It matches the element's place in the file because every
        // pass of the loop adds exactly one line, even for a bad element.
        const std::size_t number = out.lines_.size() + 1;
        if (v.getType() != engine::Value::Type::Map) {
            ++bad;
            out.lines_.push_back(line);
            continue;
        }
        const engine::ValueMap& m = v.asValueMap();
        line.speaker = intField(m, "chara_position", kMaxSpeakerOrEffect, number, report);
        line.effect = intField(m, "chara_effect", kMaxSpeakerOrEffect, number, report);
        if (auto it = m.find("comment"); it != m.end()) {
            const std::string where = " in line " + std::to_string(number);
            // A missing comment leaves hasText false without a report, whereas a present but empty
            // text sets it to true.
            if (it->second.getType() != engine::Value::Type::String) {
                report.bad("comment", "is " + engine::describeValue(it->second) + where + ", not a text; \"\" used");
            } else if (const std::string& text = it->second.asString(); !engine::isValidUtf8(text)) {
                report.bad("comment", "is not UTF-8 text" + where + "; \"\" used");
            } else {
                // The limit counts characters but the cut needs bytes, so the prefix length is
                // computed on text already known to be valid UTF-8.
                const std::size_t keep = engine::utf8PrefixBytes(text, engine::kLabelMaxChars);
                if (keep < text.size())
                    report.bad("comment", "has " + std::to_string(text.size()) + " bytes" + where +
                                              ", cut to its first " + std::to_string(engine::kLabelMaxChars) +
                                              " characters, the limit");
                line.text.assign(text, 0, keep);
                line.hasText = true;
            }
        }
        out.lines_.push_back(std::move(line));
    }
    report.flush();
    if (bad > 0)
        ENGINE_LOGW("dialogue", "%s: %zu line(s) are not dictionaries; shown as empty pages", name.c_str(), bad);
    return out;
}

std::vector<std::string> DialogueLines::pages() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const DialogueLine& l : lines_) out.push_back(l.text);
    return out;
}

// Effects without a picture of their own fall back to the speaker's last one: speaker 1 with
// effect 2 gives i_k_a2.png, with 0 or 7 i_k_a3.png; speaker 2 with effect 4 gives i_k_b4.png,
// with 0 or 7 i_k_b5.png.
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
// Null for a null scene, an absent tag or a node that is not a sprite; the callers then skip that
// plate.
engine::Sprite* plate(engine::Node* scene, int tag) {
    return scene ? dynamic_cast<engine::Sprite*>(scene->getChildByTag(tag)) : nullptr;
}
}  // namespace

void SpeakerPlates::setRestingPlace(engine::Vec2 place) { rest_[0] = rest_[1] = place; }

void SpeakerPlates::bringForward(engine::Sprite* s, std::size_t slot) {
    if (!s) return;
    // A jump still running is cut short: the new one starts from the resting
    // place, not from wherever the old one had lifted the plate.
    s->stopActionByTag(kPlateJumpTag);
    const engine::Vec2 rest = rest_[slot].value_or(s->getPosition());
    s->setPosition(rest);
    // The jump's target is the place it starts from, so the plate hops once, 30 high, and lands
    // where it was.
    engine::JumpTo* jump = engine::JumpTo::create(0.3, rest, 30.0f, 1);
    jump->setTag(kPlateJumpTag);
    s->runAction(jump);
    s->setOpacity(255);
}

void SpeakerPlates::hide(engine::Sprite* s, std::size_t slot) {
    if (!s) return;
    // Its scene's fade-in or its own jump may still run: both end here, so
    // the plate neither turns opaque again behind the other speaker nor
    // waits off its place.
    s->stopAllActions();
    s->setPosition(rest_[slot].value_or(s->getPosition()));
    // The plate stays in the scene, only transparent, so its tag still finds it when its speaker
    // returns.
    s->setOpacity(0);
}

void SpeakerPlates::apply(engine::Node* scene, const DialogueLines& lines, std::size_t page) {
    const int speaker = lines.speaker(page);
    engine::Sprite* left = plate(scene, kPortraitLeftTag);
    engine::Sprite* right = plate(scene, kPortraitRightTag);
    // A plate first seen still rests where its scene put it.
    if (left && !rest_[0]) rest_[0] = left->getPosition();
    if (right && !rest_[1]) rest_[1] = right->getPosition();
    // This runs on every page, before the speaker check, so a speaker who keeps talking can change
    // expression without jumping again.
    if (changesPictures_) {
        if (speaker == 2 && right) right->setTexture(platePicture(2, lines.effect(page)));
        if (speaker == 1 && left) left->setTexture(platePicture(1, lines.effect(page)));
    }

    // Plates swap only when the speaker changes. A page with any other number, or past the end,
    // leaves both plates and currentSpeaker_ alone, so speakers 1, 0, 1 make the left plate jump
    // once.
    if (speaker == 2 && currentSpeaker_ != 2) {
        currentSpeaker_ = 2;
        hide(left, 0);
        bringForward(right, 1);
    } else if (speaker == 1 && currentSpeaker_ != 1) {
        currentSpeaker_ = 1;
        bringForward(left, 0);
        hide(right, 1);
    }
}

}  // namespace scenes
