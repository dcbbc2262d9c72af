/*
 * Implements a modal-style dialog whose answer is recorded first and reported later. Keys, button
 * actions and the text field lead to confirm() or to closing the box, which only set flags and
 * start the fade-out. The next pass through the end of tick() turns the flags into callbacks,
 * outside event handling. Layout stacks buttons, field and message upwards from the bottom edge,
 * and drawing relies on the positions it left.
 */
#include "menu/glm_message_box.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
const GlmColor kDialogBase{0, 0.4f, 0, 1};
const GlmColor kFocusFrame{1, 0.85f, 0.2f, 1};

bool shiftHeld(const MediaEvent& e) { return (e.key.keysym.mod & (mods::LeftShift | mods::RightShift)) != 0; }
}  // namespace

Glm_Message_Box::Glm_Message_Box(int boxType, const std::string& message, std::function<void(const std::string&)> cb,
                                 const std::string& firstLabel, const std::string& secondLabel)
    : type(boxType),
      lines(splitLines(message)),
      button1(firstLabel),
      button2(secondLabel),
      callback(std::move(cb)),
      safeButton(boxType == kMessageOk ? kFirst : kSecond) {
  baseColor = kDialogBase;
  button1.parent = button2.parent = input.parent = this;
  // These lambdas capture `this`, and the parts point to the box as their parent, so a box must
  // stay at its address and not be copied.
  button1.action = [this] { confirm(); };
  button2.action = [this] {
    show(false);
    _secondPending = true;
  };
  input.callback = [this](const std::string&) { confirm(); };
}

void Glm_Message_Box::show(bool v) {
  Glm_Widget_Box::show(v);
  button1.show(v);
  if (type != kMessageOk) button2.show(v);
  if (type == kMessageInput) input.show(v);
}

void Glm_Message_Box::confirm() {
  if (!visible) return;  // closed already: one answer per box
  confirmed = true;
  show(false);
}

// Does directly what the button actions do. An index the box lacks is ignored, such as kSecond in
// a one-button box, and so is a press after closing.
void Glm_Message_Box::press(int index) {
  if (!visible || index < kFirst || index >= button_count()) return;
  Glm_Item_Base& b = index == kFirst ? button1 : button2;
  b.flash();
  if (index == kFirst) {
    confirm();
  } else {
    show(false);
    _secondPending = true;
  }
}

void Glm_Message_Box::tick() {
  Glm_Widget_Box::tick();
  button1.tick();
  button2.tick();
  input.tick();
  // Checked after the parts have ticked, so a confirmation made by one of their actions is
  // reported in the same step. `_called` is set before the call, so the callback cannot run twice.
  if (confirmed && !_called) {
    _called = true;
    if (callback) callback(input.text);
  }
  if (_secondPending) {
    _secondPending = false;
    if (onSecond && !confirmed) onSecond();
  }
  // After the second button both callbacks can run, onSecond first; Escape without a safe button
  // reaches only this one. A box ticked before its first show() also counts as closed here.
  if (!visible && !confirmed && !_declined && onDeclined) {
    _declined = true;
    onDeclined();
  }
}

void Glm_Message_Box::layout(const GlmMetrics& m) {
  const float L = m.lineHeight();
  const float margin = 1.3f * L;
  const float half = std::ceil(L / 2);
  float widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, m.textWidth(line));
  for (Glm_Item_Base* b : {&button1, &button2}) {
    b->measure(m);
    b->h = 2 * L;
    b->radius = 2 * L / 3;
    b->w = 2 * b->radius + b->textW;
  }
  const float buttonsW = type == kMessageOk ? button1.w : button1.w + half + button2.w;
  float inner = std::max(widest, buttonsW);
  const float fieldH = type == kMessageInput ? input.field_height(m) : 0;
  if (type == kMessageInput) inner = std::max(inner, 12 * L);  // room to type a name
  w = 2 * margin + inner;
  // With L = 32, one message line and a field 40 high, this is 83.2 + 32 + 16 + 64 + 40 = 235.2.
  // The buttons then span 41.6 to 105.6 above the bottom, the field 113.6 to 153.6, and the text
  // starts at 161.6: `half` is split into 8 pixels below and 8 above the field.
  h = 2 * margin + static_cast<float>(lines.size()) * L + half + 2 * L + fieldH;
  centre_on_parent();
  x = std::round(x);
  y = std::round(y);
  const float by = y + margin;
  if (type == kMessageOk) {
    button1.x = std::round(x + (w - button1.w) / 2);
  } else {
    button1.x = std::round(x + (w - buttonsW) / 2);
    button2.x = button1.x + button1.w + half;
  }
  button1.y = button2.y = by;
  input.x = x + margin;
  input.w = inner;
  input.h = fieldH;
  input.y = by + 2 * L + half / 2;
  // The field is laid out last, once its rectangle is set.
  input.layout(m);
}

