/*
 * Edits, measures and draws a one-line text field. Key presses change the text and the cursor in
 * on_event, layout turns the cursor into a pixel offset, tick advances the pulse, and draw only
 * reads these results. The cursor must stay within 0 to text.size(), because editing and measuring
 * use it as a string position. After an edit, layout has to run before draw, or the bar stands at
 * the old offset.
 */
#include "menu/glm_input.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fx/physics_dt.h"
#include "platform/clipboard.h"
#include "s/text_encoding.h"

namespace {
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr float kPulseSharpness = 3;
}  // namespace

// Blends all four channels by one factor. At phase 0 the factor is 0.5, giving green 0.9 and alpha
// 0.5; at a quarter turn with sharpness 3 it is about 0.998, so the bar stays near its extremes
// and switches quickly between them.
GlmColor Glm_Widget_Input::pulse_color(float phase, float sharpness) {
  const float s = std::sin(phase);
  const float f = sharpness == 1 ? s * 0.5f + 0.5f : (std::tanh(sharpness * s) + 1) / 2;
  const GlmColor a{1, 1, 1, 0}, b{1, 0.8f, 0.8f, 1};
  return GlmColor{a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

void Glm_Widget_Input::tick() {
  phase += 3 * std::numbers::pi_v<float> * physics_dt;
  // One subtraction is enough as long as a step adds less than a full turn; it keeps the phase
  // small, so the sine stays precise.
  if (phase > kTwoPi) phase -= kTwoPi;
  cursorColor = pulse_color(phase, kPulseSharpness);
}

void Glm_Widget_Input::set_text(const std::string& t) {
  text = t;
  cursor = static_cast<int>(text.size());
}

float Glm_Widget_Input::field_height(const GlmMetrics& m) const {
  return m.lineHeight() + std::ceil(0.3f * m.lineHeight());
}

void Glm_Widget_Input::layout(const GlmMetrics& m) {
  // substr throws when the cursor lies beyond the text, so code that shortens the text directly
  // must move the cursor too.
  cursorX = m.textWidth(text.substr(0, static_cast<std::size_t>(cursor)));
}

void Glm_Widget_Input::draw(GlmPainter& painter, float alpha) const {
  if (!visible) return;
  const float L = painter.lineHeight();
  const float ty = std::round(y + (h - L) / 2);
  painter.text(x, ty, text, GlmColor{1, 1, 1, alpha});
  const float cx = x + cursorX;
  painter.polygon({{cx, ty}, {cx + 2, ty}, {cx + 2, ty + L}, {cx, ty + L}}, withAlpha(cursorColor, alpha));
}

void Glm_Widget_Input::on_event(MediaEvent& e) {
  if (!visible || e.type != media_event::KeyDown) return;
  const std::uint32_t sym = e.key.keysym.sym;
  const std::uint32_t mod = e.key.keysym.mod;
  const bool ctrlOrAlt = (mod & (mods::LeftCtrl | mods::RightCtrl | mods::LeftAlt | mods::RightAlt)) != 0;
  const bool shift = (mod & (mods::LeftShift | mods::RightShift)) != 0;
  const auto at = static_cast<std::size_t>(cursor);
  // Tested before the switch, so that the v of a paste is not also typed as a letter.
  if ((ctrlOrAlt && sym == 'v') || (shift && sym == keys::Insert)) {
    std::string pasted = clipboard != nullptr ? clipboardToFieldText(clipboard->pasteText()) : std::string();
    // The inner min keeps the unsigned subtraction from wrapping when the text is already over the
    // limit. With a limit of 10 and 8 characters present, a paste of 5 is cut to 2.
    if (maxLength > 0) pasted.resize(std::min(pasted.size(), maxLength - std::min(maxLength, text.size())));
    if (!pasted.empty()) {
      text.insert(at, pasted);
      cursor += static_cast<int>(pasted.size());
    }
    return;
  }
  switch (sym) {
    case keys::Backspace:
      if (cursor > 0) {
        text.erase(at - 1, 1);
        --cursor;
      }
      break;
    case keys::Delete:
      if (at < text.size()) text.erase(at, 1);
      break;
    case keys::Left:
      cursor = std::max(0, cursor - 1);
      break;
    case keys::Right:
      cursor = std::min(static_cast<int>(text.size()), cursor + 1);
      break;
    case keys::Home:
      cursor = 0;
      break;
    case keys::End:
      cursor = static_cast<int>(text.size());
      break;
    case keys::Return:
    case keys::KpEnter:
      // Hidden before the callback runs, so a callback that shows the field again is not undone.
      show(false);
      if (callback) callback(text);
      break;
    case keys::Escape:
      show(false);
      break;
    default: {
      const std::uint16_t u = e.key.keysym.unicode;
      if (u < 32 || u > 255) return;
      if (maxLength > 0 && text.size() >= maxLength) return;
      text.insert(at, 1, static_cast<char>(u));
      ++cursor;
    }
  }
}

std::string clipboardToFieldText(const std::string& utf8) {
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Char c = decodeUtf8(utf8, at);
    // Advances by the bytes decoded, not by the characters kept: "é" takes two bytes and is stored
    // as one, while "€" takes three and is dropped.
    at += c.length;
    // What the fields cannot hold (control characters, beyond Latin-1, malformed bytes) is left out.
    if (c.code >= 32 && c.code <= 255 && c.code != 127) out += static_cast<char>(c.code);
  }
  return out;
}
