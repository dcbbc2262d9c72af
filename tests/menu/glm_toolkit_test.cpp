// The widget toolkit's state and layout, without GL: boxes gliding and fading, menus laid out and navigated, items
// acting one tick after their click, the menu system giving events to the topmost dialog only.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fx/physics_dt.h"
#include "glm_fixture.h"
#include "menu/glm_menu.h"
#include "menu/glm_menu_system.h"

namespace {

void ticks(Glm_Widget& w, int n) {
  for (int i = 0; i < n; ++i) w.tick();
}

TEST(GlmBox, ShowFadesInAndGrowsHideFadesOut) {
  physics_dt = 0.02f;
  Glm_Widget_Box box;
  EXPECT_EQ(box.x, 0);
  EXPECT_EQ(box.w, 15);
  box.baseColor = GlmColor{0.5f, 1, 0, 1};
  box.w = 100;
  box.h = 40;
  box.show(true);
  EXPECT_EQ(box.visible, 1);
  EXPECT_FLOAT_EQ(box.color.a, 0);
  EXPECT_FLOAT_EQ(box.shownW, 10);  // 2 x radius 5
  box.tick();
  // Colour: speed 10 x 0.02 of the way; size: 10 x 0.02 of the way.
  EXPECT_NEAR(box.color.r, 0.1f, 1e-6);
  EXPECT_NEAR(box.color.g, 0.2f, 1e-6);
  EXPECT_NEAR(box.color.a, 0.2f, 1e-6);
  EXPECT_NEAR(box.shownW, 10 + 90 * 0.2f, 1e-4);
  EXPECT_NEAR(box.shownH, 10 + 30 * 0.2f, 1e-4);
  EXPECT_FALSE(box.grown());
  ticks(box, 40);
  EXPECT_TRUE(box.grown());
  EXPECT_NEAR(box.color.a, 1, 0.01);
  // Within 0.2 of the target the size stops moving.
  box.shownW = 99.9f;
  box.tick();
  EXPECT_FLOAT_EQ(box.shownW, 99.9f);

  box.show(false);
  EXPECT_EQ(box.visible, 0);
  const float before = box.color.a;
  box.tick();
  EXPECT_NEAR(box.color.a, before - 5 * 0.02f * before, 1e-5);  // speed 5 towards alpha 0
  EXPECT_NEAR(box.shownW, 99.9f, 1e-6);                         // the size stays
  EXPECT_FALSE(box.faded_out());
  ticks(box, 40);
  EXPECT_TRUE(box.faded_out());

  // Without size animation the displayed size is the size.
  box.animateSize = false;
  box.w = 33;
  box.tick();
  EXPECT_EQ(box.shownW, 33);
}

TEST(GlmBox, RoundedOutlineStaysInsideItsRectangle) {
  const auto pts = roundedBoxOutline(50, 20, 100, 40, 10, 10);
  ASSERT_EQ(pts.size(), 44u);  // four corners, each its two ends and 9 points between
  float minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (const GlmPoint& p : pts) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  EXPECT_NEAR(minX, 0, 1e-4);
  EXPECT_NEAR(maxX, 100, 1e-4);
  EXPECT_NEAR(minY, 0, 1e-4);
  EXPECT_NEAR(maxY, 40, 1e-4);
  // A radius larger than half the box shrinks; nothing sticks out.
  for (const GlmPoint& p : roundedBoxOutline(0, 0, 10, 6, 20, 4)) {
    EXPECT_LE(std::fabs(p.x), 5 + 1e-4);
    EXPECT_LE(std::fabs(p.y), 3 + 1e-4);
  }
}

// A menu of three items on a 800 x 600 menu system, grown and laid out with the recording painter's font.
struct MenuFixture : testing::Test {
  Glm_Menu_System system;
  std::shared_ptr<Glm_Menu> menu = std::make_shared<Glm_Menu>();
  RecordingPainter painter;
  std::vector<std::string> ran;

  void SetUp() override {
    physics_dt = 0.02f;
    system.set_area(800, 600);
    system.root = menu;
    menu->parent = &system;
    for (const char* label : {"first", "second item", "third"}) {
      auto item = std::make_shared<Glm_Item_Base>(label);
      item->action = [this, label] { ran.push_back(label); };
      menu->add(item);
    }
    menu->show(true);
    settle();
  }
  void settle() {
    // As the game does it: a tick, then the layout and a frame.
    for (int i = 0; i < 60; ++i) {
      system.tick();
      system.layout(painter);
      system.draw(painter, 1);
    }
  }
  void send(MediaEvent e) { system.on_event(e); }
  Glm_Item_Base& item(int i) { return *menu->items[static_cast<std::size_t>(i)]; }
};

TEST_F(MenuFixture, LayoutCentresTheListFirstItemOnTop) {
  // L = 16: margin 20.8, gap 5, items 32 high with radius 32/3, all as wide as the widest ("second item", 88).
  const float widest = 2 * 32.0f / 3 + 88;
  EXPECT_NEAR(menu->w, widest + 2 * 20.8f, 1e-3);
  EXPECT_NEAR(menu->h, 3 * 32 + 2 * 5 + 2 * 20.8f, 1e-3);
  EXPECT_EQ(menu->x, std::round((800 - menu->w) / 2));
  EXPECT_EQ(menu->y, std::round((600 - menu->h) / 2));
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(item(i).w, widest, 1e-3);
    EXPECT_NEAR(item(i).x, menu->x + 20.8f, 1e-3);
    EXPECT_NEAR(item(i).radius, 32.0f / 3, 1e-4);
  }
  EXPECT_NEAR(item(2).y, menu->y + 20.8f, 1e-3);
  EXPECT_NEAR(item(1).y, item(2).y + 37, 1e-3);
  EXPECT_NEAR(item(0).y, item(1).y + 37, 1e-3);
  // Labels are drawn centred once grown.
  EXPECT_TRUE(painter.drew("second item"));
}

