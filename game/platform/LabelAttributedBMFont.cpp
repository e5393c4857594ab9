/*
 * A bitmap-font label that types out pages of text, colours keywords and turns pages on taps.
 * createWithBMFont loads the font and calls initWithPages, which stores the pages and attaches the
 * touch listener; typing waits for start(). From then on update() reveals the current page by
 * UTF-16 units, using the byte offsets from indexPage(). A tap completes the page or moves
 * currentPage on, and the tap after the last page runs the finish callback. letterColors holds
 * keyword colours by letter index for the whole page, so they are known before the letters appear.
 */
#include "platform/LabelAttributedBMFont.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/services/Log.h"
#include "engine/services/StringUtils.h"

namespace {

const char* kTag = "label";

// UTF-16 length of the first `bytes` bytes of UTF-8 text: one unit per
// character, two for characters beyond the basic plane.
std::size_t utf16Length(const std::string& text, std::size_t bytes) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < bytes && i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        // Lead bytes from 0xF0 start the four-byte characters, which take a surrogate pair in
        // UTF-16.
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

}  // namespace

// Changes text in place and also returns it. Replacing "a" by "aa" in "aba" gives "aabaa".
std::string replace(std::string& text, const std::string& searched, const std::string& replacement) {
    // An empty search string is found at every position, so the loop below might never end.
    if (searched.empty()) return text;
    std::size_t pos = 0;
    while ((pos = text.find(searched, pos)) != std::string::npos) {
        text.replace(pos, searched.size(), replacement);
        pos += replacement.size();  // the replacement itself is not searched
    }
    return text;
}

LabelAttributedBMFont::LabelAttributedBMFont() = default;

LabelAttributedBMFont::~LabelAttributedBMFont() {
    engine::logWrite(engine::LogPriority::Debug, kTag, "LabelAttributedBMFont ~LabelAttributedBMFont()");
}

LabelAttributedBMFont* LabelAttributedBMFont::createWithBMFont(const std::string& fontFile,
                                                               const std::vector<std::string>& pages,
                                                               engine::TextHAlignment alignment, int maxLineWidth,
                                                               const engine::Vec2& imageOffset) {
    if (fontFile.empty()) return nullptr;
    auto* label = new LabelAttributedBMFont();
    label->init();
    label->setAlignment(alignment, engine::TextVAlignment::Top);
    if (!label->setBMFontFilePath(fontFile, imageOffset)) {
        // The label is not in the autorelease pool yet, so it is deleted directly here; on success
        // autorelease() takes over that duty.
        delete label;
        return nullptr;
    }
    label->setMaxLineWidth(static_cast<float>(maxLineWidth));
    label->initWithPages(pages);
    label->autorelease();
    return label;
}

LabelAttributedBMFont* LabelAttributedBMFont::createWithBMFont(const std::string& fontFile, const std::string& text,
                                                               engine::TextHAlignment alignment, int maxLineWidth,
                                                               const engine::Vec2& imageOffset) {
    return createWithBMFont(fontFile, std::vector<std::string>{text}, alignment, maxLineWidth, imageOffset);
}

void LabelAttributedBMFont::initWithPages(const std::vector<std::string>& pages) {
    dispSpeed = 1;
    isAllCharDisplayed = false;
    dispCycle = 5;
    setPages(pages);

    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->removeEventListenersForTarget(this);  // a second call keeps one listener
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // onTouchBegan accepts every touch, so with swallowing on, listeners behind the label do not
    // get it, even while ignoreTaps is 1.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, this);
}

void LabelAttributedBMFont::setPages(const std::vector<std::string>& newPages) {
    pages.clear();
    pages.reserve(newPages.size());
    // A page is kept up to the label's limit: its typing state grows with it.
    for (const std::string& page : newPages) {
        const std::size_t keep = engine::utf8PrefixBytes(page, engine::kLabelMaxChars);
        if (keep < page.size())
            ENGINE_LOGW(kTag, "page %zu of %zu bytes is cut to its first %zu characters, the limit: \"%s\"",
                        pages.size() + 1, page.size(), engine::kLabelMaxChars, engine::textStart(page).c_str());
        pages.emplace_back(page, 0, keep);
    }
    // pageText() subtracts 1 from the page count and indexes the result, so the list must never be
    // empty.
    if (pages.empty()) pages.emplace_back();  // no pages: one empty page
    currentPage = 0;
    setString("", true);
}

