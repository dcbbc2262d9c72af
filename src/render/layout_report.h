#pragma once

#include <string>
#include <vector>

// What the 2D layer puts where, free of GL: every drawer of text or panels can say which rectangles it fills, from
// the same layout its drawing uses, so that overlaps can be found (and tested) without a window. Window pixels, y
// counted upwards from the bottom, lower left corner and size.

struct LayoutBox {
  float x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  bool intersects(const LayoutBox& o, float tolerance = 0.5f) const {
    return !empty() && !o.empty() && x + w - tolerance > o.x && o.x + o.w - tolerance > x &&
           y + h - tolerance > o.y && o.y + o.h - tolerance > y;
  }
};

// The bounding box of everything added to it.
struct LayoutBounds {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  void add(const LayoutBox& b);
  LayoutBox box() const { return any ? LayoutBox{x0, y0, x1 - x0, y1 - y0} : LayoutBox{}; }
};

// A widget is a text line, a list or a panel; a panel's own entries name it as their panel and do not count as
// overlapping it.
struct LayoutWidget {
  std::string owner;  // who draws it ("head-up display", "start menu", ...)
  std::string text;   // what it shows (a text line's text, a panel's name)
  LayoutBox box;
  int panel = -1;  // index of the panel it lies in, -1 for none
};

struct LayoutReport {
  std::vector<LayoutWidget> widgets;
  // Adds a panel and returns its index, for its entries.
  int addPanel(const std::string& owner, const std::string& name, const LayoutBox& box);
  void addText(const std::string& owner, const std::string& text, const LayoutBox& box, int panel = -1);
  // Whether anything added so far covers `box`.
  bool covers(const LayoutBox& box) const;
};

struct LayoutOverlap {
  int a = -1, b = -1;
};
// Every pair of widgets whose boxes meet, but for a panel and its own entries.
std::vector<LayoutOverlap> findOverlaps(const LayoutReport& report);
// One line per overlap: "owner 'text' [x y w h] overlaps owner 'text' [x y w h]".
std::string describeOverlaps(const LayoutReport& report, const std::vector<LayoutOverlap>& overlaps);