void Glm_Message_Box::draw(GlmPainter& painter, float alpha) const {
  draw_box(painter, alpha);
  if (!grown()) return;
  const float L = painter.lineHeight();
  const float a = alpha * color.a;
  // y counts upwards and text is placed by its lower corner, so the first line starts one margin
  // and one line height below the top.
  float ly = y + h - 1.3f * L - L;
  for (const std::string& line : lines) {
    painter.text(std::round(x + 1.3f * L), std::round(ly), line, GlmColor{1, 1, 1, a});
    ly -= L;
  }
  // The focused button framed, so the keyboard's answer is seen before Return gives it.
  const Glm_Item_Base& focused = focus == kSecond && type != kMessageOk ? button2 : button1;
  const float t = std::max(2.0f, std::round(L / 8)), gap = t;
  const float fx0 = focused.x - gap - t, fx1 = focused.x + focused.w + gap + t;
  const float fy0 = focused.y - gap - t, fy1 = focused.y + focused.h + gap + t;
  const GlmColor frame = withAlpha(kFocusFrame, a);
  // Polygons are filled, so the frame is built from four bars. With L = 32 each is 4 thick and
  // lies 4 pixels outside the button.
  painter.polygon({{fx0, fy0}, {fx1, fy0}, {fx1, fy0 + t}, {fx0, fy0 + t}}, frame);
  painter.polygon({{fx0, fy1 - t}, {fx1, fy1 - t}, {fx1, fy1}, {fx0, fy1}}, frame);
  painter.polygon({{fx0, fy0}, {fx0 + t, fy0}, {fx0 + t, fy1}, {fx0, fy1}}, frame);
  painter.polygon({{fx1 - t, fy0}, {fx1, fy0}, {fx1, fy1}, {fx1 - t, fy1}}, frame);
  button1.draw(painter, alpha);
  if (type != kMessageOk) button2.draw(painter, alpha);
  if (type == kMessageInput) {
    painter.polygon(roundedBoxOutline(input.x + input.w / 2, input.y + input.h / 2, input.w + 8, input.h, 4, 4),
                    GlmColor{0, 0, 0, 0.5f * a});
    // The field gets the alpha already multiplied by the box's own, so it fades with the box.
    input.draw(painter, a);
  }
}

void Glm_Message_Box::on_event(MediaEvent& e) {
  if (!visible) return;
  // The keys that answer or move the focus belong to the box; the buttons take only the pointer, so a button under
  // a resting pointer is not what Return presses.
  if (e.type == media_event::KeyDown) {
    const std::uint32_t sym = e.key.keysym.sym;
    const int count = button_count();
    const bool field = type == kMessageInput;
    // In a box with a text field, Left and Right are left to the field and only Tab moves the
    // focus.
    if (sym == keys::Tab || (!field && (sym == keys::Left || sym == keys::Right))) {
      const bool back = sym == keys::Left || (sym == keys::Tab && shiftHeld(e));
      // Going back adds count - 1 to avoid a negative remainder: with two buttons, 0 becomes 1
      // either way; with one, the focus stays 0.
      focus = (focus + (back ? count - 1 : 1)) % count;
      e.type = media_event::NoEvent;
      return;
    }
    // Return is taken before the field sees it, so with the second button focused it closes the
    // box without confirming the text.
    if (isReturnDown(e)) {
      press(focus);
      e.type = media_event::NoEvent;
      return;
    }
    if (sym == keys::Escape) {
      // Closing this way presses no button, so onSecond does not run, while onDeclined does.
      if (safeButton == kNoButton)
        show(false);
      else
        press(safeButton);
      e.type = media_event::NoEvent;
      return;
    }
    if (field) input.on_event(e);
    return;
  }
  if (e.type == media_event::KeyUp) return;
  button1.release_if_left(e);
  button2.release_if_left(e);
  button1.on_event(e);
  if (type != kMessageOk) button2.on_event(e);
}
