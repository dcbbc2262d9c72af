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
// One button has the keyboard's focus (a frame shows it): Tab moves it (Shift+Tab back), and so do Left and Right in
// a box without a text field; Return presses the focused button, Escape the box's safe one (`safeButton`). A box
// opens with the first button focused (the one Return always confirmed with); the first button confirms and closes,
// the second closes. A confirmed box calls its callback once, in the tick after the confirmation, with the field's
// text (empty for types 0 and 2). The menu system's factories create, place and show boxes (glm_menu_system.h).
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
  // Presses button `index` (kFirst or kSecond) as a click would: it flashes and the box answers.
  void press(int index);
  // The buttons the box has (1 for type 0, else 2).
  int button_count() const { return type == kMessageOk ? 1 : 2; }

  static constexpr int kNoButton = -1;
  static constexpr int kFirst = 0;
  static constexpr int kSecond = 1;

  int type;
  bool confirmed = false;
  std::vector<std::string> lines;
  Glm_Item_Base button1, button2;
  Glm_Widget_Input input;  // shown for type 1 only
  std::function<void(const std::string&)> callback;
  // Runs once when the second button closes the box (a two-button box whose both answers act).
  std::function<void()> onSecond;
  // The button with the keyboard's focus (Return presses it): kFirst when the box opens.
  int focus = kFirst;
  // The button Escape presses: the only one of a type 0 box, the second of the others; kNoButton: Escape closes the
  // box without pressing either (neither answer is the safe one).
  int safeButton;
  // Runs once, in a tick, when the box has closed without being confirmed (second button or Escape).
  std::function<void()> onDeclined;

 private:
  bool _called = false;
  bool _secondPending = false;
  bool _declined = false;
};
