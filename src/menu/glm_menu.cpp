/*
 * Runs a tree of menus in which ticks, layouts and draws enter at one menu and reach its submenus
 * through the items, whether or not that menu is visible. Events take the same way down only while
 * the menu is hidden, so the open menu deeper in the tree gets them. Submenu and back items switch
 * menus by showing one, hiding the other and updating the `active` pointers of the menus
 * concerned. The items hold those menus as plain pointers, apart from the submenu, which they
 * share.
 */
#include "menu/glm_menu.h"

#include <cmath>
#include <utility>

Glm_Menu::Glm_Menu() : active(this) {}

void Glm_Menu::add(std::shared_ptr<Glm_Item_Base> item) {
  item->parent = this;
  items.push_back(std::move(item));
}

void Glm_Menu::show(bool v) {
  Glm_Widget_Box::show(v);
  for (auto& item : items) {
    // A menu that opens again must not act on a hover or activation left from last time. Hiding
    // leaves both flags alone in this loop.
    if (v) item->hovered = item->activated = false;
    item->show(v);
  }
}

void Glm_Menu::tick() {
  Glm_Widget_Box::tick();
  // `selected` can lie outside the list when it is empty or has shrunk, hence the range check.
  if (visible && selected >= 0 && selected < static_cast<int>(items.size()) && !items[selected]->hovered)
    items[selected]->light_up();
  // A copy: an action may rebuild the list.
  const auto list = items;
  // The copied pointers also keep an item alive through its own tick if its action removes it from
  // `items`.
  for (auto& item : list) item->tick();
}

void Glm_Menu::layout(const GlmMetrics& m) {
  // Submenus come before the early return, which would otherwise skip an open submenu while its
  // owner is faded out.
  for (auto& item : items)
    if (Glm_Menu* sub = item->submenu()) sub->layout(m);
  if (color.a <= 0.05f) return;
  const float L = m.lineHeight();
  const float margin = 1.3f * L;
  const float gap = std::ceil(0.3f * L);
  float widest = 0, total = 0;
  for (auto& item : items) {
    item->measure(m);
    item->h = 2 * L;
    item->radius = 2 * L / 3;
    item->w = 2 * item->radius + item->textW;
    widest = std::max(widest, item->w);
    total += item->h;
  }
  const float n = static_cast<float>(items.size());
  w = widest + 2 * margin;
  // With L = 32 an item is 64 high, the gap ceil(9.6) = 10 and the margin 41.6, so three items
  // give 192 + 20 + 83.2 = 295.2. The max keeps an empty menu from getting a negative gap.
  h = total + std::max(0.0f, n - 1) * gap + 2 * margin;
  centre_on_parent();
  x = std::round(x);
  y = std::round(y);
  // From the last item up, so that the first is on top.
  float iy = y + margin;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    Glm_Item_Base& item = **it;
    item.w = widest;
    item.x = x + margin;
    item.y = iy;
    iy += item.h + gap;
  }
}

void Glm_Menu::draw(GlmPainter& painter, float alpha) const {
  for (const auto& item : items)
    if (const Glm_Menu* sub = item->submenu()) sub->draw(painter, alpha);
  if (color.a * alpha <= 0.05f) return;
  draw_box(painter, alpha * 0.4f);
  // Items are placed for the full-size box, so they wait until it has grown. Hiding keeps the
  // size, so they are still drawn during the fade-out.
  if (!grown()) return;
  for (auto& item : items) item->draw(painter, alpha);
}

void Glm_Menu::select(int index) {
  const int n = static_cast<int>(items.size());
  if (n == 0) return;
  // The remainder of a negative number is negative in C++, so n is added before the second one:
  // with 4 items, -1 becomes 3 and 4 becomes 0.
  index = (index % n + n) % n;
  if (selected >= 0 && selected < n && selected != index) items[selected]->dim();
  selected = index;
  items[selected]->light_up();
  items[selected]->on_hover();
}

void Glm_Menu::on_event(MediaEvent& e) {
  // Visibility is tested once per event, so the event that opens a submenu or goes back is not
  // handled a second time by the menu it shows.
  if (!visible) {
    for (auto& item : items)
      if (Glm_Menu* sub = item->submenu()) sub->on_event(e);
    return;
  }
  if (!grown() || items.empty()) return;
  const auto list = items;
  for (auto& item : list) item->on_event(e);
  if (isKeyDown(e, keys::Up)) {
    select(selected - 1);
    return;
  }
  if (isKeyDown(e, keys::Down)) {
    select(selected + 1);
    return;
  }
  for (int i = 0; i < static_cast<int>(items.size()); ++i)
    if (i != selected && items[i]->hovered) {
      select(i);
      break;
    }
}

Glm_Menu_Item_Submenu::Glm_Menu_Item_Submenu(std::string text, Glm_Menu* owner, std::shared_ptr<Glm_Menu> submenu,
                                             Glm_Menu* root)
    : Glm_Item_Base(std::move(text)), _owner(owner), _submenu(std::move(submenu)), _root(root) {
  // Submenu and owner share a parent, so both are centred on the same rectangle.
  _submenu->parent = owner->parent;
}

void Glm_Menu_Item_Submenu::tick() {
  Glm_Item_Base::tick();
  _submenu->tick();
}

void Glm_Menu_Item_Submenu::on_event(MediaEvent& e) {
  // The base handler returns nothing; a changed count is how this item learns that the event
  // activated it.
  const int before = activations;
  Glm_Item_Base::on_event(e);
  if (activations != before) open();
}

void Glm_Menu_Item_Submenu::open() {
  // The tree may have been placed on its parent after this item was made.
  _submenu->parent = _owner->parent;
  _owner->show(false);
  _submenu->show(true);
  _owner->active = _submenu.get();
  // go_back() leaves a closed menu's `active` on its parent, so reopening has to reset it.
  _submenu->active = _submenu.get();
  _root->active = _submenu.get();
}

Glm_Menu_Item_Back::Glm_Menu_Item_Back(std::string text, Glm_Menu* parentMenu, Glm_Menu* thisMenu, Glm_Menu* root)
    : Glm_Item_Base(std::move(text)), _parentMenu(parentMenu), _thisMenu(thisMenu), _root(root) {}

void Glm_Menu_Item_Back::on_event(MediaEvent& e) {
  const int before = activations;
  Glm_Item_Base::on_event(e);
  if (activations != before) go_back();
}

void Glm_Menu_Item_Back::go_back() {
  _parentMenu->show(true);  // its items start small again and grow
  // Set after show(), so that these are the sizes the items grow from.
  for (auto& item : _parentMenu->items) item->shownW = item->shownH = 2 * item->radius;
  _thisMenu->show(false);
  _thisMenu->active = _parentMenu;
  _root->active = _parentMenu;
}

Glm_Menu_Item_Click_And_Hide::Glm_Menu_Item_Click_And_Hide(std::string text, Glm_Menu* menuToHide)
    : Glm_Item_Base(std::move(text)), _menu(menuToHide) {}

void Glm_Menu_Item_Click_And_Hide::on_event(MediaEvent& e) {
  const int before = activations;
  Glm_Item_Base::on_event(e);
  // Hiding the menu does not stop its items' ticks, so an action waiting for the next tick still
  // runs.
  if (activations != before) _menu->show(false);
}
