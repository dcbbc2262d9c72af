#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "s/programming_error.h"

// Two-dimensional array stored row-major in one block: element (a, b) lives at b + a * dim2().
// Callers test their ranges before access; the check here only catches programming errors.
template <class T>
class ary2d {
 public:
  ary2d() = default;
  ary2d(int d1, int d2) { resize(d1, d2); }

  void resize(int d1, int d2) {
    _d1 = d1 > 0 ? d1 : 0;
    _d2 = d2 > 0 ? d2 : 0;
    _data.assign(static_cast<std::size_t>(_d1) * static_cast<std::size_t>(_d2), T{});
  }
  void fill(const T& v) { std::fill(_data.begin(), _data.end(), v); }

  int dim1() const { return _d1; }
  int dim2() const { return _d2; }
  bool in_range(int a, int b) const { return a >= 0 && a < _d1 && b >= 0 && b < _d2; }

  T& operator()(int a, int b) {
    CUBELUNE_CHECK(in_range(a, b), "in_range(a,b) && \"out of range\"", "s/ary2d");
    return _data[static_cast<std::size_t>(b) + static_cast<std::size_t>(a) * static_cast<std::size_t>(_d2)];
  }
  const T& operator()(int a, int b) const {
    CUBELUNE_CHECK(in_range(a, b), "in_range(a,b) && \"out of range\"", "s/ary2d");
    return _data[static_cast<std::size_t>(b) + static_cast<std::size_t>(a) * static_cast<std::size_t>(_d2)];
  }

  // Raw row-major storage, for bulk copies and tests of the layout.
  T* data() { return _data.data(); }
  const T* data() const { return _data.data(); }

 private:
  int _d1 = 0;
  int _d2 = 0;
  std::vector<T> _data;
};
