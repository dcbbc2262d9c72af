#pragma once

#include <memory>
#include <string>
#include <vector>

#include "menu/glm_item.h"

// A vertical list of items on a translucent rounded box, centred on its parent (the menu system). Up and Down
// select the previous and next item, wrapping around; the pointer selects the item it moves onto; Return or a click
// activates the selected item. The items of one tree (root menu, submenus reached through submenu items) share the
// notion of the active menu: the one that is open.
class Glm_Menu : public Glm_Widget_Box {
 public:
  Glm_Menu();

  void add(std::shared_ptr<Glm_Item_Base> item);

  // Shows or hides the items with the menu.
  void show(bool visible) override;
  // Ticks the items (and through submenu items their submenus) and keeps the selected item lit.
  void tick() override;
  // Draws the open submenus, then this menu when it is not faded out: the box at 0.4 of the alpha and, once it has
  // grown, the items.
  void draw(GlmPainter& painter, float alpha) const override;
  // While visible and grown: the items, then Up/Down and the pointer's choice. While hidden: the submenus.
  void on_event(MediaEvent& event) override;

  // Lays out the submenus, then, unless it has faded out (it keeps its last layout, whose width places the tree),
  // sizes the items to the font, the menu to the items, centres it on the parent and places the items, first on
  // top; item positions are window pixels.
  void layout(const GlmMetrics& metrics) override;
  // Makes item `index` the selected one (lit, on_hover); the previous one dims.
  void select(int index);

  std::vector<std::shared_ptr<Glm_Item_Base>> items;
  int selected = 0;
  Glm_Menu* active;  // the open menu of this menu's tree
};

// Opens a submenu: hides the owner, shows the submenu and makes it the active menu of the owner, of itself and of
// the root.
class Glm_Menu_Item_Submenu : public Glm_Item_Base {
 public:
  Glm_Menu_Item_Submenu(std::string label, Glm_Menu* owner, std::shared_ptr<Glm_Menu> submenu, Glm_Menu* root);

  void tick() override;
  void on_event(MediaEvent& event) override;
  Glm_Menu* submenu() const override { return _submenu.get(); }

  void open();

 private:
  Glm_Menu* _owner;
  std::shared_ptr<Glm_Menu> _submenu;
  Glm_Menu* _root;
};

// Returns to the parent menu: shows it (its items grow again), hides this menu and makes the parent the active menu
// of this menu and of the root.
class Glm_Menu_Item_Back : public Glm_Item_Base {
 public:
  Glm_Menu_Item_Back(std::string label, Glm_Menu* parentMenu, Glm_Menu* thisMenu, Glm_Menu* root);

  void on_event(MediaEvent& event) override;
  void go_back();

 private:
  Glm_Menu* _parentMenu;
  Glm_Menu* _thisMenu;
  Glm_Menu* _root;
};

// Hides a menu when activated (its action, if any, runs in the next tick as with every item).
class Glm_Menu_Item_Click_And_Hide : public Glm_Item_Base {
 public:
  Glm_Menu_Item_Click_And_Hide(std::string label, Glm_Menu* menuToHide);

  void on_event(MediaEvent& event) override;

 private:
  Glm_Menu* _menu;
};
