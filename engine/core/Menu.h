#pragma once
// Image buttons and the menu that holds them. A menu claims a touch only on
// one of its items (whatever the item's opacity) and swallows it; the item's
// callback runs on release inside the item.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"

namespace engine {

using MenuCallback = std::function<void(Ref*)>;

class MenuItem : public Node {
public:
    void setCallback(MenuCallback cb) { callback_ = std::move(cb); }
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // The item's rectangle in its parent's space.
    Rect rect() const { return getBoundingBox(); }

protected:
    MenuCallback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

class MenuItemImage : public MenuItem {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 MenuCallback cb = nullptr);
    bool initWithFiles(const std::string& normal, const std::string& selected, MenuCallback cb);

    void setNormalImage(Sprite* s);
    void setSelectedImage(Sprite* s);
    // Convenience: swap by file name; false when the picture is missing.
    bool setNormalImageFile(const std::string& file);
    bool setSelectedImageFile(const std::string& file);
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getSelectedImage() const { return selectedImage_; }

    void selected() override;
    void unselected() override;
    std::string describePicture() const override;

private:
    void showState();
    // Puts `s` in place of the picture in `slot`; true when a new one is shown.
    bool replaceImage(Sprite*& slot, Sprite* s);
    Sprite* normal_ = nullptr;         // child
    Sprite* selectedImage_ = nullptr;  // child
};

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    template <class... I>
    static Menu* create(I*... items) {
        return createWithArray(std::vector<MenuItem*>{static_cast<MenuItem*>(items)...});
    }
    bool initWithArray(const std::vector<MenuItem*>& items);

    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
    void alignItemsVerticallyWithPadding(float padding);

    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    void onExit() override;

private:
    MenuItem* itemForTouch(Touch* touch) const;
    bool enabled_ = true;
    MenuItem* selectedItem_ = nullptr;  // retained while tracking
    int trackingTouch_ = -1;
};

}  // namespace engine
