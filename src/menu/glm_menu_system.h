#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menu/glm_learn.h"
#include "menu/glm_message_box.h"
#include "menu/glm_widget.h"
#include "stored/input_event.h"

class TextClipboard;

// The window's widget layer: an optional root widget (the menu tree) and a stack of dialogs (message boxes, learn
// widgets), the newest on top. Events go to the newest dialog only, which consumes them; with no dialog open the
// root gets them (a closed dialog that is still fading out takes none). The factories create a dialog centred on the
// window, append it and show it; a dialog that has been closed and has faded out is dropped in the next tick.
class Glm_Menu_System : public Glm_Widget {
 public:
  Glm_Menu_System();

  void tick() override;
  // The root, then the dialogs.
  void layout(const GlmMetrics& metrics) override;
  void draw(GlmPainter& painter, float alpha) const override;
  void on_event(MediaEvent& event) override;

  // Covers the window (x = y = 0).
  void set_area(int width, int height);

  // Type 0: the message and one "ok" button.
  std::shared_ptr<Glm_Message_Box> message_box(const std::string& message,
                                               std::function<void(const std::string&)> callback = {});
  // Type 2: two buttons with the given labels; the first confirms (callback), the second closes.
  std::shared_ptr<Glm_Message_Box> message_box2(const std::string& message, const std::string& firstLabel,
                                                const std::string& secondLabel,
                                                std::function<void(const std::string&)> callback);
  // Type 1: a text field above "ok" and "cancel"; the callback gets the text.
  std::shared_ptr<Glm_Message_Box> input_box(const std::string& message,
                                             std::function<void(const std::string&)> callback);
  // The learn widget with the prompt; the callback gets the captured binding.
  std::shared_ptr<Glm_Widget_Learn> learn(const std::string& prompt, std::function<void(const InputEvent&)> callback);

  // A dialog is open (it takes every event).
  bool has_dialog() const;

  std::shared_ptr<Glm_Widget> root;
  std::vector<std::shared_ptr<Glm_Widget_Box>> dialogs;
  TextClipboard* clipboard = nullptr;  // handed to the text fields

 private:
  void open(const std::shared_ptr<Glm_Widget_Box>& dialog);
};
