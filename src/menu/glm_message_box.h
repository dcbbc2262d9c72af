#pragma once

#include <functional>
#include <string>
#include <vector>

#include "menu/glm_input.h"
#include "menu/glm_item.h"

// A dialog box with a message and buttons, centred on its parent (the menu system):
//   type 0 (kMessageOk): one "ok" button;
//   type 1 (kMessageInput): a text field above two buttons; its Return, or the first button, confirms;
//   type 2 (kMessageTwoButtons): two buttons whose labels the caller gives.
// Return confirms (types 0 and 2), Escape closes, the first button confirms and closes, the second closes. A
// confirmed box calls its callback once, in the tick after the confirmation, with the field's text (empty for types
// 0 and 2). The menu system's factories create, place and show boxes (glm_menu_system.h).
class Glm_Message_Box : public Glm_Widget_Box {
 public:
  static constexpr int kMessageOk = 0;
  static constexpr int kMessageInput = 1;
  static constexpr int kMessageTwoButtons = 2;

  Glm_Message_Box(int type, const std::string& message, std::function<void(const std::string&)> callback,
                  const std::string& firstLabel = "ok", const std::string& secondLabel = "cancel");

  void show(bool visible) override;
  void tick() override;
  void draw(GlmPainter& painter, float alpha) const override;
  void on_event(MediaEvent& event) override;

  // Sizes the box to the lines, the field and the buttons and centres it on the parent.
  void layout(const GlmMetrics& metrics) override;
  // Closes the box; the callback runs in the next tick.
  void confirm();

  int type;
  bool confirmed = false;
  std::vector<std::string> lines;
  Glm_Item_Base button1, button2;
  Glm_Widget_Input input;  // shown for type 1 only
  std::function<void(const std::string&)> callback;
  // Runs once when the second button closes the box (a two-button box whose both answers act).
  std::function<void()> onSecond;
  // A question whose safe answer is the second button: Return closes the box as Escape does, and only a click on
  // the first button confirms.
  bool returnCloses = false;
  // Runs once, in a tick, when the box has closed without being confirmed (second button, Escape, or Return of a
  // returnCloses question).
  std::function<void()> onDeclined;

 private:
  bool _called = false;
  bool _secondPending = false;
  bool _declined = false;
};
