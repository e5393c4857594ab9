#pragma once
// Paged typewriter dialogue on a bitmap font: types the current page a few
// UTF-16 units at a time, completes or turns pages on taps, and calls its
// owner back after the last page. Keywords may be drawn in their own colours.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Label.h"

// Replaces every occurrence of `searched` in `text` in place and returns a
// copy. An empty searched text changes nothing; a replacement that contains
// the searched text is not searched again.
std::string replace(std::string& text, const std::string& searched, const std::string& replacement);

class LabelAttributedBMFont : public engine::Label {
public:
    static LabelAttributedBMFont* createWithBMFont(const std::string& fontFile, const std::vector<std::string>& pages,
                                                   engine::TextHAlignment alignment, int maxLineWidth,
                                                   const engine::Vec2& imageOffset);
    static LabelAttributedBMFont* createWithBMFont(const std::string& fontFile, const std::string& text,
                                                   engine::TextHAlignment alignment, int maxLineWidth,
                                                   const engine::Vec2& imageOffset);
    ~LabelAttributedBMFont() override;

    int noTapToComplete = 0;
    int ignoreTaps = 0;

    virtual unsigned getDispCycle() const { return dispCycle; }
    virtual void setDispCycle(unsigned c) { dispCycle = c; }
    virtual unsigned getDispSpeed() const { return dispSpeed; }
    virtual void setDispSpeed(unsigned s) { dispSpeed = s; }
    virtual bool getIsAllCharDisplayed() const { return isAllCharDisplayed; }
    virtual void setIsAllCharDisplayed(bool v) { isAllCharDisplayed = v; }
    virtual void initWithPages(const std::vector<std::string>& pages);
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void setString(const std::string& text, bool applyKeywords);
    using engine::Label::setString;

    void setPages(const std::vector<std::string>& pages);
    void start();
    void dispAllCharacters();
    void setCallback(std::function<void(engine::Ref*)> callback);
    void setCallbackChangedPage(std::function<void(int)> callback);
    void addKeyWord(const std::string& keyword, const engine::Color3B& color);
    void removeKeyWord(const std::string& keyword);
    void initKeyWordsVisualInfo();

    void update(float dt) override;

    // Read access for owners and tests.
    std::size_t currentPageIndex() const { return currentPage; }
    std::size_t pageCount() const { return pages.size(); }
    bool isFinished() const { return currentPage >= pages.size(); }
    const std::map<int, engine::Color3B>& getLetterColors() const { return letterColors; }

protected:
    LabelAttributedBMFont();
    void updateColor() override;
    void searchKeywordsIndex(std::string text);
    // The current page, or the last one once the pages are done.
    const std::string& pageText() const;
    // Where each UTF-16 unit of the page being typed starts in its bytes.
    void indexPage();

    unsigned dispCycle = 5;
    unsigned dispSpeed = 1;
    bool isAllCharDisplayed = false;
    std::vector<std::string> pages;
    std::size_t currentPage = 0;
    std::function<void(engine::Ref*)> finishCallback;
    std::function<void(int)> pageChangedCallback;
    std::map<int, engine::Color3B> letterColors;
    std::vector<std::pair<std::string, engine::Color3B>> keywords;

private:
    std::size_t typedPage = ~std::size_t(0);
    std::string typedText;
    bool typedValid = false;
    std::vector<std::size_t> unitBytes;  // one past the last unit: the page's size
};
