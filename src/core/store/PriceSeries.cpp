/*
 * Manages the memory of a float array that grows and shrinks at both ends. Appending and
 * prepending first make room, which returns at once, shifts the prices or calls reallocate(), and
 * only then write the new prices. Throughout, m_data minus m_front is the start of the allocation
 * or m_local, and m_front, m_size and the room at the end add up to m_capacity. Growing can move
 * the prices, so pointers into a series may not outlast such a call.
 */
#include "store/PriceSeries.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace trendmill {

namespace {

// The spare room an allocation for `n` prices gets.
size_t roomFor(size_t n)
{
    // 160 prices get 4 + 10 = 14 spare places; the fixed 4 keeps short series from reallocating at
    // each step.
    return 4 + n / 16;
}

float* allocate(size_t n)
{
    return static_cast<float*>(::operator new(n * sizeof(float)));
}

} // namespace

PriceSeries::PriceSeries(const float* values, size_t n) : PriceSeries()
{
    // m_size is still 0, so reallocate() copies nothing; 100 prices get a capacity of 110.
    if (n > kLocal)
        reallocate(0, n + roomFor(n));
    if (n > 0)
        std::memcpy(m_data, values, n * sizeof(float));
    m_size = uint32_t(n);
}

void PriceSeries::allocateFilled(size_t n, float value)
{
    reallocate(0, n + roomFor(n));
    std::fill_n(m_data, n, value);
    m_size = uint32_t(n);
}

PriceSeries& PriceSeries::operator=(const PriceSeries& other)
{
    if (this != &other) {
        if (other.m_size > m_capacity) {
            // Allocated before anything here changes, so a failed allocation leaves this series as
            // it was. The old memory goes with `copy`.
            PriceSeries copy(other);
            swap(copy);
        } else {
            // Laid out as a fresh copy is: from the start of the allocation.
            float* to = base();
            std::memmove(to, other.m_data, other.m_size * sizeof(float));
            m_data = to;
            m_front = 0;
            m_size = other.m_size;
        }
    }
    return *this;
}

PriceSeries& PriceSeries::operator=(PriceSeries&& other) noexcept
{
    if (this != &other) {
        release();
        // take() expects an empty local series, and release() may have left m_data pointing at
        // freed memory.
        m_data = m_local;
        m_size = m_front = 0;
        m_capacity = kLocal;
        take(other);
    }
    return *this;
}

PriceSeries& PriceSeries::operator=(std::initializer_list<float> values)
{
    assign(values.begin(), values.end());
    return *this;
}

void PriceSeries::take(PriceSeries& other) noexcept
{
    // Here: empty and local.
    if (other.local()) {
        // Local prices lie inside the object, so they are copied and m_data is aimed at this
        // object's own m_local. Taking the pointer would leave it pointing into `other`.
        std::memcpy(m_local, other.m_local, sizeof m_local);
        m_front = other.m_front;
        m_data = m_local + m_front;
    } else {
        m_data = other.m_data;
        m_front = other.m_front;
        m_capacity = other.m_capacity;
        other.m_data = other.m_local;
        other.m_front = 0;
        other.m_capacity = kLocal;
    }
    m_size = other.m_size;
    other.m_size = 0;
    other.m_data = other.m_local;
    other.m_front = 0;
}

void PriceSeries::release() noexcept
{
    if (!local())
        ::operator delete(base());
}

void PriceSeries::swap(PriceSeries& other) noexcept
{
    // Each step empties the series that the next one fills, as take() requires.
    PriceSeries t(std::move(other));
    other.take(*this);
    take(t);
}

bool PriceSeries::equals(const float* values, size_t n) const
{
    return n == m_size && std::equal(values, values + n, m_data);
}

void PriceSeries::reallocate(size_t front, size_t end)
{
    const size_t capacity = front + m_size + end;
    float* fresh = capacity > kLocal ? allocate(capacity) : m_local;
    // Copied before release(), as m_data still points into the old memory.
    if (m_size > 0)
        std::memmove(fresh + front, m_data, m_size * sizeof(float));
    release();
    m_data = fresh + front;
    m_front = uint32_t(front);
    m_capacity = uint32_t(capacity);
}

void PriceSeries::makeRoomAtEnd(size_t count)
{
    if (roomAtEnd() >= count)
        return;
    const size_t slack = m_capacity - m_size;
    // Moving must free enough places to be worth it. 160 prices with 14 places free, all at the
    // front, need 1 + 7 = 8 for one more, so they move, and that one move serves 14 new prices.
    if (slack >= count + roomFor(m_size) / 2) {
        // Enough room in all: the prices move down to the start.
        float* to = base();
        std::memmove(to, m_data, m_size * sizeof(float));
        m_data = to;
        m_front = 0;
        return;
    }
    reallocate(0, count + roomFor(m_size + count));
}

void PriceSeries::makeRoomAtFront(size_t count)
{
    if (m_front >= count)
        return;
    const size_t slack = m_capacity - m_size;
    // With 14 places free and a count of 2, front becomes 2 + 6 = 8, and prepend() then leaves 6
    // at each end.
    if (slack >= count + roomFor(m_size) / 2) {
        // Enough room in all: the prices move up, leaving half the rest of it at the end.
        const size_t front = count + (slack - count) / 2;
        float* to = base() + front;
        std::memmove(to, m_data, m_size * sizeof(float));
        m_data = to;
        m_front = uint32_t(front);
        return;
    }
    reallocate(count + roomFor(m_size + count), 0);
}

void PriceSeries::resize(size_t n, float value)
{
    if (n > m_size) {
        makeRoomAtEnd(n - m_size);
        std::fill(m_data + m_size, m_data + n, value);
    }
    m_size = uint32_t(n);
}

void PriceSeries::assign(size_t n, float value)
{
    clear();
    resize(n, value);
}

void PriceSeries::prepend(size_t count, float value)
{
    makeRoomAtFront(count);
    m_data -= count;
    m_front -= uint32_t(count);
    m_size += uint32_t(count);
    std::fill_n(m_data, count, value);
}

float* PriceSeries::insert(const float* pos, size_t count, float value)
{
    // Kept as an index, because making room may move the prices and leave `pos` dangling.
    const size_t at = size_t(pos - m_data);
    if (count == 0)
        return m_data + at;
    const size_t after = m_size - at;
    // The prices before `at` move down into the room at the front, or the
    // ones after it up into the room at the end: the fewer of them.
    if (m_front >= count && at <= after) {
        std::memmove(m_data - count, m_data, at * sizeof(float));
        m_data -= count;
        m_front -= uint32_t(count);
    } else {
        // At index 0 this branch means that the front room was too small. prepend() updates m_size
        // itself, hence the early return.
        if (at == 0) {
            prepend(count, value);
            return m_data;
        }
        makeRoomAtEnd(count);
        std::memmove(m_data + at + count, m_data + at, after * sizeof(float));
    }
    m_size += uint32_t(count);
    std::fill_n(m_data + at, count, value);
    return m_data + at;
}

float* PriceSeries::erase(const float* first, const float* last)
{
    const size_t at = size_t(first - m_data);
    const size_t count = size_t(last - first);
    std::memmove(m_data + at, m_data + at + count, (m_size - at - count) * sizeof(float));
    m_size -= uint32_t(count);
    return m_data + at;
}

} // namespace trendmill
