#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <vector>

namespace trendmill {

// The prices of one share, oldest first, with spare room on both sides of
// them in one allocation. Dropping the oldest price moves the start; adding a
// newest one uses the room at the end, and once that has run out the prices
// move down to the start of the allocation, so that a series keeping its
// length from day to day moves its prices only every so many days. Adding
// older prices uses the room at the front the same way. A few prices live in
// the object itself, without an allocation.
//
// Reads like a std::vector<float> (size, data, [], iterators, front, back);
// copies are deep. A std::span takes it as it is.
class PriceSeries {
  public:
    using value_type = float;
    using size_type = size_t;
    using iterator = float*;
    using const_iterator = const float*;
    using reference = float&;
    using const_reference = const float&;

    PriceSeries() noexcept : m_data(m_local) {}
    explicit PriceSeries(size_t n, float value = 0.0f);
    PriceSeries(std::initializer_list<float> values) : PriceSeries(values.begin(), values.size()) {}
    PriceSeries(const std::vector<float>& values) : PriceSeries(values.data(), values.size()) {}
    template <std::input_iterator It> PriceSeries(It first, It last) : PriceSeries()
    {
        for (; first != last; ++first)
            push_back(float(*first));
    }
    PriceSeries(const PriceSeries& other) : PriceSeries(other.m_data, other.m_size) {}
    PriceSeries(PriceSeries&& other) noexcept : PriceSeries() { take(other); }
    PriceSeries& operator=(const PriceSeries& other);
    PriceSeries& operator=(PriceSeries&& other) noexcept;
    PriceSeries& operator=(std::initializer_list<float> values);
    ~PriceSeries() { release(); }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    float* data() { return m_data; }
    const float* data() const { return m_data; }
    float& operator[](size_t i) { return m_data[i]; }
    const float& operator[](size_t i) const { return m_data[i]; }
    float* begin() { return m_data; }
    float* end() { return m_data + m_size; }
    const float* begin() const { return m_data; }
    const float* end() const { return m_data + m_size; }
    const float* cbegin() const { return m_data; }
    const float* cend() const { return m_data + m_size; }
    float& front() { return m_data[0]; }
    float& back() { return m_data[m_size - 1]; }
    const float& front() const { return m_data[0]; }
    const float& back() const { return m_data[m_size - 1]; }
    std::vector<float> toVector() const { return std::vector<float>(begin(), end()); }

    // Room in the allocation before the first and after the last price.
    size_t roomAtFront() const { return m_front; }
    size_t roomAtEnd() const { return m_capacity - m_front - m_size; }

    void clear() { m_size = 0; }
    // New prices at the end are `value`.
    void resize(size_t n, float value = 0.0f);
    void assign(size_t n, float value);
    template <std::input_iterator It> void assign(It first, It last)
    {
        clear();
        for (; first != last; ++first)
            push_back(float(*first));
    }
    void push_back(float value)
    {
        if (roomAtEnd() == 0)
            makeRoomAtEnd(1);
        m_data[m_size++] = value;
    }
    void pop_back() { --m_size; }
    // Drops the `count` oldest prices: the start moves, nothing else does.
    void dropFront(size_t count)
    {
        m_data += count;
        m_front += uint32_t(count);
        m_size -= uint32_t(count);
    }
    // `count` copies of `value` before the first price.
    void prepend(size_t count, float value);
    // Inserts `count` copies of `value` before `pos`, moving the shorter side.
    float* insert(const float* pos, size_t count, float value);
    float* insert(const float* pos, float value) { return insert(pos, 1, value); }
    template <std::forward_iterator It> float* insert(const float* pos, It first, It last)
    {
        const size_t count = size_t(std::distance(first, last));
        float* at = insert(pos, count, 0.0f);
        for (float* p = at; first != last; ++first, ++p)
            *p = float(*first);
        return at;
    }
    float* erase(const float* first, const float* last);
    float* erase(const float* pos) { return erase(pos, pos + 1); }

    void swap(PriceSeries& other) noexcept;
    friend void swap(PriceSeries& a, PriceSeries& b) noexcept { a.swap(b); }

    friend bool operator==(const PriceSeries& a, const PriceSeries& b) { return a.equals(b.m_data, b.m_size); }
    friend bool operator==(const PriceSeries& a, const std::vector<float>& b) { return a.equals(b.data(), b.size()); }

  private:
    static constexpr uint32_t kLocal = 1; // prices held without an allocation

    PriceSeries(const float* values, size_t n);
    bool local() const { return m_data - m_front == m_local; }
    float* base() { return m_data - m_front; }
    bool equals(const float* values, size_t n) const;
    // Makes room for `count` more prices at the end or at the front, moving
    // the prices within the allocation or into a new one.
    void makeRoomAtEnd(size_t count);
    void makeRoomAtFront(size_t count);
    // Moves the prices to a fresh allocation with `front` and `end` room.
    void reallocate(size_t front, size_t end);
    void take(PriceSeries& other) noexcept;
    void release() noexcept;

    float* m_data;                // the first price
    uint32_t m_size = 0;          // prices
    uint32_t m_front = 0;         // room before m_data
    uint32_t m_capacity = kLocal; // length of the allocation (m_local while that is big enough)
    float m_local[kLocal];
};
static_assert(sizeof(void*) != 8 || sizeof(PriceSeries) == 24, "as small as a std::vector<float>");

} // namespace trendmill