TEST_F(MenuFixture, PointerSelectsTheItemUnderItAndOnlyThatOne) {
  EXPECT_EQ(menu->selected, 0);
  EXPECT_TRUE(item(0).hovered);
  // Between two items (in the gap) nothing changes.
  send(motionEvent(item(1).x + 5, item(1).y - 2));
  EXPECT_EQ(menu->selected, 0);
  send(motionEvent(item(1).x + 5, item(1).y + 5));
  EXPECT_EQ(menu->selected, 1);
  EXPECT_TRUE(item(1).hovered);
  EXPECT_FALSE(item(0).hovered);
  // Outside the menu: still item 1.
  send(motionEvent(5, 5));
  EXPECT_EQ(menu->selected, 1);
}

TEST_F(MenuFixture, ArrowKeysWrapAroundBothEnds) {
  send(keyEvent(media_event::KeyDown, keys::Up));
  EXPECT_EQ(menu->selected, 2);
  EXPECT_TRUE(item(2).hovered);
  EXPECT_FALSE(item(0).hovered);
  send(keyEvent(media_event::KeyDown, keys::Down));
  EXPECT_EQ(menu->selected, 0);
  send(keyEvent(media_event::KeyDown, keys::Down));
  send(keyEvent(media_event::KeyDown, keys::Down));
  EXPECT_EQ(menu->selected, 2);
  send(keyEvent(media_event::KeyDown, keys::Down));
  EXPECT_EQ(menu->selected, 0);
}

TEST_F(MenuFixture, ClickFlashesAndTheActionRunsInTheNextTick) {
  send(motionEvent(item(2).x + 5, item(2).y + 5));
  MediaEvent click = buttonEvent(media_event::MouseButtonDown, item(2).x + 5, item(2).y + 5);
  system.on_event(click);
  EXPECT_EQ(click.type, media_event::NoEvent);  // consumed
  EXPECT_FLOAT_EQ(item(2).color.r, 1);
  EXPECT_FLOAT_EQ(item(2).color.g, 0.4f);
  EXPECT_FLOAT_EQ(item(2).color.b, 0.4f);
  EXPECT_TRUE(ran.empty());
  system.tick();
  EXPECT_EQ(ran, std::vector<std::string>{"third"});
  system.tick();
  EXPECT_EQ(ran.size(), 1u);
}

TEST_F(MenuFixture, HeldReturnFiresOnceAndTheKeyUpRearmsIt) {
  send(keyEvent(media_event::KeyDown, keys::Return));
  send(keyEvent(media_event::KeyDown, keys::Return));  // a repeat of the held key
  system.tick();
  EXPECT_EQ(ran, std::vector<std::string>{"first"});
  send(keyEvent(media_event::KeyUp, keys::Return));
  send(keyEvent(media_event::KeyDown, keys::Return));
  system.tick();
  EXPECT_EQ(ran.size(), 2u);
}

TEST_F(MenuFixture, AnActionMayHideOrEmptyItsOwnMenu) {
  item(0).action = [this] {
    menu->show(false);
    menu->items.clear();  // a rebuild from inside the action
  };
  send(keyEvent(media_event::KeyDown, keys::Return));
  system.tick();
  EXPECT_EQ(menu->visible, 0);
  EXPECT_TRUE(menu->items.empty());
  system.tick();  // nothing dangles
  send(keyEvent(media_event::KeyDown, keys::Down));
}

TEST_F(MenuFixture, HiddenOrUngrownMenusIgnoreEvents) {
  menu->show(false);
  send(keyEvent(media_event::KeyDown, keys::Down));
  EXPECT_EQ(menu->selected, 0);
  menu->show(true);  // grows again: not yet
  send(keyEvent(media_event::KeyDown, keys::Down));
  EXPECT_EQ(menu->selected, 0);
  settle();
  send(keyEvent(media_event::KeyDown, keys::Down));
  EXPECT_EQ(menu->selected, 1);
}

