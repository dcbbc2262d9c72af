/*
 * Runs the dialog that captures one input as a binding. on_event first deals with pad-made keys,
 * Escape and Return, then offers the event to the two buttons, and captures only what is left.
 * Closing merely hides the dialog and notes whether to deliver; tick then calls the callback. The
 * owner must therefore keep ticking the dialog after it is hidden, and one object delivers at most
 * once. layout places everything that draw uses.
 */
#include "menu/glm_learn.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

#include "fx/physics_dt.h"
#include "menu/glm_input.h"

namespace {
const GlmColor kDialogBase{0, 0.4f, 0, 1};
constexpr int kAxisThreshold = 8000;
}  // namespace

Glm_Widget_Learn::Glm_Widget_Learn(const std::string& text, std::function<void(const InputEvent&)> cb)
    : captured(unboundInput()), prompt(text), callback(std::move(cb)) {
  baseColor = kDialogBase;
  ok.parent = cancel.parent = this;
  ok.action = [this] { close(true); };
  cancel.action = [this] { close(false); };
}

void Glm_Widget_Learn::show(bool v) {
  Glm_Widget_Box::show(v);
  ok.show(v);
  cancel.show(v);
}

void Glm_Widget_Learn::close(bool deliver) {
  // A second close is ignored, so it cannot change the decision of the first.
  if (!visible) return;
  _deliver = deliver;
  show(false);
}

void Glm_Widget_Learn::tick() {
  Glm_Widget_Box::tick();
  // The buttons tick before the delivery check, so a click on "ok" closes the dialog and reaches
  // the callback within the same tick.
  ok.tick();
  cancel.tick();
  phase += 3 * std::numbers::pi_v<float> * physics_dt;
  if (phase > 2 * std::numbers::pi_v<float>) phase -= 2 * std::numbers::pi_v<float>;
  cursorColor = Glm_Widget_Input::pulse_color(phase, 3);
  if (_deliver && !_called) {
    _called = true;
    if (callback) callback(captured);
  }
}

namespace {
// The hat direction an event newly pushes (the lowest, for a diagonal from the centre), 0 for none.
std::uint8_t pushedDirection(const MediaEvent& e) {
  // Keeps the directions that are set now but were not before; letting go of the hat gives 0.
  const unsigned pushed = e.jhat.value & ~e.jhat.previous & 0x0Fu;
  // Isolates the lowest set bit. From the centre, a diagonal of 3 gives 1; moving from 1 to 3
  // pushes only 2.
  return static_cast<std::uint8_t>(pushed & (~pushed + 1));
}
}  // namespace

bool Glm_Widget_Learn::capturable(const MediaEvent& e) {
  switch (e.type) {
    case media_event::KeyDown:
      return !madeByPad(e);
    case media_event::MouseButtonDown:
    case media_event::JoyButtonDown:
      return true;
    case media_event::JoyHatMotion:
      return pushedDirection(e) != 0;
    case media_event::JoyAxisMotion: {
      const int v = e.jaxis.value;
      // Measured from where the axis rests: a trigger at rest (an end of its travel) is not a press.
      if (e.jaxis.pad == axis_rest::Low) return v > 0;
      // Mirrors the test for the low end: the range -32768 to 32767 is not symmetric, so -1 is the
      // counterpart of 0.
      if (e.jaxis.pad == axis_rest::High) return v < -1;
      // Widened to int above, so abs of -32768 is 32768 and does not overflow. A value of 8000 is
      // not yet a press, 8001 is.
      return std::abs(v) > kAxisThreshold;
    }
    default:
      return false;
  }
}

// Expects an event that capturable accepted; for other hat events the direction would be 0.
InputEvent Glm_Widget_Learn::bindingOf(const MediaEvent& e) {
  if (e.type == media_event::JoyHatMotion) return hatBinding(e.jhat.which, e.jhat.hat, pushedDirection(e));
  InputEvent b = inputFromEvent(e);
  // A trigger's binding names the end it is pressed towards; its padding byte keeps where it rests.
  if (e.type == media_event::JoyAxisMotion && e.jaxis.pad == axis_rest::Low) b.joyAxis.value = 32767;
  if (e.type == media_event::JoyAxisMotion && e.jaxis.pad == axis_rest::High) b.joyAxis.value = -32768;
  return b;
}

