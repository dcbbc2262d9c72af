#pragma once

#include <cstdint>
#include <type_traits>

#include "s/programming_error.h"

// Fixed-capacity vector with its elements stored inline after a 32-bit size. A record holding one can be copied
// byte for byte (the piece queue and the split pass rely on it), so T must be trivially copyable.
template <class T, std::uint32_t max_capacity>
class vector_stack_allocated {
  static_assert(std::is_trivially_copyable_v<T>, "elements must be byte-copyable");

 public:
  std::uint32_t size() const { return _size; }
  bool empty() const { return _size == 0; }
  static constexpr std::uint32_t capacity() { return max_capacity; }

  T& operator[](std::uint32_t i) {
    CUBELUNE_CHECK(i < _size, "i<_size && \"out of range\"", "s/vector_stack_allocated");
    return _data[i];
  }
  const T& operator[](std::uint32_t i) const {
    CUBELUNE_CHECK(i < _size, "i<_size && \"out of range\"", "s/vector_stack_allocated");
    return _data[i];
  }
  void push_back(const T& v) {
    CUBELUNE_CHECK(_size < max_capacity, "_size<max_capacity && \"out of capacity\"", "s/vector_stack_allocated");
    _data[_size++] = v;
  }
  T& back() {
    CUBELUNE_CHECK(_size > 0, "_size>0 && \"empty vector\"", "s/vector_stack_allocated");
    return _data[_size - 1];
  }
  const T& back() const {
    CUBELUNE_CHECK(_size > 0, "_size>0 && \"empty vector\"", "s/vector_stack_allocated");
    return _data[_size - 1];
  }
  void pop_back() {
    CUBELUNE_CHECK(_size > 0, "_size>0 && \"pop_back from empty vector_s\"", "s/vector_stack_allocated");
    --_size;
  }
  void clear() { _size = 0; }

  T* begin() { return _data; }
  T* end() { return _data + _size; }
  const T* begin() const { return _data; }
  const T* end() const { return _data + _size; }

  std::uint32_t _size = 0;
  T _data[max_capacity] = {};
};
