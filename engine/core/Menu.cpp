/*
 * Swaps a button's two child sprites according to its pressed flag, and turns one touch at a time
 * into press, release and callback. The menu's listener picks the item on touch begin, flips its
 * pressed state as the touch moves, and hands both ending cases to a shared `finish` step. Between
 * begin and end the item is held by an extra reference, which either `finish` or onExit gives
 * back. The align methods only set positions, so they must be called again after items or sizes
 * change.
 */
#include "engine/core/Menu.h"

#include <algorithm>

#include "engine/core/Director.h"

namespace engine {

void MenuItem::activate() {
    if (enabled_ && callback_) {
        RefPtr<Node> keep(this);  // the callback may remove the menu
        // Run from a copy: a callback that calls setCallback would otherwise replace the function
        // object while it is executing.
        auto cb = callback_;
        cb(this);
    }
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, MenuCallback cb) {
    return createWith(new MenuItemImage(), &MenuItemImage::initWithFiles, normal, selected, std::move(cb));
}

bool MenuItemImage::initWithFiles(const std::string& normal, const std::string& selected, MenuCallback cb) {
    anchor_ = Vec2(0.5f, 0.5f);
    Sprite* n = Sprite::create(normal);
    if (!n) return false;
    setNormalImage(n);
    // Only the normal picture is required. Without a selected one the item shows its normal
    // picture in both states.
    if (!selected.empty()) {
        if (Sprite* s = Sprite::create(selected)) setSelectedImage(s);
    }
    callback_ = std::move(cb);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

// The equality test keeps a picture that is already in place from being removed, and perhaps
// freed, before it is added again. Null empties the slot and returns false, so setNormalImage then
// leaves the content size as it was.
bool MenuItemImage::replaceImage(Sprite*& slot, Sprite* s) {
    if (s == slot) return false;
    if (slot) removeChild(slot, true);
    slot = s;
    if (s) {
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(0, 0);
        addChild(s);
    }
    showState();
    return s != nullptr;
}

void MenuItemImage::setNormalImage(Sprite* s) {
    // The item's rectangle follows its normal picture.
    if (replaceImage(normal_, s)) setContentSize(s->getContentSize());
}

void MenuItemImage::setSelectedImage(Sprite* s) { replaceImage(selectedImage_, s); }

bool MenuItemImage::setNormalImageFile(const std::string& file) {
    // Loaded before anything is replaced, so a failed load keeps the current picture.
    Sprite* s = Sprite::create(file);
    if (!s) return false;
    setNormalImage(s);
    return true;
}

bool MenuItemImage::setSelectedImageFile(const std::string& file) {
    Sprite* s = Sprite::create(file);
    if (!s) return false;
    setSelectedImage(s);
    return true;
}

void MenuItemImage::selected() {
    MenuItem::selected();
    showState();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    showState();
}

void MenuItemImage::showState() {
    bool sel = selected_ && selectedImage_;
    if (normal_) normal_->setVisible(!sel);
    if (selectedImage_) selectedImage_->setVisible(sel);
}

std::string MenuItemImage::describePicture() const {
    const Sprite* s = (selected_ && selectedImage_) ? selectedImage_ : normal_;
    return s ? s->getFileName() : std::string();
}

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    return createWith(new Menu(), &Menu::initWithArray, items);
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    Size win = Director::getInstance()->getWinSize();
    setPosition(win.width / 2, win.height / 2);
    setCascadeOpacityEnabled(true);
    int z = 0;
    // Null entries use up no z: {A, null, B} gives A z 0 and B z 1. Later items lie in front.
    for (MenuItem* item : items)
        if (item) addChild(item, z++);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event*) {
        if (trackingTouch_ != -1 || !enabled_ || !visible_) return false;
        // Each node has its own visible flag, so a hidden ancestor has to be looked for up the
        // chain.
        for (Node* p = parent_; p; p = p->getParent())
            if (!p->isVisible()) return false;
        MenuItem* item = itemForTouch(t);
        if (!item) return false;
        selectedItem_ = item;
        // The item may be removed from the menu before the touch ends.
        selectedItem_->retain();
        trackingTouch_ = t->getID();
        item->selected();
        return true;
    };
    listener->onTouchMoved = [this](Touch* t, Event*) {
        if (!selectedItem_) return;
        // Sliding onto an overlapping item in front also counts as leaving.
        bool inside = itemForTouch(t) == selectedItem_;
        if (inside && !selectedItem_->isSelected())
            selectedItem_->selected();
        else if (!inside && selectedItem_->isSelected())
            selectedItem_->unselected();
    };
    auto finish = [this](Touch* t, bool activate) {
        RefPtr<Node> keepMenu(this);
        MenuItem* item = selectedItem_;
        // Cleared before any hook runs: if the callback takes the menu off the scene, onExit finds
        // no item and does not release it a second time.
        selectedItem_ = nullptr;
        trackingTouch_ = -1;
        if (!item) return;
        item->unselected();
        // Hit-tested again, so an item hidden or disabled during the touch does not fire.
        if (activate && itemForTouch(t) == item) item->activate();
        item->release();
    };
    listener->onTouchEnded = [finish](Touch* t, Event*) { finish(t, true); };
    listener->onTouchCancelled = [finish](Touch* t, Event*) { finish(t, false); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void Menu::onExit() {
    // Leaving in mid-touch drops the press without a callback. A touch end arriving later finds no
    // item and returns.
    if (selectedItem_) {
        selectedItem_->unselected();
        selectedItem_->release();
        selectedItem_ = nullptr;
    }
    trackingTouch_ = -1;
    Layer::onExit();
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    Vec2 p = touch->getLocation();
    const auto& kids = getChildren();
    // Back to front through the sorted children, so the topmost item wins. Hidden and disabled
    // items let the touch through to those behind.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        Vec2 local = item->convertToNodeSpace(p);
        Size s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    const auto& kids = getChildren();
    // Starts at -padding because the loop adds one gap too many. Widths 100 and 60 with padding 10
    // give 170, so x starts at -85 and the centres land at -35 and 55.
    float width = -padding;
    for (Node* c : kids) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2.0f;
    for (Node* c : kids) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(x + w / 2.0f, 0);
        x += w + padding;
    }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    const auto& kids = getChildren();
    float height = -padding;
    for (Node* c : kids) height += c->getContentSize().height * c->getScaleY() + padding;
    // Goes downwards from the top: heights 40 and 20 with padding 10 give 70, so y starts at 35
    // and the centres land at 15 and -25.
    float y = height / 2.0f;
    for (Node* c : kids) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0, y - h / 2.0f);
        y -= h + padding;
    }
}

}  // namespace engine
