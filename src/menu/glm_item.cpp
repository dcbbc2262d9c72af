/*
 * Implements the clickable item and its on/off variant. Events light an item and record an
 * activation; the next tick runs the action, and draw shows the box with its label. The on/off
 * item shares a byte with the options record: its events write the byte, and its tick reads it
 * back into label and colours.
 */
#include "menu/glm_item.h"

#include <cmath>
#include <utility>

namespace {
const GlmColor kFlash{1, 0.4f, 0.4f, 1};
const GlmColor kItemBase{1, 1, 1, 0.6f};
const GlmColor kOnBase{0.6f, 1, 0.6f, 0.6f};
}  // namespace

Glm_Item_Base::Glm_Item_Base(std::string text) : label(std::move(text)) { baseColor = kItemBase; }

void Glm_Item_Base::light_up() {
  glide_to(hoverColor, 10);
  hovered = true;
}

void Glm_Item_Base::dim() {
  glide_to(baseColor, 5);
  hovered = false;
}

// Sets the colour outright, since a glide to the flash colour would be overtaken by the glide
// back.
void Glm_Item_Base::flash() {
  color = kFlash;
  glide_to(hoverColor, 5);
}

// on_event lights an item but never dims it, so the owner of a lone button calls this before
// passing the same event on.
void Glm_Item_Base::release_if_left(const MediaEvent& e) {
  float px = 0, py = 0;
  if (hovered && e.type == media_event::MouseMotion && eventPointer(e, px, py) && !contains(px, py)) dim();
}

void Glm_Item_Base::measure(const GlmMetrics& m) {
  textW = m.textWidth(label);
  textH = m.lineHeight();
}

void Glm_Item_Base::tick() {
  Glm_Widget_Box::tick();
  if (callbackPending) {
    // Cleared before the action runs, so an activation the action itself causes is kept for a
    // later tick.
    callbackPending = false;
    if (action) action();
  }
}

void Glm_Item_Base::draw(GlmPainter& painter, float alpha) const {
  draw_box(painter, alpha);
  // The label shows once the box has grown around it.
  if (std::fabs(shownH - h) > 2 || 2 * radius + shownW < textW) return;
  const float L = painter.lineHeight();
  const float tx = std::round(x + (w - textW) / 2), ty = std::round(y + (h - L) / 2);
  if (painter.alphaOnlyFont())
    painter.text(tx, ty, label, withAlpha(textColor, alpha * color.a));
  else
    painter.text(tx, ty, label, GlmColor{1, 1, 1, alpha});
}

void Glm_Item_Base::on_event(MediaEvent& e) {
  float px = 0, py = 0;
  const bool mouse = eventPointer(e, px, py);
  // Only pointer motion lights the item here; a click on an item that is not lit is ignored below.
  if (e.type == media_event::MouseMotion && !hovered && contains(px, py)) {
    glide_to(hoverColor, 10);
    on_hover();
    hovered = true;
  }
  if (!hovered) return;
  const bool click = mouse && e.type == media_event::MouseButtonDown && contains(px, py);
  if (click || isReturnDown(e)) {
    // A held Return that repeats its key press activates once: the repeats find the mark set and
    // are merely swallowed, until some other event reaches the lit item and clears it.
    if (!activated) {
      flash();
      on_activate();
      callbackPending = true;
      ++activations;
    }
    activated = true;
    // Marks the event as used, so that whoever handles it next does not act on it again.
    e.type = media_event::NoEvent;
  } else {
    activated = false;
  }
}

Glm_Menu_Item_Bool::Glm_Menu_Item_Bool(std::string p, std::string on, std::string off, std::uint8_t* f)
    : prefix(std::move(p)), onText(std::move(on)), offText(std::move(off)), flag(f) {
  // Reads through the flag at once, so the pointer must be valid here and for as long as the item
  // lives. The initial shownValue of -1 makes this first call set label and colours.
  follow_flag();
}

void Glm_Menu_Item_Bool::follow_flag() {
  // Only 1 counts as on; a byte of 2 shows as off, and the next activation turns it into 1.
  const int value = *flag == 1 ? 1 : 0;
  if (value == shownValue) return;
  shownValue = value;
  baseColor = value ? kOnBase : kItemBase;
  hoverColor = baseColor;
  hoverColor.a = 1;
  glide_to(hovered ? hoverColor : baseColor, 10);
  label = prefix + (value ? onText : offText);
}

void Glm_Menu_Item_Bool::tick() {
  // Follows the flag before the base tick runs a pending action, so the action finds the new label
  // in place. Polling also picks up changes made elsewhere.
  follow_flag();
  Glm_Item_Base::tick();
}

void Glm_Menu_Item_Bool::on_event(MediaEvent& e) {
  const int before = activations;
  Glm_Item_Base::on_event(e);
  // The counter moves only on a real activation, so a held Return does not flip the flag back and
  // forth.
  if (activations != before) *flag = *flag == 1 ? 0 : 1;
}
