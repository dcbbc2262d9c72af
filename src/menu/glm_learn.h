#pragma once

#include <functional>
#include <string>

#include "menu/glm_item.h"
#include "stored/input_event.h"

// The dialog that learns a binding: it shows a prompt, captures the next key press, mouse-button press,
// joystick-button press, hat direction pushed, or joystick axis moved from where it rests (a centred axis beyond
// -8000..8000; a trigger, which rests at an end, past the middle of its travel) and shows its name. Return or "ok"
// closes it and hands the captured event to the callback (in the next tick); Escape clears the capture, or closes
// the widget when nothing is captured; "cancel" closes it. The keys a pad makes for the menus are neither captured
// nor obeyed here: the pad's buttons and D-pad are what the widget learns.
class Glm_Widget_Learn : public Glm_Widget_Box {
 public:
  Glm_Widget_Learn(const std::string& prompt, std::function<void(const InputEvent&)> callback);

  void show(bool visible) override;
  void tick() override;
  void draw(GlmPainter& painter, float alpha) const override;
  void on_event(MediaEvent& event) override;

  // Sizes the widget to the prompt, the captured input's name and the buttons and centres it on the parent.
  void layout(const GlmMetrics& metrics) override;
  // Closes the widget; with `deliver` the callback gets the captured event in the next tick.
  void close(bool deliver);
  // Whether an event is one the widget captures.
  static bool capturable(const MediaEvent& event);
  // The binding it captures of a capturable event.
  static InputEvent bindingOf(const MediaEvent& event);

  InputEvent captured;
  std::string capturedName;
  float nameWidth = 0;  // of capturedName, as last laid out: the cursor stands behind it
  std::string prompt;
  Glm_Item_Base ok{"ok"}, cancel{"cancel"};
  float phase = 0;
  GlmColor cursorColor{1, 1, 1, 0};
  std::function<void(const InputEvent&)> callback;

 private:
  bool _deliver = false;
  bool _called = false;
};