const std::string& LabelAttributedBMFont::pageText() const {
    // After the last page currentPage equals the page count; the clamp then gives the last page
    // again.
    return pages[std::min(currentPage, pages.size() - 1)];
}

// With applyKeywords, the keywords are searched in the whole current page, not in the text passed
// in. That is why clearing the label with "" already prepares the colours for the page about to be
// typed.
void LabelAttributedBMFont::setString(const std::string& text, bool applyKeywords) {
    engine::Label::setString(text);
    if (!applyKeywords) return;
    updateContent();
    isAllCharDisplayed = false;
    searchKeywordsIndex(pageText());
}

void LabelAttributedBMFont::start() {
    // Stopping first means that calling start() again during typing does not leave an update
    // scheduled when the speed is 0.
    unscheduleUpdate();
    if (dispSpeed == 0) {
        dispAllCharacters();
        return;
    }
    isAllCharDisplayed = false;
    scheduleUpdate();
}

void LabelAttributedBMFont::dispAllCharacters() {
    if (isAllCharDisplayed) return;
    // Set before the text changes; a second call returns early until a new page or start() clears
    // it.
    isAllCharDisplayed = true;
    unscheduleUpdate();
    setString(pageText(), false);
}

void LabelAttributedBMFont::setCallback(std::function<void(engine::Ref*)> callback) {
    finishCallback = std::move(callback);
}

void LabelAttributedBMFont::setCallbackChangedPage(std::function<void(int)> callback) {
    pageChangedCallback = std::move(callback);
}

void LabelAttributedBMFont::update(float) {
    if (dispSpeed == 0) {
        dispAllCharacters();
        return;
    }
    if (currentPage >= pages.size()) {
        unscheduleUpdate();
        return;
    }
    const std::string& page = pages[currentPage];
    // The text is compared as well as the number, because setPages() can put another text at the
    // same index.
    if (typedPage != currentPage || typedText != page) indexPage();
    if (!typedValid) {
        dispAllCharacters();  // not valid text: shown whole rather than cut
        return;
    }
    // unitBytes has one entry more than the page has units, the last being the page's full length
    // in bytes.
    const std::size_t total = unitBytes.size() - 1;
    // Progress is read back from the shown string instead of a counter, so clearing the label
    // restarts typing by itself.
    const std::size_t shown = utf16Length(getString(), getString().size());
    if (shown >= total) {
        isAllCharDisplayed = true;
        unscheduleUpdate();
        return;
    }
    const unsigned cycle = dispCycle == 0 ? 1 : dispCycle;
    // Letters are added only on frames divisible by the cycle: with dispCycle 5 and dispSpeed 1,
    // one unit every fifth frame. The guard above keeps a cycle of 0 from dividing by zero.
    if (engine::Director::getInstance()->getTotalFrames() % cycle != 0) return;
    std::size_t n = std::min<std::size_t>(total, shown + dispSpeed);
    // Equal neighbouring offsets mean that n falls inside a surrogate pair. dispSpeed is not 0
    // here, so n is at least 1 and n - 1 is valid.
    if (n < total && unitBytes[n] == unitBytes[n - 1]) ++n;  // never half a character
    revealString(page, unitBytes[n]);
}

// Maps each count of UTF-16 units to the byte length of that prefix. A page of "a", "é" and one
// emoji has 4 units and gives 0, 1, 3, 3, 7: showing 2 units takes 3 bytes, and 3 units would
// split the emoji, so update() goes on to 4 units and 7 bytes.
void LabelAttributedBMFont::indexPage() {
    typedPage = currentPage;
    typedText = pages[currentPage];
    unitBytes.clear();
    std::u16string units;
    typedValid = engine::utf8ToUtf16(typedText, units);
    if (!typedValid) return;
    // Valid text: each character is 1 to 4 bytes and 1 or 2 units.
    unitBytes.reserve(units.size() + 1);
    std::size_t bytes = 0;
    for (std::size_t u = 0; u < units.size(); ++u) {
        unitBytes.push_back(bytes);
        if (isHighSurrogate(units[u])) {
            unitBytes.push_back(bytes);  // inside the character: the same cut
            ++u;
            bytes += 4;
        } else {
            bytes += units[u] < 0x80 ? 1 : units[u] < 0x800 ? 2 : 3;
        }
    }
    unitBytes.push_back(bytes);
}