TEST_F(MenuFixture, DialogsTakeEveryEventFromTheMenusUnderThem) {
  std::string answer = "none";
  system.message_box("hello", [&](const std::string& t) { answer = "ok:" + t; });
  ASSERT_TRUE(system.has_dialog());
  settle();
  send(keyEvent(media_event::KeyDown, keys::Down));
  send(motionEvent(item(2).x + 5, item(2).y + 5));
  send(buttonEvent(media_event::MouseButtonDown, item(2).x + 5, item(2).y + 5));
  EXPECT_EQ(menu->selected, 0);
  // Return closes the box; the menu's selected item does not fire with it.
  send(keyEvent(media_event::KeyDown, keys::Return));
  system.tick();
  EXPECT_EQ(answer, "ok:");
  EXPECT_TRUE(ran.empty());
  // Closed but still fading: the menu has the events again, and the box goes once faded.
  EXPECT_FALSE(system.has_dialog());
  send(keyEvent(media_event::KeyDown, keys::Down));
  EXPECT_EQ(menu->selected, 1);
  for (int i = 0; i < 60; ++i) system.tick();
  EXPECT_TRUE(system.dialogs.empty());
}

TEST_F(MenuFixture, OnlyTheNewestDialogHearsAnEvent) {
  int first = 0, second = 0;
  system.message_box("one", [&](const std::string&) { ++first; });
  system.message_box("two", [&](const std::string&) { ++second; });
  for (int i = 0; i < 40; ++i) system.tick();
  send(keyEvent(media_event::KeyDown, keys::Return));
  system.tick();
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, 0);
  send(keyEvent(media_event::KeyDown, keys::Return));
  system.tick();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

TEST(GlmBoolItem, TogglesItsFlagAndFollowsIt) {
  physics_dt = 0.02f;
  std::uint8_t flag = 1;
  Glm_Menu_Item_Bool item("music: ", "on", "off", &flag);
  EXPECT_EQ(item.label, "music: on");
  EXPECT_FLOAT_EQ(item.baseColor.r, 0.6f);
  item.x = item.y = 0;
  item.w = 100;
  item.h = 30;
  item.show(true);
  item.light_up();
  MediaEvent ret = keyEvent(media_event::KeyDown, keys::Return);
  item.on_event(ret);
  EXPECT_EQ(flag, 0);
  item.tick();
  EXPECT_EQ(item.label, "music: off");
  EXPECT_FLOAT_EQ(item.baseColor.r, 1);
  EXPECT_FLOAT_EQ(item.hoverColor.a, 1);
  EXPECT_FLOAT_EQ(item.target.a, 1);  // hovered: follows the hover colour
  // A flag changed elsewhere (any value but 1 counts as off) shows at the next tick; toggling makes it 1.
  flag = 7;
  item.tick();
  EXPECT_EQ(item.label, "music: off");
  MediaEvent up = keyEvent(media_event::KeyUp, keys::Return);
  item.on_event(up);
  MediaEvent again = keyEvent(media_event::KeyDown, keys::Return);
  item.on_event(again);
  EXPECT_EQ(flag, 1);
}

TEST(GlmMenuTree, SubmenuAndBackMoveTheActiveMenu) {
  physics_dt = 0.02f;
  Glm_Menu_System system;
  system.set_area(640, 480);
  auto root = std::make_shared<Glm_Menu>();
  root->parent = &system;
  system.root = root;
  auto sub = std::make_shared<Glm_Menu>();
  root->add(std::make_shared<Glm_Menu_Item_Submenu>("> more", root.get(), sub, root.get()));
  root->add(std::make_shared<Glm_Menu_Item_Click_And_Hide>("hide", root.get()));
  sub->add(std::make_shared<Glm_Menu_Item_Back>("< back", root.get(), sub.get(), root.get()));
  root->show(true);
  RecordingPainter painter;
  auto settle = [&] {
    // As the game does it: a tick, then the layout and a frame.
    for (int i = 0; i < 60; ++i) {
      system.tick();
      system.layout(painter);
      system.draw(painter, 1);
    }
  };
  settle();
  MediaEvent ret = keyEvent(media_event::KeyDown, keys::Return);
  system.on_event(ret);
  EXPECT_EQ(root->visible, 0);
  EXPECT_EQ(sub->visible, 1);
  EXPECT_EQ(root->active, sub.get());
  EXPECT_EQ(sub->active, sub.get());
  EXPECT_EQ(sub->parent, &system);  // centred on the window like its owner
  settle();
  EXPECT_TRUE(painter.drew("< back"));
  // The hidden root hands the events to its submenu.
  MediaEvent up = keyEvent(media_event::KeyUp, keys::Return);
  system.on_event(up);
  MediaEvent back = keyEvent(media_event::KeyDown, keys::Return);
  system.on_event(back);
  EXPECT_EQ(root->visible, 1);
  EXPECT_EQ(sub->visible, 0);
  EXPECT_EQ(root->active, root.get());
  EXPECT_EQ(sub->active, root.get());
  EXPECT_FLOAT_EQ(root->items[0]->shownH, 2 * root->items[0]->radius);  // the parent's items grow again
  settle();
  MediaEvent down = keyEvent(media_event::KeyDown, keys::Down);
  system.on_event(down);
  MediaEvent up2 = keyEvent(media_event::KeyUp, keys::Return);
  system.on_event(up2);
  MediaEvent hide = keyEvent(media_event::KeyDown, keys::Return);
  system.on_event(hide);
  EXPECT_EQ(root->visible, 0);
}

}  // namespace
