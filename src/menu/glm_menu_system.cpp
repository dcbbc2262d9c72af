/*
 * Routes ticks, layouts, drawing and events to a root widget and to the dialogs stacked above it.
 * Dialogs are centred on this object's rectangle, so set_area() has to come before layout() for
 * them to follow the window. Each factory builds a dialog, hands it to open() and returns a shared
 * pointer, through which the caller can still set further callbacks.
 */
#include "menu/glm_menu_system.h"

#include <algorithm>
#include <utility>

Glm_Menu_System::Glm_Menu_System() {
  x = y = 0;
  visible = 1;
}

void Glm_Menu_System::set_area(int width, int height) {
  x = y = 0;
  w = static_cast<float>(width);
  h = static_cast<float>(height);
}

void Glm_Menu_System::tick() {
  if (root) root->tick();
  // A copy: a dialog's callback may open another dialog.
  const auto list = dialogs;
  for (auto& d : list) d->tick();
  // Dropping comes after the ticks, so a dialog that has just closed still gets the step in which
  // it reports its answer. A dialog opened during the loop is visible and therefore stays; its
  // first tick comes in the next step.
  std::erase_if(dialogs, [](const std::shared_ptr<Glm_Widget_Box>& d) { return d->faded_out(); });
}

void Glm_Menu_System::layout(const GlmMetrics& metrics) {
  if (root) root->layout(metrics);
  for (auto& d : dialogs) d->layout(metrics);
}

void Glm_Menu_System::draw(GlmPainter& painter, float alpha) const {
  if (root) root->draw(painter, alpha);
  for (const auto& d : dialogs) d->draw(painter, alpha);
}

void Glm_Menu_System::on_event(MediaEvent& e) {
  // A closed dialog that is still fading out takes no more events.
  for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
    if ((*it)->visible) {
      (*it)->on_event(e);
      // The event is consumed even if the dialog ignored it or closed on it, so it cannot reach
      // the root as well. Returning at once also avoids using `it` after a handler has changed the
      // list.
      e.type = media_event::NoEvent;
      return;
    }
  if (root) root->on_event(e);
}

bool Glm_Menu_System::has_dialog() const {
  return std::any_of(dialogs.begin(), dialogs.end(), [](const auto& d) { return d->visible != 0; });
}

// Appending and showing belong together: a dialog that was never shown is hidden with alpha 0,
// which counts as faded out, and the next tick would drop it.
void Glm_Menu_System::open(const std::shared_ptr<Glm_Widget_Box>& dialog) {
  dialog->parent = this;
  dialogs.push_back(dialog);
  dialog->show(true);
}

std::shared_ptr<Glm_Message_Box> Glm_Menu_System::message_box(const std::string& message,
                                                              std::function<void(const std::string&)> callback) {
  auto box = std::make_shared<Glm_Message_Box>(Glm_Message_Box::kMessageOk, message, std::move(callback));
  open(box);
  return box;
}

std::shared_ptr<Glm_Message_Box> Glm_Menu_System::message_box2(const std::string& message,
                                                               const std::string& firstLabel,
                                                               const std::string& secondLabel,
                                                               std::function<void(const std::string&)> callback) {
  auto box = std::make_shared<Glm_Message_Box>(Glm_Message_Box::kMessageTwoButtons, message, std::move(callback),
                                               firstLabel, secondLabel);
  open(box);
  return box;
}

std::shared_ptr<Glm_Message_Box> Glm_Menu_System::input_box(const std::string& message,
                                                            std::function<void(const std::string&)> callback) {
  auto box = std::make_shared<Glm_Message_Box>(Glm_Message_Box::kMessageInput, message, std::move(callback));
  // The field takes the clipboard as it is now; one set on the menu system later does not reach
  // this box.
  box->input.clipboard = clipboard;
  open(box);
  return box;
}

std::shared_ptr<Glm_Widget_Learn> Glm_Menu_System::learn(const std::string& prompt,
                                                         std::function<void(const InputEvent&)> callback) {
  auto widget = std::make_shared<Glm_Widget_Learn>(prompt, std::move(callback));
  open(widget);
  return widget;
}