void Glm_Widget_Learn::on_event(MediaEvent& e) {
  if (!visible) return;
  // Comes before the Escape and Return tests, which would otherwise let a pad's button close the
  // dialog or clear the capture.
  if (madeByPad(e)) {  // the pad's own buttons are learnt, not obeyed
    e.type = media_event::NoEvent;
    return;
  }
  if (isKeyDown(e, keys::Escape)) {
    if (captured.kind == 0) {
      close(false);
    } else {
      // Return after this delivers the unbound input, which is how a binding can be removed.
      // Escape and Return themselves can never be captured, as both leave before the capture
      // below.
      captured = unboundInput();
      capturedName.clear();
    }
    e.type = media_event::NoEvent;
    return;
  }
  if (isKeyDown(e, keys::Return)) {
    close(true);
    e.type = media_event::NoEvent;
    return;
  }
  ok.release_if_left(e);
  cancel.release_if_left(e);
  // A click or Return that a button takes becomes NoEvent, so capturable rejects it and clicking
  // "ok" does not bind the mouse button. A click beside the buttons is captured.
  ok.on_event(e);
  cancel.on_event(e);
  if (!capturable(e)) return;
  captured = bindingOf(e);
  capturedName = describeInput(captured);
}

void Glm_Widget_Learn::layout(const GlmMetrics& m) {
  const float L = m.lineHeight();
  const float margin = 1.3f * L;
  const float half = std::ceil(L / 2);
  for (Glm_Item_Base* b : {&ok, &cancel}) {
    b->measure(m);
    b->h = 2 * L;
    b->radius = 2 * L / 3;
    b->w = 2 * b->radius + b->textW;
  }
  const float buttonsW = ok.w + half + cancel.w;
  // The 4 extra pixels hold the cursor bar, which starts 2 pixels behind the name and is 2 wide.
  // The minimum of 14 line heights keeps the dialog from shrinking around short texts.
  const float inner = std::max({m.textWidth(prompt), m.textWidth(capturedName) + 4, buttonsW, 14 * L});
  w = 2 * margin + inner;
  // With a line height of 20 this is 52 + 40 + 10 + 40 = 142: margins, two text lines, a gap and
  // the buttons.
  h = 2 * margin + 2 * L + half + 2 * L;
  // Needs the final width and height, and the button positions below need the x and y it sets.
  centre_on_parent();
  x = std::round(x);
  y = std::round(y);
  ok.x = std::round(x + (w - buttonsW) / 2);
  cancel.x = ok.x + ok.w + half;
  // y counts upwards, so the buttons sit at the bottom, with the name and then the prompt above
  // them.
  ok.y = cancel.y = y + margin;
  nameWidth = m.textWidth(capturedName);
}

void Glm_Widget_Learn::draw(GlmPainter& painter, float alpha) const {
  draw_box(painter, alpha);
  // Until the box has grown, texts and buttons would stand outside it.
  if (!grown()) return;
  const float L = painter.lineHeight();
  const float a = alpha * color.a;
  const float left = std::round(x + 1.3f * L);
  const float top = y + h - 1.3f * L;
  painter.text(left, std::round(top - L), prompt, GlmColor{1, 1, 1, a});
  const float nameY = std::round(top - 2 * L);
  painter.text(left, nameY, capturedName, GlmColor{1, 1, 0.6f, a});
  const float cx = left + nameWidth + 2;
  painter.polygon({{cx, nameY}, {cx + 2, nameY}, {cx + 2, nameY + L}, {cx, nameY + L}}, withAlpha(cursorColor, alpha));
  ok.draw(painter, alpha);
  cancel.draw(painter, alpha);
}
