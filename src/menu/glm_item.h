#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "menu/glm_widget.h"

class Glm_Menu;

// A clickable box with a label: a menu entry or a dialog button. It lights up (hover colour) when the pointer
// enters it or its menu selects it, and a click or Return while lit flashes it red-pink and triggers its action,
// which runs in the next tick, not inside the event handling, so that an action may hide or rebuild the very menu
// that holds the item.
class Glm_Item_Base : public Glm_Widget_Box {
 public:
  explicit Glm_Item_Base(std::string label = "");

  void tick() override;
  void draw(GlmPainter& painter, float alpha) const override;
  void on_event(MediaEvent& event) override;
  virtual void on_hover() {}
  virtual void on_activate() {}
  virtual Glm_Menu* submenu() const { return nullptr; }

  // Lit as the pointer or the menu's selection makes it (hover colour, speed 10).
  void light_up();
  // Back to the base colour (speed 5), no longer hovered.
  void dim();
  // The red-pink flash of an activation, gliding back to the hover colour.
  void flash();
  // A button on its own (not in a menu) dims when the pointer moves off it, so that Return does not fire a button
  // the pointer has left.
  void release_if_left(const MediaEvent& event);
  // Measures the label with the painter's font.
  void measure(const GlmMetrics& metrics);

  GlmColor hoverColor{1, 1, 1, 1};
  GlmColor textColor{0, 0, 0, 1};  // with alpha-only fonts
  bool hovered = false;
  bool activated = false;  // until the next event that is not an activation (a held key fires once)
  bool callbackPending = false;
  float textW = 0, textH = 0;
  std::string label;
  int enabled = 1;
  std::function<void()> action;
  // Activations so far; the navigating items compare it around an event.
  int activations = 0;
};

// "prefix" + "on text" or "off text", following a flag byte of the options record. Activation toggles the flag.
class Glm_Menu_Item_Bool : public Glm_Item_Base {
 public:
  Glm_Menu_Item_Bool(std::string prefix, std::string onText, std::string offText, std::uint8_t* flag);

  void tick() override;
  void on_event(MediaEvent& event) override;

  // Takes the flag's current value into the label and the colours (green for on).
  void follow_flag();

  std::string prefix, onText, offText;
  std::uint8_t* flag;
  int shownValue = -1;  // the flag value the label shows; -1 before the first
};