bool LabelAttributedBMFont::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void LabelAttributedBMFont::onTouchEnded(engine::Touch*, engine::Event*) {
    if (ignoreTaps == 1) return;
    // Reached on taps after the finish callback has run, so that callback does not run again until
    // setPages() resets currentPage.
    if (currentPage >= pages.size()) {
        engine::logWrite(engine::LogPriority::Debug, kTag, "LabelAttributedBMFont : fin");
        return;
    }
    if (!getIsAllCharDisplayed()) {
        if (noTapToComplete == 1) return;
        dispAllCharacters();
        return;
    }
    engine::RefPtr<LabelAttributedBMFont> keep(this);  // a callback may remove the label
    ++currentPage;
    if (currentPage >= pages.size()) {
        engine::logWrite(engine::LogPriority::Debug, kTag, "LabelAttributedBMFont : callback");
        // The callback is copied before the call, so it may set a new one on this label while it
        // runs.
        if (auto callback = finishCallback) callback(this);
        return;
    }
    setString("", true);
    if (auto callback = pageChangedCallback) callback(static_cast<int>(currentPage));
    // Typing starts after the page callback, so a speed set there already applies to the new page.
    start();
}

void LabelAttributedBMFont::addKeyWord(const std::string& keyword, const engine::Color3B& color) {
    if (keyword == "\n") {
        engine::logWrite(engine::LogPriority::Debug, kTag,
                         "LabelAttributedBMFont addKeyWord() keyword is newline character!!!");
        return;
    }
    if (keyword.empty()) {
        engine::logWrite(engine::LogPriority::Debug, kTag, "LabelAttributedBMFont addKeyWord() keyword is empty!!!");
        return;
    }
    // The same keyword may be added twice; the later entry's colour wins, and removeKeyWord()
    // takes out the first match only.
    keywords.emplace_back(keyword, color);
    searchKeywordsIndex(pageText());
}

void LabelAttributedBMFont::removeKeyWord(const std::string& keyword) {
    auto it = std::find_if(keywords.begin(), keywords.end(), [&](const auto& k) { return k.first == keyword; });
    if (it == keywords.end()) {
        engine::logPrint(engine::LogPriority::Debug, kTag, "LabelAttributedBMFont not found keyword:%s",
                         keyword.c_str());
        return;
    }
    keywords.erase(it);
}

void LabelAttributedBMFont::initKeyWordsVisualInfo() { letterColors.clear(); }

// Takes the text by value because the line breaks are removed from it. Indexes therefore count
// UTF-16 units without breaks: in "ab\ncd" the keyword "cd" colours letters 2 and 3, and a keyword
// split by a break is still found.
void LabelAttributedBMFont::searchKeywordsIndex(std::string text) {
    replace(text, "\n", "");
    if (text.empty()) return;
    letterColors.clear();
    for (const auto& [keyword, color] : keywords) {
        if (keyword.empty()) continue;
        const int units = static_cast<int>(utf16Length(keyword, keyword.size()));
        std::size_t pos = 0;
        while ((pos = text.find(keyword, pos)) != std::string::npos) {
            const int first = static_cast<int>(utf16Length(text, pos));
            // Keywords are applied in the order they were added, so where two overlap the later
            // one overwrites the colour.
            for (int i = 0; i < units; ++i) letterColors[first + i] = color;
            // Matches of one keyword do not overlap: "aa" in "aaa" colours letters 0 and 1 only.
            pos += keyword.size();
        }
    }
    updateColor();  // letters already shown take their colours now
}

void LabelAttributedBMFont::updateColor() {
    const engine::Color3B rgb = getDisplayedColor();
    const engine::Color4B base{rgb.r, rgb.g, rgb.b, getDisplayedOpacity()};
    for (Letter& letter : mutableLetters()) {
        auto it = letterColors.find(letter.indexInPage);
        // Letters outside keywords take the label's displayed colour and opacity; keyword letters
        // take their own colour at alpha 255.
        letter.color = it != letterColors.end() ? engine::Color4B{it->second.r, it->second.g, it->second.b, 255} : base;
    }
}
