/*
 * Collects the boxes of what the 2D layer draws and finds those that collide. Drawers append
 * panels and texts to a LayoutReport; findOverlaps then returns index pairs into its widgets, and
 * describeOverlaps turns them into text, so it needs the same report with its widgets in the same
 * order.
 */
#include "render/layout_report.h"

#include <algorithm>
#include <cstdio>

void LayoutBounds::add(const LayoutBox& b) {
  if (b.empty()) return;
  // The first box replaces the zeros; merged with them, a box at (100, 50) would stretch the
  // bounds to the origin.
  if (!any) {
    x0 = b.x;
    y0 = b.y;
    x1 = b.x + b.w;
    y1 = b.y + b.h;
    any = true;
    return;
  }
  x0 = std::min(x0, b.x);
  y0 = std::min(y0, b.y);
  x1 = std::max(x1, b.x + b.w);
  y1 = std::max(y1, b.y + b.h);
}

int LayoutReport::addPanel(const std::string& owner, const std::string& name, const LayoutBox& box) {
  widgets.push_back({owner, name, box, -1});
  return static_cast<int>(widgets.size()) - 1;
}

void LayoutReport::addText(const std::string& owner, const std::string& text, const LayoutBox& box, int panel) {
  widgets.push_back({owner, text, box, panel});
}

bool LayoutReport::covers(const LayoutBox& box) const {
  return std::any_of(widgets.begin(), widgets.end(), [&](const LayoutWidget& w) { return w.box.intersects(box); });
}

std::vector<LayoutOverlap> findOverlaps(const LayoutReport& r) {
  std::vector<LayoutOverlap> out;
  const int n = static_cast<int>(r.widgets.size());
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const LayoutWidget& a = r.widgets[static_cast<std::size_t>(i)];
      const LayoutWidget& b = r.widgets[static_cast<std::size_t>(j)];
      // Widgets without a panel hold -1, which equals no index. Two entries of the same panel are
      // still compared with each other.
      if (a.panel == j || b.panel == i) continue;
      if (a.box.intersects(b.box)) out.push_back({i, j});
    }
  return out;
}

std::string describeOverlaps(const LayoutReport& r, const std::vector<LayoutOverlap>& overlaps) {
  std::string out;
  auto one = [](const LayoutWidget& w) {
    char box[96];
    std::snprintf(box, sizeof box, " [%.0f %.0f %.0f x %.0f]", w.box.x, w.box.y, w.box.w, w.box.h);
    return w.owner + " '" + w.text + "'" + box;
  };
  for (const LayoutOverlap& o : overlaps)
    out += one(r.widgets[static_cast<std::size_t>(o.a)]) + " overlaps " + one(r.widgets[static_cast<std::size_t>(o.b)]) +
           "\n";
  return out;
}
