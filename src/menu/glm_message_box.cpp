#include "menu/glm_message_box.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
const GlmColor kDialogBase{0, 0.4f, 0, 1};
}

Glm_Message_Box::Glm_Message_Box(int boxType, const std::string& message, std::function<void(const std::string&)> cb,
                                 const std::string& firstLabel, const std::string& secondLabel)
    : type(boxType), lines(splitLines(message)), button1(firstLabel), button2(secondLabel), callback(std::move(cb)) {
  baseColor = kDialogBase;
  button1.parent = button2.parent = input.parent = this;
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

void Glm_Message_Box::tick() {
  Glm_Widget_Box::tick();
  button1.tick();
  button2.tick();
  input.tick();
  if (confirmed && !_called) {
    _called = true;
    if (callback) callback(input.text);
  }
  if (_secondPending) {
    _secondPending = false;
    if (onSecond && !confirmed) onSecond();
  }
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
  input.layout(m);
}

void Glm_Message_Box::draw(GlmPainter& painter, float alpha) const {
  draw_box(painter, alpha);
  if (!grown()) return;
  const float L = painter.lineHeight();
  const float a = alpha * color.a;
  float ly = y + h - 1.3f * L - L;
  for (const std::string& line : lines) {
    painter.text(std::round(x + 1.3f * L), std::round(ly), line, GlmColor{1, 1, 1, a});
    ly -= L;
  }
  button1.draw(painter, alpha);
  if (type != kMessageOk) button2.draw(painter, alpha);
  if (type == kMessageInput) {
    painter.polygon(roundedBoxOutline(input.x + input.w / 2, input.y + input.h / 2, input.w + 8, input.h, 4, 4),
                    GlmColor{0, 0, 0, 0.5f * a});
    input.draw(painter, a);
  }
}

void Glm_Message_Box::on_event(MediaEvent& e) {
  if (!visible) return;
  button1.release_if_left(e);
  button2.release_if_left(e);
  button1.on_event(e);
  if (type != kMessageOk) button2.on_event(e);
  if (type == kMessageInput) {
    input.on_event(e);
  } else if (isReturnDown(e)) {
    if (returnCloses)
      show(false);
    else
      confirm();
    e.type = media_event::NoEvent;
  }
  if (isKeyDown(e, keys::Escape)) {
    show(false);
    e.type = media_event::NoEvent;
  }
}
