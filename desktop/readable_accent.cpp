#include "desktop/readable_accent.h"

namespace marquell {
namespace {

// t^2.4 for t in (0, 1] as t^2 times the root r of r^5 = t^2, by Newton's method from above: plain
// arithmetic, so the exe carries no floating-point library.
constexpr double power_2_4(double t) {
  double r = 1.0;
  for (int i = 0; i < 60; ++i) r = (4 * r + t * t / (r * r * r * r)) / 5;
  return t * t * r;
}

// A channel's value as linear light, per sRGB.
double linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : power_2_4((c + 0.055) / 1.055);
}

std::uint8_t toward_white(std::uint8_t channel, int step) {
  return static_cast<std::uint8_t>(channel + ((255 - channel) * step + 127) / 255);
}

}  // namespace

double relative_luminance(Rgb color) {
  return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

double contrast_ratio(Rgb a, Rgb b) {
  const double la = relative_luminance(a), lb = relative_luminance(b);
  return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

Rgb lightened_to_contrast(Rgb color, Rgb background, double minimum) {
  // Each step mixes in 1/255 more white; the luminance only grows, so the first step that reaches
  // the minimum is the least change.
  for (int step = 0; step < 255; ++step) {
    const Rgb mixed{toward_white(color.red, step), toward_white(color.green, step), toward_white(color.blue, step)};
    if (contrast_ratio(mixed, background) >= minimum) return mixed;
  }
  return {0xff, 0xff, 0xff};
}

Rgb plaque_role_color(Rgb accent) { return lightened_to_contrast(accent, PLAQUE_FACE, TEXT_CONTRAST); }
Rgb warning_name_color(Rgb accent) { return lightened_to_contrast(accent, WARNING_PANEL, LARGE_TEXT_CONTRAST); }

}  // namespace marquell
